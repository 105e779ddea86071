#!/bin/sh
# Builds the Debian package, checks it with lintian, installs it on this machine, starts the
# installed program on a virtual screen, checks that its welcome window appears, closes it,
# exports a logbook with the installed gravolin-carnet, removes the package and checks that
# its files are gone. Every step is bounded in time.
# Usage: tester-paquet.sh <build dir> <cpack> <component id>
set -eu
construction=$1
cpack=$2
appid=$3
paquet=gravolin
ici=$(cd "$(dirname "$0")" && pwd)

echec() { echo "ÉCHEC : $*" >&2; exit 1; }

# Installing a package needs root; a test that cannot do its job fails rather than passes.
if [ "$(id -u)" -eq 0 ]; then
    en_root="env"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    en_root="sudo"
else
    echec "installer le paquet demande d'être root ou d'avoir « sudo » sans mot de passe"
fi
for outil in dpkg dpkg-deb dpkg-shlibdeps lintian xvfb-run xauth xdotool openbox; do
    command -v "$outil" >/dev/null 2>&1 || echec "outil absent : $outil (voir scripts/paquets-tests.txt)"
done

# Never replace, then remove, a copy the owner of this machine installed on purpose.
etat=$(dpkg-query -W -f='${db:Status-Status}' "$paquet" 2>/dev/null || true)
if [ -n "$etat" ] && [ "$etat" != not-installed ]; then
    echec "le paquet $paquet est déjà présent sur cette machine (état : $etat) ; retirez-le d'abord : sudo dpkg -r $paquet"
fi

travail=$(mktemp -d)
installe=0
nettoyer() {
    if [ "$installe" -eq 1 ]; then
        "$en_root" dpkg -r "$paquet" </dev/null >/dev/null 2>&1 || echo "ATTENTION : le paquet $paquet n'a pas pu être retiré" >&2
    fi
    rm -rf "$travail"
}
trap nettoyer EXIT
trap 'exit 1' HUP INT TERM

# 1. The package.
timeout 180 "$cpack" --config "$construction/CPackConfig.cmake" -G DEB -B "$travail/paquet" \
    >"$travail/cpack.log" 2>&1 || { cat "$travail/cpack.log" >&2; echec "cpack n'a pas fait le paquet"; }
set -- "$travail"/paquet/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then echec "cpack devait faire un seul .deb, trouvé : $*"; fi
deb=$1
echo "Paquet : $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Maintainer

champ_contient() { # <field> <package name>
    dpkg-deb -f "$deb" "$1" | sed 's/[,|]/\n/g' | sed 's/^ *//; s/[ (].*//' | grep -qx "$2"
}
for dependance in libqt6core6 libqt6gui6 libqt6widgets6 libxxhash0 libc6 libstdc++6 libquazip1-qt6-1 libqt6core5compat6; do
    champ_contient Depends "$dependance" || echec "Depends ne nomme pas $dependance"
done
champ_contient Recommends qt6-translations-l10n || echec "Recommends ne nomme pas qt6-translations-l10n"

dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\./, "", $6); print $6 }' | sort >"$travail/contenu"
attendus="/usr/bin/gravolin
/usr/bin/gravolin-carnet
/usr/share/man/man1/gravolin.1.gz
/usr/share/man/man1/gravolin-carnet.1.gz
/usr/share/doc/$paquet/copyright
/usr/share/doc/$paquet/changelog.Debian.gz
/usr/share/applications/$appid.desktop
/usr/share/metainfo/$appid.metainfo.xml
/usr/share/icons/hicolor/scalable/apps/$appid.svg"
for taille in 16 32 48 64 128 256; do
    attendus="$attendus
/usr/share/icons/hicolor/${taille}x${taille}/apps/$appid.png"
done
echo "$attendus" | while read -r f; do
    grep -qx "$f" "$travail/contenu" || { echo "absent du paquet : $f" >&2; exit 1; }
done || echec "il manque des fichiers dans le paquet"
# Libraries, headers or test programs have no business in a user's /usr.
if grep -v -e '^/usr/bin/gravolin$' -e '^/usr/bin/gravolin-carnet$' -e '^/usr/share/' "$travail/contenu"; then
    echec "le paquet contient des fichiers en trop (ci-dessus)"
fi

# Debian's own checks: no error. Warnings are printed and left to the reader.
timeout 180 lintian --fail-on error "$deb" >"$travail/lintian.log" 2>&1 \
    || { cat "$travail/lintian.log" >&2; echec "lintian trouve des erreurs dans le paquet"; }
grep -v 'running with root privileges' "$travail/lintian.log" || true

# 2. Installed on this machine.
installe=1
timeout 120 "$en_root" dpkg -i "$deb" </dev/null >"$travail/dpkg.log" 2>&1 \
    || { cat "$travail/dpkg.log" >&2; echec "dpkg -i a échoué"; }
[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$paquet")" = "ii " ] || echec "le paquet n'est pas dans l'état installé"
while read -r f; do
    [ -e "$f" ] || echec "fichier du paquet absent après installation : $f"
done <"$travail/contenu"
[ "$(command -v gravolin)" = /usr/bin/gravolin ] || echec "la commande gravolin n'est pas /usr/bin/gravolin"
[ "$(command -v gravolin-carnet)" = /usr/bin/gravolin-carnet ] \
    || echec "la commande gravolin-carnet n'est pas /usr/bin/gravolin-carnet"
for page in gravolin gravolin-carnet; do
    gzip -t "/usr/share/man/man1/$page.1.gz" || echec "la page de manuel $page(1) n'est pas un gzip intact"
    zcat "/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH ' || echec "la page de manuel $page(1) n'est pas du troff"
done

# 3. Started from its installed place, on a virtual screen with a window manager, as a new
# user would: empty home, no offscreen platform inherited from the test run.
mkdir -p "$travail/home" "$travail/run" "$travail/journaux"
chmod 700 "$travail/run"
timeout 120 env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY \
    -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_DIRS \
    HOME="$travail/home" XDG_RUNTIME_DIR="$travail/run" \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    sh "$ici/verifier-fenetre-accueil.sh" "$travail/journaux" /usr/bin/gravolin \
    || echec "le programme installé n'a pas montré puis fermé sa fenêtre d'accueil"

# 3b. The installed gravolin-carnet exports the installed program's logbook (the one in that
# same empty home) for a spreadsheet: UTF-8 with its byte-order mark, every accent right.
champ() { # <text as printf escapes, Windows-1252>: one 256-byte field of a record
    printf "$1" >"$travail/champ"
    longueur=$(wc -c <"$travail/champ")
    printf "\\$(printf %o "$longueur")"
    cat "$travail/champ"
    head -c $((255 - longueur)) /dev/zero
}
mkdir -p "$travail/home/.local/share/gravolin"
{
    champ '15/06/2026'
    champ '0,2 g/l'
    champ 'Br\350me\r\nGardon'
    champ '\311tang de la For\352t'
    champ 'Orage \200'
} >"$travail/home/.local/share/gravolin/peche.adr"
[ "$(wc -c <"$travail/home/.local/share/gravolin/peche.adr")" -eq 1280 ] || echec "fiche de test mal formée"
printf '\357\273\277Date;Taux d'"'"'alcool;R\303\251sultats;Lieu;M\303\251t\303\251o\r\n15/06/2026;"0,2 g/l";"Br\303\250me\r\nGardon";\303\211tang de la For\303\252t;Orage \342\202\254\r\n' \
    >"$travail/attendu.csv"
(cd "$travail" && timeout 60 env -u XDG_DATA_HOME HOME="$travail/home" gravolin-carnet exporter --sortie export.csv) \
    || echec "gravolin-carnet exporter a échoué sur le carnet du programme installé"
cmp "$travail/attendu.csv" "$travail/export.csv" \
    || { od -c "$travail/export.csv" >&2; echec "l'export CSV n'a pas les octets attendus (UTF-8 avec BOM, accents)"; }
timeout 60 env -u XDG_DATA_HOME HOME="$travail/home" gravolin-carnet verifier >"$travail/verifier.log" \
    || echec "gravolin-carnet verifier a échoué sur le carnet du programme installé"
grep -qxF "Fiches$(printf '\302\240'): 1" "$travail/verifier.log" || { cat "$travail/verifier.log" >&2; echec "verifier ne compte pas une fiche"; }

# 4. Removed, leaving nothing behind.
installe=0
timeout 120 "$en_root" dpkg -r "$paquet" </dev/null >"$travail/dpkg.log" 2>&1 \
    || { installe=1; cat "$travail/dpkg.log" >&2; echec "dpkg -r a échoué"; }
etat=$(dpkg-query -W -f='${db:Status-Status}' "$paquet" 2>/dev/null || true)
[ -z "$etat" ] || [ "$etat" = not-installed ] || echec "après dpkg -r, le paquet est encore « $etat »"
while read -r f; do
    [ ! -e "$f" ] || echec "fichier encore présent après retrait : $f"
done <"$travail/contenu"
echo "Paquet vérifié par lintian, installé, lancé, fermé, exporté et retiré."
