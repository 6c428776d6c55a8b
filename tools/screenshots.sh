#!/usr/bin/env bash
# Takes the README's screenshots from the real program in Xvfb: each step of an attempt with
# the example zone (Annecy as pivot, then Chambéry), the three views of the result and the
# "50" view magnified to the zone's own pixels, with its figures.
# Usage: tools/screenshots.sh [path/to/norvane-zone]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/src/norvane-zone}
out=docs/screenshots
mkdir -p "$out"

. tests/e2e/xvfb.sh
start_xvfb
start_program "$program"

shot() { # a 256-colour PNG keeps the pages light; without time chunks, the same window
          # gives the same file
    sleep 0.4
    import -window root -crop "1050x747+$wx+$wy" +repage -dither FloydSteinberg -colors 255 \
        -strip -define png:exclude-chunks=date,time PNG8:"$out/$1.png"
}
CLICK_PAUSE=0.2
drag() {
    xdotool mousemove --sync $((wx + 10 + $1)) $((wy + 10 + $2)) mousedown 1
    xdotool mousemove --sync $((wx + 10 + $3)) $((wy + 10 + $4)) mouseup 1
    sleep 0.2
}

shot 1-start
map 515 379; map 506 401; drag 470 330 515 379   # red marks: Annecy, Chambéry, a drag
shot 2-reference-marks
click 876 324; map 515 379; shot 3-pivot-city     # Suite..., the pivot city
map 506 401; shot 4-zone-choice                   # the second city: choose the zone
click 876 324                                     # continue with the example
map 326 70; map 393 635; shot 5-zone-marks        # blue marks on the two towns
click 876 324; map 326 70; shot 6-zone-pivot      # Suite..., the zone pivot
map 393 635; sleep 1; shot 7-view-0               # the second point: the run, then "0"
click 880 248; shot 8-view-50                     # "50"
click 936 248; shot 9-view-100                    # "100"
click 880 248                                     # "50" again, then the loupe on the
xdotool mousemove --sync $((wx + 374)) $((wy + 355))   # pivot at x32, the deepest for this zone:
for _ in 1 2 3 4 5; do xdotool click 4; sleep 0.1; done  # the zone's own pixels
shot 10-view-50-loupe
echo "screenshots in $out"
