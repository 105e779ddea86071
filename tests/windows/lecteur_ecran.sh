#!/bin/sh
# The real program with a real screen reader: Orca, as Debian ships it,
# reading what Qt gives the accessibility bus, on a virtual X screen. What
# Orca speaks is read in its debug log (its "SPEECH OUTPUT" lines); only the
# lines spoken after each key press count, and nothing may have taken the
# focus meanwhile:
#   - ">>" on a logbook of three entries: « Fiche 3 sur 3 »;
#   - « ő » typed into « Lieu »: why it is refused;
#   - the logbook window opened again on a logbook that cannot be read
#     (two boxes, English then French): nothing of the form « Fiche … sur … », from the key that opens it to
#     the next field reached.
# Everything runs in a home of its own, with its own session bus and
# accessibility bus, removed at the end.
# Usage: lecteur_ecran.sh <program>
# Needs Orca, dbus-run-session, at-spi2-core, Xvfb, openbox, xdotool and
# script; says SKIP and returns 77 without them.
set -eu
programme=$1
racine=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/bureau-virtuel.sh
. "$racine/scripts/bureau-virtuel.sh"
# shellcheck source=session_x.sh
. "$racine/tests/windows/session_x.sh"

for outil in orca dbus-run-session Xvfb openbox xdotool script; do
    command -v "$outil" >/dev/null 2>&1 || { echo "SKIP : $outil n'est pas installé"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP : at-spi2-core n'est pas installé"; exit 77; }

echec() {
    echo "ÉCHEC : $*" >&2
    for f in "$temp"/*.log; do [ -s "$f" ] && { echo "--- $f"; tr -d '\r' <"$f" | grep -v 'registering listener'; } >&2; done
    exit 1
}

# Inside the session bus: Orca, then the program, driven by keys.
if [ "${LECTEUR_ECRAN_SESSION:-}" = 1 ]; then
    orca="" prog=""
    finir_session() {
        for pid in $prog $orca; do kill "$pid" 2>/dev/null || true; done
        wait
    }
    trap finir_session EXIT
    journal="$temp/orca.log"

    # Orca's debug log goes to a terminal, where Python writes each line
    # as it comes rather than in blocks; script keeps it in the file. No
    # speech server is started (it would outlive the test): the lines are
    # logged all the same.
    # Orca in English whatever the machine's language: its words for roles
    # are matched below.
    SPEECHD_CMD=/bin/false LC_ALL=C.UTF-8 LANGUAGE='' script -qfec \
        "orca --disable braille --debug-file /dev/tty >'$temp/orca-sortie.log' 2>&1" "$journal" >/dev/null 2>&1 &
    orca=$!
    # What Orca spoke, one line each, from line $1 of its log on.
    paroles() { tr -d '\r' <"$journal" | tail -n +"$1" | grep 'SPEECH OUTPUT' || true; }
    lignes() { tr -d '\r' <"$journal" | wc -l; }
    # entendu N TEXT: Orca spoke TEXT after line N of its log.
    entendu() { paroles "$(($1 + 1))" | grep -qF "$2"; }
    # The key presses and their lines, as an angler types them.
    presser() {
        avant=$(lignes)
        xdotool key --delay 100 "$@"
    }
    # attendre_parole TEXT WHAT: Orca speaks TEXT after the last key press,
    # with the focus kept where it was.
    attendre_parole() {
        attendre 20 entendu "$avant" "$1" || echec "Orca n'a pas dit « $1 » après $2 ; il a dit : $(paroles "$((avant + 1))")"
        ! tr -d '\r' <"$journal" | tail -n +"$((avant + 1))" | grep -q 'object:state-changed:focused for .* (1, 0,' \
            || echec "le focus a changé après $2"
    }
    # attendre_focus TEXT: Orca has spoken the control now focused.
    attendre_focus() { attendre 20 entendu "$avant" "$1" || echec "Orca n'a pas dit « $1 » après $2"; }

    # Its first words: it listens to the bus.
    attendre 120 entendu 0 "SPEECH OUTPUT" || echec "Orca n'a rien dit"
    avant=$(lignes)
    "$programme" >"$temp/gravolin.log" 2>&1 &
    prog=$!
    attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas de fenêtre d'accueil"
    attendre_focus "Bienvenue dans Le Gravolin v1.0" "le démarrage"

    # G opens the logbook, the focus in « Résultats »; five Tabs reach ">>".
    xdotool windowactivate --sync "$id"
    presser g
    attendre_focus "Résultats" "G"
    presser Tab Tab Tab Tab Tab
    attendre_focus "Dernière fiche" "Tab"
    presser space
    attendre_parole "Fiche 3 sur 3" "« >> »"
    echo "« >> » : $(paroles "$((avant + 1))" | tr '\n' ' ')"

    # Three Tabs from ">>": « Date », « Taux d'alcool », « Lieu ».
    presser Tab Tab Tab
    attendre_focus "Lieu" "Tab"
    avant=$(lignes)
    xdotool type --delay 100 "ő"
    # The program's French spacing: no-break spaces inside « ».
    espace=$(printf '\302\240')
    attendre_parole "Le caractère «${espace}ő${espace}» ne peut pas être gardé dans le carnet." "« ő » dans « Lieu »"
    echo "« ő » : $(paroles "$((avant + 1))" | tr '\n' ' ')"

    # Alt+Q leaves the unchanged logbook; a FIFO takes its place, which the
    # load refuses at once.
    presser alt+q
    attendre 20 cachee '^Gravolin$' || echec "Alt+Q n'a pas quitté le carnet"
    rm "$carnet"
    mkfifo "$carnet"
    attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas de retour à l'accueil"
    xdotool windowactivate --sync "$id"
    presser g
    debut=$avant
    # The run-time library's error box, then the French one, each with its
    # one button focused; closed, the logbook window with the focus where
    # it was, in « Lieu »: the next field ends what there is to hear.
    attendre_focus "alert" "G sur un carnet illisible"
    presser Return
    attendre_focus "alert" "Entrée sur la première boîte"
    presser Return
    attendre_focus "Lieu" "Entrée"
    presser Tab
    attendre_focus "Météo" "Tab"
    ! paroles "$((debut + 1))" | grep -qE 'Fiche [0-9]+ sur' \
        || echec "une position a été dite pour un carnet illisible : $(paroles "$((debut + 1))")"
    echo "carnet illisible : $(paroles "$((debut + 1))" | tr '\n' ' ')"
    exit 0
fi

ouvrir_session_x
carnet="$XDG_DATA_HOME/gravolin/peche.adr"
mkdir -p "$(dirname "$carnet")"
# Three entries of five empty fields.
head -c $((3 * 1280)) /dev/zero >"$carnet"
export temp carnet programme
LECTEUR_ECRAN_SESSION=1 dbus-run-session -- sh "$0" "$programme"
