#!/bin/sh
# Two real copies of the program on one logbook, on a virtual X screen
# managed by openbox (whose focus-stealing prevention refuses a raise made
# without the user's time):
#   - copy 1 holds the logbook; copy 2's welcome window is in front and
#     active; G in copy 2 brings copy 1's logbook window forward: the root
#     window's _NET_ACTIVE_WINDOW names it, it is stacked above copy 2's
#     windows, and copy 2's box, shown without taking the focus, says so;
#   - the same with copy 1's window minimized;
#   - copy 1's window withdrawn (unmapped behind its back): nothing can
#     come forward, and copy 2's box says where to look instead.
# The box's text is read on the accessibility bus (texte_boite.py), in a
# session bus of the test's own. Everything runs in a home of its own,
# removed at the end.
# Usage: premier_plan.sh <program>
# Needs Xvfb, openbox, xdotool, xprop, dbus-run-session, at-spi2-core and
# python3-pyatspi; says SKIP and returns 77 without them.
set -eu
programme=$1
racine=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/bureau-virtuel.sh
. "$racine/scripts/bureau-virtuel.sh"
# shellcheck source=session_x.sh
. "$racine/tests/windows/session_x.sh"

for outil in Xvfb openbox xdotool xprop dbus-run-session; do
    command -v "$outil" >/dev/null 2>&1 || { echo "SKIP : $outil n'est pas installé"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP : at-spi2-core n'est pas installé"; exit 77; }
# Debian's Python, where python3-pyatspi is, whatever else comes first in PATH.
python=/usr/bin/python3
[ -x "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null \
    || { echo "SKIP : python3-pyatspi n'est pas installé"; exit 77; }

echec() {
    echo "ÉCHEC : $*" >&2
    for f in "$temp"/*.log; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    exit 1
}

# Inside the session bus: the two copies, driven by keys.
if [ "${PREMIER_PLAN_SESSION:-}" = 1 ]; then
    p1="" p2=""
    finir_session() {
        for pid in $p2 $p1; do kill "$pid" 2>/dev/null || true; done
        wait
    }
    trap finir_session EXIT
    # Qt speaks to the accessibility bus without a screen reader asking.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

    # actif ID: the window manager names ID as the active window.
    actif() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
    # au_dessus HAUT BAS: HAUT is stacked above BAS.
    au_dessus() {
        pile=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr ',' '\n' | tr -d ' ')
        haut=$(printf '0x%x' "$1") bas=$(printf '0x%x' "$2")
        [ "$(printf '%s\n' "$pile" | grep -n -x "$haut" | cut -d: -f1)" -gt \
            "$(printf '%s\n' "$pile" | grep -n -x "$bas" | cut -d: -f1)" ]
    }
    # boite: a visible window titled like the program that is none of the
    # logbook window and the welcome windows, in $boite.
    boite() {
        boite=$(xdotool search --onlyvisible --name '^gravolin$' 2>/dev/null | grep -v -x "$carnet1" | head -n 1) \
            && [ -n "$boite" ]
    }
    # texte_boite: copy 2's box's text, as a screen reader reads it.
    texte_boite() {
        "$python" "$racine/tests/windows/texte_boite.py" "$p2" 10 || echec "le texte de la boîte n'a pas pu être lu"
    }
    # demander CAS: G pressed in copy 2's welcome window, active, then the box.
    demander() {
        xdotool windowactivate --sync "$accueil2"
        attendre 10 actif "$accueil2" || echec "$1 : l'accueil de la deuxième copie n'est pas actif"
        ! actif "$carnet1" || echec "$1 : la fenêtre du carnet est déjà active"
        debut=$(date +%s%N)
        xdotool key g
        attendre 20 boite || echec "$1 : pas de boîte dans la deuxième copie après G"
        echo "$1 : boîte $(( ($(date +%s%N) - debut) / 1000000 )) ms après G"
    }
    # fermer_boite: Enter in the box; it goes.
    fermer_boite() {
        xdotool windowactivate --sync "$boite" key Return
        attendre 10 sh -c "! xdotool search --onlyvisible --name '^gravolin\$' 2>/dev/null | grep -q -x '$boite'" \
            || echec "la boîte ne s'est pas fermée"
    }

    # Copy 1 opens the logbook with G.
    "$programme" >"$temp/copie1.log" 2>&1 &
    p1=$!
    attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas de fenêtre d'accueil (copie 1)"
    xdotool windowactivate --sync "$id" key g
    attendre 20 cachee '^Bienvenue dans Le Gravolin v1\.0$' || echec "G n'a pas ouvert le carnet (copie 1)"
    attendre 20 fenetre '^Gravolin$' || echec "pas de fenêtre du carnet (copie 1)"
    carnet1=$id

    # Copy 2 starts in front: its welcome window is active.
    "$programme" >"$temp/copie2.log" 2>&1 &
    p2=$!
    attendre 20 fenetre '^Bienvenue dans Le Gravolin v1\.0$' || echec "pas de fenêtre d'accueil (copie 2)"
    accueil2=$id
    au_dessus "$accueil2" "$carnet1" || echec "l'accueil de la deuxième copie n'est pas devant le carnet"

    # 1. G: copy 1's logbook window is the active one, in front, and stays so
    #    while copy 2's box shows; the box says it came forward.
    demander "fenêtre derrière"
    attendre 5 actif "$carnet1" || echec "la fenêtre du carnet n'est pas active : $(xdotool getactivewindow)"
    sleep 0.5
    actif "$carnet1" || echec "la fenêtre du carnet a perdu le focus : $(xdotool getactivewindow)"
    au_dessus "$carnet1" "$accueil2" || echec "la fenêtre du carnet n'est pas devant l'accueil de la deuxième copie"
    texte=$(texte_boite)
    printf '%s\n' "$texte" | grep -q "Sa fenêtre est maintenant au premier plan" \
        || echec "la boîte ne dit pas que la fenêtre est au premier plan : $texte"
    fermer_boite

    # 2. The logbook window minimized: it comes back, in front.
    xdotool windowminimize --sync "$carnet1"
    demander "fenêtre réduite"
    attendre 5 actif "$carnet1" || echec "la fenêtre réduite n'est pas active : $(xdotool getactivewindow)"
    texte=$(texte_boite)
    printf '%s\n' "$texte" | grep -q "Sa fenêtre est maintenant au premier plan" \
        || echec "la boîte ne dit pas que la fenêtre réduite est au premier plan : $texte"
    fermer_boite

    # 3. The logbook window withdrawn behind copy 1's back: copy 1 still asks,
    #    nothing comes forward, and the box says where to look.
    xdotool windowunmap --sync "$carnet1"
    demander "fenêtre retirée"
    texte=$(texte_boite)
    printf '%s\n' "$texte" | grep -q "cherchez-la dans la barre des tâches" \
        || echec "la boîte ne dit pas où chercher la fenêtre : $texte"
    ! printf '%s\n' "$texte" | grep -q "premier plan" || echec "la boîte dit la fenêtre au premier plan : $texte"
    fermer_boite
    echo "premier plan : 3 cas vérifiés"
    exit 0
fi

ouvrir_session_x
carnet="$XDG_DATA_HOME/gravolin/peche.adr"
mkdir -p "$(dirname "$carnet")"
# Three entries of five empty fields.
head -c $((3 * 1280)) /dev/zero >"$carnet"
export temp programme
PREMIER_PLAN_SESSION=1 dbus-run-session -- sh "$0" "$programme"
