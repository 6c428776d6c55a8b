#!/usr/bin/env bash
# The user's own reference map, chosen in the open-file dialog by typing its path with real key
# input in a real X server, replaces the shipped map in the viewport.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
work=$(mktemp -d)
convert -size 727x689 xc:'rgb(20,160,60)' -fill 'rgb(200,30,30)' -draw 'rectangle 400,0 726,688' \
    BMP3:"$work/CARTE.BMP"
start_program "$program"

xdotool mousemove --sync $((wx + 872)) $((wy + 388)) click 1   # "Si vous désirez utiliser..."
answer_dialog "^Ouvrir" "$work/CARTE.BMP" # the French open-file dialog

expect_colour "own map, left" 110 110 20,160,60
expect_colour "own map, right" 600 300 200,30,30
expect_colour "no more offer to load" 872 388 0,0,64
