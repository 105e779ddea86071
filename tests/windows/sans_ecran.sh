#!/bin/sh
# Started with no display at all, the program says so in one French line,
# with how to run it under Xvfb, and ends with status 1.
# Usage: sans_ecran.sh <program>
set -u
sortie=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1)
code=$?
echo "$sortie"
[ "$code" -eq 1 ] || { echo "ÉCHEC : code de sortie $code au lieu de 1" >&2; exit 1; }
[ "$(printf '%s\n' "$sortie" | wc -l)" -eq 1 ] || { echo "ÉCHEC : une seule ligne attendue" >&2; exit 1; }
printf '%s' "$sortie" | grep -q "pas d'écran graphique" || { echo "ÉCHEC : le message ne dit pas qu'il n'y a pas d'écran" >&2; exit 1; }
printf '%s' "$sortie" | grep -q "xvfb-run $1" || { echo "ÉCHEC : le message ne donne pas la commande xvfb-run" >&2; exit 1; }
