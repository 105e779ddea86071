#!/bin/sh
# Installs the desktop files (entry, AppStream metadata, icons) into a scratch tree and
# checks them as a software centre would see them.
# Usage: valider-bureau.sh <cmake> <build dir> <component id>
set -eu
cmake=$1
construction=$2
id=$3
arbre=$(mktemp -d)
trap 'rm -rf "$arbre"' EXIT

"$cmake" --install "$construction" --component bureau --prefix "$arbre/usr" >/dev/null
desktop-file-validate "$arbre/usr/share/applications/$id.desktop"
# Anything the validator finds, down to a mere hint, fails the test.
appstreamcli validate-tree --no-net --strict "$arbre"

# The entry's Icon= must find a drawing at every size a menu or a software centre asks for.
icone=$(sed -n 's/^Icon=//p' "$arbre/usr/share/applications/$id.desktop")
manque=0
for taille in 16x16 32x32 48x48 64x64 128x128 256x256; do
    f="$arbre/usr/share/icons/hicolor/$taille/apps/$icone.png"
    if [ ! -s "$f" ]; then echo "Icône absente : $f" >&2; manque=1; continue; fi
    # PNG header then IHDR: width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    if [ "$dims" != "$taille" ]; then echo "Icône $f de taille $dims au lieu de $taille" >&2; manque=1; fi
done
[ -s "$arbre/usr/share/icons/hicolor/scalable/apps/$icone.svg" ] || { echo "Icône SVG absente" >&2; manque=1; }
exit $manque
