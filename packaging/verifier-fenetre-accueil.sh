#!/bin/sh
# Runs inside a virtual X display (xvfb-run): starts the program under a window
# manager, waits for its welcome window, closes it with the window manager's Alt+F4 as a
# user would, and checks that the program then ends by itself.
# Usage: verifier-fenetre-accueil.sh <log dir> <program>
set -eu
# shellcheck source=../scripts/bureau-virtuel.sh
. "$(cd "$(dirname "$0")/../scripts" && pwd)/bureau-virtuel.sh"
journaux=$1
programme=$2
titre='^Bienvenue dans Le Gravolin v1\.0$'
wm=""
prog=""
arreter() {
    for p in $prog $wm; do
        kill -KILL "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
}
trap arreter EXIT
echec() {
    echo "ÉCHEC : $*" >&2
    for f in "$journaux"/*.log; do echo "--- $f"; cat "$f"; done >&2
    exit 1
}
accueil_ou_fin() { fenetre "$titre" || fini "$prog"; }

demarrer_openbox "$journaux/openbox.log" || echec "openbox n'a pas démarré"

"$programme" >"$journaux/gravolin.log" 2>&1 &
prog=$!
attendre 30 accueil_ou_fin || echec "pas de fenêtre « Bienvenue dans Le Gravolin v1.0 » en 30 s"
fenetre "$titre" || echec "le programme s'est arrêté sans montrer sa fenêtre d'accueil"
accueil=$id
echo "Fenêtre d'accueil : $accueil"
# The desktop entry's StartupWMClass must name the window's class, or the menu's icon is
# not tied to the running program.
xdotool search --class '^gravolin$' 2>/dev/null | grep -qx "$accueil" \
    || echec "la classe X (WM_CLASS) de la fenêtre n'est pas « gravolin »"

xdotool windowactivate --sync "$accueil" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
attendre 15 fini "$prog" || echec "le programme tourne encore 15 s après la fermeture de sa fenêtre d'accueil"
code=0; wait "$prog" || code=$?
prog=""
[ "$code" -eq 0 ] || echec "le programme s'est terminé avec le code $code"
