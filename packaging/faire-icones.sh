#!/bin/sh
# Redraws the PNG icons from the SVG. Run by hand after changing the drawing, then commit
# the PNGs: the build itself needs no SVG renderer (rsvg-convert is in librsvg2-bin).
set -eu
cd "$(dirname "$0")/hicolor"
svg=scalable/apps/org.example.gravolin.svg
for taille in 16 32 48 64 128 256; do
    mkdir -p "${taille}x${taille}/apps"
    rsvg-convert -w "$taille" -h "$taille" "$svg" -o "${taille}x${taille}/apps/org.example.gravolin.png"
done
