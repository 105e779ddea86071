#!/bin/sh
# Builds Le Gravolin and starts it.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh"
cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$racine/build" --target gravolin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Pas d'écran graphique (DISPLAY vide) : lancez le programme sous Xvfb avec « xvfb-run $racine/build/windows/gravolin »." >&2
    exit 1
fi
exec "$racine/build/windows/gravolin"
