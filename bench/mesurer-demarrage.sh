#!/bin/sh
# The start-up figure: gravolin against the smallest Qt window, on a private
# Xvfb without window manager and a private session bus, in a home of its own.
# Usage: mesurer-demarrage.sh <build dir> [rounds] [other program...]
set -eu
construction=$1
tours=${2:-41}
[ $# -ge 2 ] && shift 2 || shift 1
racine=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/bureau-virtuel.sh
. "$racine/scripts/bureau-virtuel.sh"
temp=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb"; rm -rf "$temp"' EXIT
demarrer_xvfb "$temp"
export HOME="$temp/maison" XDG_DATA_HOME="$temp/maison/donnees" XDG_STATE_HOME="$temp/maison/etat" \
    XDG_CONFIG_HOME="$temp/maison/config" XDG_CACHE_HOME="$temp/maison/cache" XDG_RUNTIME_DIR="$temp/execution"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
# A desktop has a session bus: without one, each Qt program would spend its
# start forking to look for it.
session=""
command -v dbus-run-session >/dev/null 2>&1 && session=dbus-run-session
$session "$construction/bench/gravolin_demarrage" "$tours" "$construction/bench/fenetre_minimale" \
    "$construction/windows/gravolin" "$@"
