#!/bin/sh
# The real program on a virtual X screen, its logbook window open with an
# entry being typed, is ended by one of these, and must neither hang nor
# lose the entry:
#   SIGINT, SIGTERM, SIGHUP  the entry saved, once, and the program ended
#                            within seconds;
#   rafale                   20,000 SIGHUPs in a row: the same, one save;
#   ecran                    the X server killed under it: the entry saved;
#   ecran-tube               the same with standard error on a pipe whose
#                            reader has gone (Qt's warning must not kill it):
#                            the entry saved;
#   ecran-secours            the logbook replaced by another program while
#                            open, then the X server killed: that version
#                            stays, the entry goes to a recovery copy whose
#                            name has its date and whose companion names
#                            the logbook;
#   limite-taille            a file-size limit below the logbook's size
#                            (ulimit -f): Alt+Q fails without killing the
#                            program, its boxes are shown; Enter, Alt+Q
#                            again and Escape keep the logbook window; SIGTERM then
#                            ends it, the file left as it was, the failure
#                            said on stderr;
#   lecture-seule            a logbook that the user may no longer write
#                            once the entry is typed (run as an
#                            unprivileged user when run as root), then
#                            SIGTERM: the program ends within seconds all
#                            the same, says on stderr that it could not
#                            save, the file is left as it was, and the
#                            entry is in a recovery copy;
#   deux-copies              a second copy started meanwhile on the same
#                            logbook: its "&Gravolin" shows a message and it
#                            stays at its welcome window; the first copy,
#                            ended by SIGTERM, saves its entry;
#   bloque                   a FIFO in the logbook's place, which may keep
#                            the program waiting for good when it opens the
#                            logbook: SIGTERM, and another if it still runs
#                            a few seconds later, end it all the same.
# Usage: fin_programme.sh <program> <remplacements_dossier> <case>
# Needs Xvfb, openbox and xdotool; says SKIP and returns 77 without them.
set -eu
programme=$1
remplacements=$2
cas=$3
racine=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/bureau-virtuel.sh
. "$racine/scripts/bureau-virtuel.sh"

for outil in Xvfb openbox xdotool; do
    command -v "$outil" >/dev/null 2>&1 || { echo "SKIP : $outil n'est pas installé"; exit 77; }
done

temp=$(mktemp -d)
chmod 755 "$temp"
xvfb="" wm="" prog="" comptage="" second=""
finir() {
    for pid in $prog $second; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in $comptage $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
    wait
    rm -rf "$temp"
}
trap finir EXIT
trap 'exit 1' INT TERM HUP
echec() {
    echo "ÉCHEC ($cas) : $*" >&2
    for f in "$temp"/*.log; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    exit 1
}

# What the program said, once it has ended with no sanitizer error.
journal() {
    ! grep -qE 'ERROR: AddressSanitizer|runtime error:' "$temp/gravolin.log" || echec "erreur signalée par les sanitizers"
    cat "$temp/gravolin.log"
}

# A home of its own, where the program finds a logbook of one empty entry.
export HOME="$temp/maison" XDG_DATA_HOME="$temp/maison/.local/share" XDG_CONFIG_HOME="$temp/maison/.config" \
    XDG_CACHE_HOME="$temp/maison/.cache" XDG_STATE_HOME="$temp/maison/.local/state" XDG_RUNTIME_DIR="$temp/execution"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE WAYLAND_DISPLAY
dossier="$XDG_DATA_HOME/gravolin"
carnet="$dossier/peche.adr"
mkdir -p "$dossier" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
head -c 1280 /dev/zero >"$temp/vide.adr"
if [ "$cas" = bloque ]; then
    mkfifo "$carnet"
else
    cp "$temp/vide.adr" "$carnet"
fi
# "Résultats" is the record's third field: its length byte, then its text.
printf '\006Truite' >"$temp/attendu"

# Start the program as the user it runs as, with SIGINT and SIGHUP as a
# terminal leaves them: a script's background job would have SIGINT ignored.
lanceur="env"
if [ "$cas" = lecture-seule ]; then
    if [ "$(id -u)" -eq 0 ]; then
        # Root writes whatever the mode says: the unprivileged user does not.
        chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR"
        # The build folder may lie where that user cannot go (a clone in a
        # 0700 home): it runs a copy of the program from here.
        cp "$programme" "$temp/gravolin"
        chmod 755 "$temp/gravolin"
        programme="$temp/gravolin"
        lanceur="setpriv --reuid=65534 --regid=65534 --clear-groups env"
    fi
fi

demarrer_xvfb "$temp" || echec "Xvfb n'a pas démarré"
demarrer_openbox "$temp/openbox.log" || echec "openbox n'a pas démarré"

"$remplacements" "$dossier" >"$temp/remplacements" 2>"$temp/remplacements.log" &
comptage=$!
attendre 10 grep -qs '^pret$' "$temp/remplacements" || echec "la surveillance du dossier n'a pas démarré"

# In a sanitizer build, libdbus leaves a leak that is not the program's, and
# the leak check would only slow its end; every other error is looked for.
if [ "$cas" = limite-taille ]; then
    # Below one record: the save and the copy both fail to write.
    lanceur="prlimit --fsize=1000 -- env"
fi
if [ "$cas" = ecran-tube ]; then
    # The reader of standard error is gone before anything is written.
    mkfifo "$temp/tube"
    ( exec 3<"$temp/tube" ) &
    exec 4>"$temp/tube"
    wait $!
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        $lanceur --default-signal=INT,HUP "$programme" >"$temp/gravolin.log" 2>&4 &
    prog=$!
    exec 4>&-
else
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        $lanceur --default-signal=INT,HUP "$programme" >"$temp/gravolin.log" 2>&1 &
    prog=$!
fi
attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas de fenêtre d'accueil"
xdotool windowactivate --sync "$id" key g
if [ "$cas" = bloque ]; then
    # Waiting for a writer that never comes, or past the open: the logbook
    # window or its error box.
    bloque() { grep -qx wait_for_partner "/proc/$prog/wchan"; }
    bloque_ou_ouvert() { bloque || fenetre '^Gravolin$'; }
    attendre 20 bloque_ou_ouvert || echec "le carnet ne s'est pas ouvert"
    etait_bloque=non
    bloque && etait_bloque=oui
    kill -s TERM "$prog"
    attendre 4 fini "$prog" || kill -s TERM "$prog"
    attendre 10 fini "$prog" || echec "le programme tourne encore après deux SIGTERM (bloqué : $etait_bloque)"
    wait "$prog" || true
    prog=""
    [ -p "$carnet" ] || echec "la FIFO a été remplacée"
    if [ "$etait_bloque" = oui ]; then
        grep -q "fin immédiate" "$temp/gravolin.log" || echec "la fin forcée n'a rien dit"
    fi
    echo "bloque : programme terminé (bloqué à l'ouverture : $etait_bloque)"
    journal
    exit 0
fi
attendre 20 fenetre '^Gravolin$' || echec "pas de fenêtre du carnet"
# The focus starts in "Résultats".
xdotool windowactivate --sync "$id" type --delay 20 "Truite"

# Keys reach the program in order: once the context menu opened by the
# last one has come and gone, every letter before it is in the field.
visibles() { xdotool search --onlyvisible --classname gravolin 2>/dev/null | wc -l; }
fenetres=$(visibles)
menu_ouvert() { [ "$(visibles)" -gt "$fenetres" ]; }
menu_ferme() { [ "$(visibles)" -eq "$fenetres" ]; }
xdotool key Menu
attendre 10 menu_ouvert || echec "le menu du champ ne s'est pas ouvert"
xdotool key Escape
attendre 10 menu_ferme || echec "le menu du champ ne s'est pas fermé"

# The windows of one process: the regular expressions of xdotool ignore
# case, and the second copy's box is titled "gravolin".
fenetre_de() { id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1) && [ -n "$id" ]; }
cachee_de() { ! fenetre_de "$@"; }
if [ "$cas" = deux-copies ]; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        $lanceur --default-signal=INT,HUP "$programme" >"$temp/second.log" 2>&1 &
    second=$!
    attendre 20 fenetre_de "$second" '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas d'accueil pour la deuxième copie"
    xdotool windowactivate --sync "$id" key g
    attendre 20 fenetre_de "$second" '^gravolin$' || echec "la deuxième copie n'a rien dit"
    xdotool windowactivate --sync "$id" key Return
    # Had it opened the logbook, that window would still match.
    attendre 10 cachee_de "$second" '^gravolin$' || echec "la deuxième copie a ouvert le carnet"
    fenetre_de "$second" '^Bienvenue dans Le Gravolin v1\.0$' || echec "la deuxième copie a quitté son accueil"
    kill -s TERM "$second"
    attendre 10 fini "$second" || echec "la deuxième copie tourne encore après SIGTERM"
    wait "$second" || true
    second=""
    echo "deux-copies : la deuxième copie a montré son message et est restée à l'accueil"
fi

if [ "$cas" = ecran-secours ]; then
    head -c 2560 /dev/zero >"$temp/autre.adr"
    cp "$temp/autre.adr" "$dossier/.autre"
    mv "$dossier/.autre" "$carnet"
fi
if [ "$cas" = limite-taille ]; then
    # SIGXFSZ would end it here: the write fails instead, and the boxes say so.
    xdotool windowactivate --sync "$id" key alt+q
    # The boxes are titled "gravolin", the logbook window "Gravolin": the
    # case is told apart here, where xdotool's expressions ignore it.
    boite() {
        for w in $(xdotool search --all --onlyvisible --pid "$prog" --name '^gravolin$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$w")" = gravolin ] && id=$w && return 0
        done
        return 1
    }
    attendre 10 boite || { fini "$prog" && echec "le programme est mort à l'enregistrement"; echec "pas de boîte après l'échec"; }
    xdotool windowactivate --sync "$id" key Return
    attendre 10 boite || echec "pas de question après la boîte d'erreur"
    fini "$prog" && echec "le programme est mort après la boîte d'erreur"
    # Alt+Q, Entrée, Alt+Q: the second Alt+Q presses no button of the
    # question, and Escape keeps the logbook window with its entry.
    xdotool windowactivate --sync "$id" key alt+q
    sleep 0.5
    boite || echec "Alt+Q a fermé la question"
    xdotool windowactivate --sync "$id" key Escape
    sans_boite() { ! boite; }
    attendre 10 sans_boite || echec "Échap n'a pas fermé la question"
    fenetre_de "$prog" '^Gravolin$' || echec "la fenêtre du carnet a été quittée"
fi

if [ "$cas" = lecture-seule ]; then
    # Protected after the opening, which would have said it.
    chmod 444 "$carnet"
fi

envoyes=1
debut=$(date +%s%N)
case $cas in
SIGINT | SIGTERM | SIGHUP | lecture-seule | deux-copies | limite-taille)
    signal=${cas#SIG}
    case $cas in lecture-seule | deux-copies | limite-taille) signal=TERM ;; esac
    kill -s "$signal" "$prog"
    ;;
rafale)
    envoyes=0
    while [ "$envoyes" -lt 20000 ] && kill -s HUP "$prog" 2>/dev/null; do
        envoyes=$((envoyes + 1))
    done
    ;;
ecran | ecran-tube | ecran-secours)
    kill "$xvfb"
    wait "$xvfb" || true
    xvfb=""
    ;;
*) echec "cas inconnu" ;;
esac
attendre 10 fini "$prog" || echec "le programme tourne encore 10 s après ($envoyes signaux envoyés)"
duree=$((($(date +%s%N) - debut) / 1000000))
code=0
wait "$prog" || code=$?
prog=""
echo "$cas : programme terminé en $duree ms avec le code $code ($envoyes signaux envoyés)"

# Everything renamed into the folder before this marker has been seen.
: >"$temp/marque"
mv "$temp/marque" "$dossier/marque"
attendre 10 grep -qx marque "$temp/remplacements" || echec "la surveillance du dossier ne répond plus"
enregistrements=$(grep -cx peche.adr "$temp/remplacements" || true)

if [ "$cas" = ecran-secours ]; then
    [ "$enregistrements" -eq 1 ] || echec "$enregistrements remplacements au lieu de celui de l'autre programme"
    cmp -s "$carnet" "$temp/autre.adr" || echec "la version de l'autre programme a été remplacée"
    copie=$(sed -n 's|.*Copie de secours[^/]*||p' "$temp/gravolin.log")
    nom=$(basename "$copie")
    echo "$nom" | grep -qE '^peche\.adr\.[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.adr$' || echec "copie de secours sans date : « $copie »"
    tail -c +513 "$copie" | head -c 7 | cmp -s - "$temp/attendu" || echec "« Truite » n'est pas dans la copie de secours"
    grep -q "peche.adr" "$copie.origine" || echec "la copie ne dit pas de quel carnet elle vient"
elif [ "$cas" = limite-taille ]; then
    [ "$enregistrements" -eq 0 ] || echec "$enregistrements enregistrements au-delà de la limite"
    cmp -s "$carnet" "$temp/vide.adr" || echec "le carnet a changé"
    grep -q "n'a pas pu être enregistré" "$temp/gravolin.log" || echec "rien ne dit que l'enregistrement a échoué"
    [ "$code" -eq 0 ] || echec "code de sortie $code"
elif [ "$cas" = lecture-seule ]; then
    [ "$enregistrements" -eq 0 ] || echec "$enregistrements enregistrements d'un carnet en lecture seule"
    cmp -s "$carnet" "$temp/vide.adr" || echec "le carnet en lecture seule a changé"
    grep -q "n'a pas pu être enregistré" "$temp/gravolin.log" || echec "rien ne dit que l'enregistrement a échoué"
    copie=$(sed -n 's|.*Copie de secours[^/]*||p' "$temp/gravolin.log")
    case $copie in "$XDG_STATE_HOME"/gravolin/secours/peche.adr.*.adr) ;; *) echec "copie de secours annoncée : « $copie »" ;; esac
    [ "$(wc -c <"$copie")" -eq 1280 ] || echec "la copie de secours n'a pas une fiche de 1280 octets"
    tail -c +513 "$copie" | head -c 7 | cmp -s - "$temp/attendu" || echec "« Truite » n'est pas dans la copie de secours"
else
    [ "$enregistrements" -eq 1 ] || echec "$enregistrements enregistrements au lieu d'un"
    # Made from exit()'s handlers too, the version kept has its date.
    for sauvegarde in "$dossier"/sauvegardes/*; do
        nom=$(basename "$sauvegarde")
        echo "$nom" | grep -qE -- '\.[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}(\.[0-9a-f]{32})?\.adr$' || echec "sauvegarde sans date : $nom"
    done
    [ "$(wc -c <"$carnet")" -eq 1280 ] || echec "le carnet n'a plus une fiche de 1280 octets"
    tail -c +513 "$carnet" | head -c 7 | cmp -s - "$temp/attendu" || echec "« Truite » n'est pas dans le carnet"
fi
journal
