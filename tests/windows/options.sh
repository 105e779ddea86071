#!/bin/sh
# "--help" and "--version" answer on standard output, in French, with no
# display at all, and end with status 0.
# Usage: options.sh <program>
set -u
echec() { echo "ÉCHEC : $*" >&2; exit 1; }
sansEcran() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
erreurs=$(mktemp)
trap 'rm -f "$erreurs"' EXIT

for option in --help -h; do
    aide=$(sansEcran "$1" "$option" 2>"$erreurs") || echec "$option : code de sortie $?"
    echo "$aide"
    [ -s "$erreurs" ] && echec "$option écrit sur la sortie d'erreur : $(cat "$erreurs")"
    for attendu in "Utilisation :" "carnet de pêche" "Le carnet : " "-h, --help" "Afficher cette aide." \
                   "-v, --version" "Afficher les informations de version."; do
        printf '%s' "$aide" | grep -qF -- "$attendu" || echec "$option ne dit pas « $attendu »"
    done
    printf '%s' "$aide" | grep -q "Displays" && echec "$option a un texte en anglais"
done

for option in --version -v; do
    version=$(sansEcran "$1" "$option" 2>"$erreurs") || echec "$option : code de sortie $?"
    [ "$version" = "Le Gravolin 1.0" ] || echec "$option affiche « $version »"
    [ -s "$erreurs" ] && echec "$option écrit sur la sortie d'erreur : $(cat "$erreurs")"
done
echo "--help et --version : bons"
