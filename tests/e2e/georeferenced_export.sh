#!/usr/bin/env bash
# Ctrl+E with real input in a real X server, the program started under a French locale: the
# example's towns picked on their own pixels, the export dialog answered by typing a name, and
# the files read back by GDAL's own tools: Lambert-93, and the zone's towns within 2 km of where
# they lie. Then a name typed with another ending and a space: the picture is written as a PNG
# where GDAL finds its place.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
start_program env LC_ALL=fr_FR.UTF-8 "$program"
work=$(mktemp -d)
trap 'kill $APP_PID $XVFB_PID 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

click 876 324                    # Suite...
map 515 379                      # Annecy on the map
map 506 401                      # Chambéry on the map
click 876 324                    # keep the example zone
click 876 324                    # Suite...
map 326 70                       # Annecy on the zone
map 393 635                      # Chambéry on the zone: the computation runs
wait_result

xdotool key ctrl+e
answer_dialog "^Exporter la zone g" "$work/lacs"
await_file "$work/lacs.points"
files=$(cd "$work" && ls | tr '\n' ' ')
echo "written: $files"
[ "$files" = "lacs.pgw lacs.png lacs.png.aux.xml lacs.points lacs.prj " ] ||
    { echo "expected the picture and its four files" >&2; exit 1; }
if grep -q , "$work/lacs.pgw"; then
    echo "the world file has a decimal comma" >&2
    exit 1
fi

gdalinfo "$work/lacs.png" | grep -q 'ID\["EPSG",2154\]' ||
    { echo "GDAL does not read Lambert-93" >&2; gdalinfo "$work/lacs.png" >&2; exit 1; }
# The towns' own zone pixels, in GDAL's frame (pixel edges on whole numbers), and where they lie.
printf '326.5 70.5\n393.5 635.5\n292.5 471.5\n' |
    gdaltransform -t_srs "+proj=longlat +datum=WGS84" "$work/lacs.png" |
    paste - <(printf 'Annecy 6.129 45.899\nChambéry 5.918 45.564\nAix-les-Bains 5.915 45.688\n') |
    awk '{
        north = ($2 - $6) * 111.2; east = ($1 - $5) * 111.2 * cos($6 * 3.14159265 / 180)
        km = sqrt(north * north + east * east)
        printf "%s: GDAL %.4f° N %.4f° E, true %.4f° N %.4f° E, %.2f km apart\n", $4, $2, $1, $6, $5, km
        if (km >= 2) bad = 1
    } END { exit bad }' || { echo "a town is 2 km or more from its place" >&2; exit 1; }
# The .prj alone is Lambert-93 itself for GDAL's SRS tools (a lesser match prints its confidence).
srs=$(gdalsrsinfo -o epsg "$work/lacs.prj" | grep -v '^$')
[ "$srs" = "EPSG:2154" ] || { echo "the .prj reads as: $srs" >&2; exit 1; }

xdotool key ctrl+e
answer_dialog "^Exporter la zone g" "$work/lacs 2024.jpg"
await_file "$work/lacs 2024.jpg.points"
files=$(cd "$work" && ls -- lacs\ 2024* | tr '\n' '|')
echo "written: $files"
[ "$files" = "lacs 2024.jpg.pgw|lacs 2024.jpg.png|lacs 2024.jpg.png.aux.xml|lacs 2024.jpg.points|lacs 2024.jpg.prj|" ] ||
    { echo "expected lacs 2024.jpg.png and its four files" >&2; exit 1; }
info=$(gdalinfo "$work/lacs 2024.jpg.png")
grep -q '^GeoTransform =' <<<"$info" && grep -q 'ID\["EPSG",2154\]' <<<"$info" ||
    { echo "GDAL finds no place for lacs 2024.jpg.png" >&2; echo "$info" >&2; exit 1; }
