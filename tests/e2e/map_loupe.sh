#!/usr/bin/env bash
# The loupe while marking, with real input in a real X server: the wheel magnifies the reference
# map about the pointer, a middle-button drag pans it, a left click under it marks the map pixel
# it shows, and back at x1 the mark stands on that pixel.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
start_program "$program"

# x8 about map pixel (200, 300), which stays under the pointer.
xdotool mousemove --sync $((wx + 210)) $((wy + 310)) click 4 click 4 click 4
sleep 0.3
# The picture follows the middle button: pixel (200, 300) moves 40 left and 24 up.
xdotool mousedown 2
sleep 0.1
xdotool mousemove --sync $((wx + 190)) $((wy + 298))
sleep 0.1
xdotool mousemove --sync $((wx + 170)) $((wy + 286))
sleep 0.1
xdotool mouseup 2
sleep 0.3
map 162 278 # on pixel (200, 300), magnified (its square spans 156..163, 272..279)
expect_colour "the mark under the loupe" 170 286 255,0,0
expect_colour "the mark 30 screen pixels away, still within its dot" 200 286 255,0,0

xdotool mousemove --sync $((wx + 175)) $((wy + 290)) click 5 click 5 click 5
expect_colour "the mark at x1" 210 310 255,0,0
# One screenshot for the dot's edges (inside) and the pixels just beyond them.
# Cut down to map pixels (190, 290) .. (210, 310) first: reading a small picture is quick.
shot=$(mktemp --suffix=.png)
import -window root -crop 21x21+$((wx + 200))+$((wy + 300)) +repage "$shot"
at() {
    local x=$(($1 - 190)) y=$(($2 - 290))
    convert "$shot" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info:
}
for p in "196 300" "204 300" "200 296" "200 304" "194 300" "206 300" "200 294" "200 306"; do
    set -- $p
    got=$(at "$1" "$2")
    echo "map pixel ($1, $2): $got"
    inside=$(( $1 >= 196 && $1 <= 204 && $2 >= 296 && $2 <= 304 ))
    if [ "$inside" = 1 ] && [ "$got" != "255,0,0" ] || [ "$inside" = 0 ] && [ "$got" = "255,0,0" ]; then
        rm -f "$shot"
        echo "the mark is not where it was made" >&2
        exit 1
    fi
done
rm -f "$shot"
