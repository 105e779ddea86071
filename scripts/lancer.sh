#!/bin/sh
# Builds Le Gravolin and starts it.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/installer-dependances.sh" paquets-construction.txt
cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$racine/build" --target gravolin
# With no display, the program itself says so in one line.
exec "$racine/build/windows/gravolin"
