#!/bin/sh
# Installs the Debian packages that building and testing need, when missing.
set -eu
cd "$(dirname "$0")"
paquets=$(grep -v '^#' paquets-debian.txt | tr '\n' ' ')
manquants=""
for p in $paquets; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants="$manquants $p"
done
[ -z "$manquants" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $manquants
