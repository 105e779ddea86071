#!/bin/sh
# Installs the Debian packages of the lists given (files of this folder),
# when missing; with nothing missing it needs no root and no network.
# Usage: installer-dependances.sh LIST...
set -eu
cd "$(dirname "$0")"
paquets=$(cat "$@" | grep -v '^#')
manquants=""
for p in $paquets; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants="$manquants $p"
done
[ -z "$manquants" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $manquants
