#!/bin/sh
# Starts the real program on a virtual screen (Xvfb, with openbox as window
# manager), walks through its three windows as a user would, and writes a
# picture of each: accueil.png, apropos.png, carnet.png, and the logbook
# window enlarged by half, carnet-agrandi.png. The logbook, one
# entry written here, lives in a temporary home removed at the end; the walk
# ends with a change typed, "&Quitter" twice, and the change in the file.
# Usage: captures.sh [program [output folder]]
# Needs Xvfb, openbox, xdotool, ImageMagick's import and iconv.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bureau-virtuel.sh
. "$racine/scripts/bureau-virtuel.sh"
# shellcheck source=../tests/windows/session_x.sh
. "$racine/tests/windows/session_x.sh"
programme=${1:-$racine/build/windows/gravolin}
sortie=${2:-$racine/docs/captures}

[ -x "$programme" ] || { echo "captures.sh : programme introuvable : $programme" >&2; exit 1; }
mkdir -p "$sortie"
sortie=$(cd "$sortie" && pwd)

prog=""
echec() {
    echo "captures.sh : ÉCHEC : $*" >&2
    for f in "$temp"/*.log; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    exit 1
}
# The picture of window $1 in its frame, once it has been drawn.
photographier() {
    sleep 1
    import -window "$1" -frame "$sortie/$2" || echec "capture de $2"
    echo "$sortie/$2"
}

ouvrir_session_x

# A logbook of one entry, as the program writes it: five fields of a length
# byte and up to 255 bytes of Windows-1252 text, each padded to 256 bytes.
champ() {
    printf '%b' "$1" | iconv -f UTF-8 -t WINDOWS-1252 >"$temp/champ"
    n=$(wc -c <"$temp/champ")
    printf "\\$(printf '%03o' "$n")"
    cat "$temp/champ"
    head -c $((255 - n)) /dev/zero
}
fichier="$XDG_DATA_HOME/gravolin/peche.adr"
mkdir -p "$(dirname "$fichier")"
{
    champ "Samedi 8 juin"
    champ "Raisonnable"
    champ "Trois truites, une perche\r\nBelle journée au bord de l'eau"
    champ "Rivière, pont du moulin"
    champ "Soleil, vent léger"
} >"$fichier"
[ "$(wc -c <"$fichier")" -eq 1280 ] || echec "le carnet d'exemple n'a pas 1280 octets"

"$programme" >"$temp/gravolin.log" 2>&1 &
prog=$!

attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas de fenêtre d'accueil"
accueil=$id
photographier "$accueil" accueil.png

# P on the welcome window: "A &propos".
xdotool windowactivate --sync "$accueil" key p
attendre 20 fenetre '^A propos$' || echec "pas de fenêtre « A propos »"
apropos=$id
photographier "$apropos" apropos.png
# "OK !" has the focus: Space presses it.
xdotool windowactivate --sync "$apropos" key space
attendre 20 cachee '^A propos$' || echec "« OK ! » n'a pas caché la fenêtre « A propos »"

# G: "&Gravolin" opens the logbook, which shows its first entry.
xdotool windowactivate --sync "$accueil" key g
attendre 20 fenetre '^Gravolin$' || echec "pas de fenêtre du carnet"
carnet=$id
photographier "$carnet" carnet.png
# Enlarged by half: the fields take the room, labels and buttons keep theirs.
eval "$(xdotool getwindowgeometry --shell "$carnet")"
xdotool windowmove --sync "$carnet" 0 0 windowsize --sync "$carnet" $((WIDTH * 3 / 2)) $((HEIGHT * 3 / 2))
photographier "$carnet" carnet-agrandi.png
# The focus starts in "Résultats"; Tab leaves it for the five buttons,
# then "Date", where the text typed goes at the end.
xdotool windowactivate --sync "$carnet"
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab End
xdotool type --delay 20 " au matin"

# Alt+Q saves and goes back to the welcome window; Q there ends the program.
xdotool key alt+q
attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "« &Quitter » n'a pas ramené l'accueil"
xdotool windowactivate --sync "$id" key q
attendre 20 fini "$prog" || echec "Q n'a pas terminé le programme"
code=0
wait "$prog" || code=$?
prog=""
[ "$code" -eq 0 ] || echec "le programme s'est terminé avec le code $code"

[ "$(wc -c <"$fichier")" -eq 1280 ] || echec "le carnet enregistré n'a pas une fiche de 1280 octets"
# "Date" is the record's first field: its length byte, then its text.
[ "$(head -c 23 "$fichier" | tail -c 22)" = "Samedi 8 juin au matin" ] || echec "la date modifiée n'est pas dans le carnet"
