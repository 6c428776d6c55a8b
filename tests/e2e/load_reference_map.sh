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
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$program" &
APP_PID=$!
id=$(wait_window)
eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "wx=" $4} /Absolute upper-left Y/{print "wy=" $4}')"
shot="$work/shot.png"
colour() {
    import -window root "$shot"
    convert "$shot" -format "%[fx:int(255*p{$((wx + $1)),$((wy + $2))}.r)],%[fx:int(255*p{$((wx + $1)),$((wy + $2))}.g)],%[fx:int(255*p{$((wx + $1)),$((wy + $2))}.b)]" info:
}

xdotool mousemove --sync $((wx + 872)) $((wy + 388)) click 1   # "Si vous désirez utiliser..."
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Ouvrir" | head -n 1)
[ -n "$dialog" ] || { echo "no French open-file dialog"; exit 1; }
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 15 "$work/CARTE.BMP"
xdotool key Return

for _ in $(seq 50); do
    [ "$(colour 110 110)" = "20,160,60" ] && break
    sleep 0.1
done
for probe in "110 110 20,160,60" "600 300 200,30,30" "872 388 0,0,64"; do
    set -- $probe
    got=$(colour "$1" "$2")
    echo "($1, $2): $got"
    [ "$got" = "$3" ] || { echo "expected $3"; exit 1; }
done
