#!/usr/bin/env bash
# Redraws the pictures in assets/ from Debian's map data and tools/data.
# Not part of the build: run by hand after changing tools/data or tools/assets.
set -euo pipefail

pkgs=(gmt gmt-gshhg-full gmt-dcw ghostscript imagemagick librsvg2-bin)
missing=()
for p in "${pkgs[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Paquets manquants : ${missing[*]}" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
fi

cd "$(dirname "$0")/.."
/usr/bin/python3 tools/assets/make_assets.py
ls -l assets/reference_map.jpg assets/example_zone.jpg assets/owl.jpg assets/france.ico assets/towns.tsv
