#!/bin/sh
# Runs inside a virtual X display (xvfb-run): starts the program under a window
# manager, waits for its welcome window, closes it with the window manager's Alt+F4 as a
# user would, and checks that the program then ends by itself.
# Usage: verifier-fenetre-accueil.sh <log dir> <program>
set -eu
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
# Polls "$@" every tenth of a second for at most $delai seconds.
attendre() {
    n=$((delai * 10))
    while [ "$n" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}
# Only a running EWMH window manager answers this.
wm_pret() { xdotool get_num_desktops >/dev/null 2>&1; }
fenetre_accueil() { fenetre=$(xdotool search --onlyvisible --name "$titre" 2>/dev/null | head -n 1) && [ -n "$fenetre" ]; }
# A program that has ended stays a zombie until waited for, and kill -0 still finds it.
prog_vivant() { [ -r "/proc/$prog/stat" ] && ! sed 's/.*) //' "/proc/$prog/stat" | grep -q '^Z'; }
prog_fini() { ! prog_vivant; }
accueil_ou_fin() { fenetre_accueil || prog_fini; }

openbox >"$journaux/openbox.log" 2>&1 &
wm=$!
delai=20; attendre wm_pret || echec "openbox n'a pas démarré"

"$programme" >"$journaux/gravolin.log" 2>&1 &
prog=$!
fenetre=""
delai=30; attendre accueil_ou_fin || echec "pas de fenêtre « Bienvenue dans Le Gravolin v1.0 » en $delai s"
fenetre_accueil || echec "le programme s'est arrêté sans montrer sa fenêtre d'accueil"
echo "Fenêtre d'accueil : $fenetre"
# The desktop entry's StartupWMClass must name the window's class, or the menu's icon is
# not tied to the running program.
xdotool search --class '^gravolin$' 2>/dev/null | grep -qx "$fenetre" \
    || echec "la classe X (WM_CLASS) de la fenêtre n'est pas « gravolin »"

xdotool windowactivate --sync "$fenetre" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
delai=15; attendre prog_fini || echec "le programme tourne encore $delai s après la fermeture de sa fenêtre d'accueil"
code=0; wait "$prog" || code=$?
prog=""
[ "$code" -eq 0 ] || echec "le programme s'est terminé avec le code $code"
