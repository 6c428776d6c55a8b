#!/usr/bin/env bash
# The result's loupe down to the zone's own pixels, with real input in a real X server: the
# example attempt (Annecy, then Chambéry) magnified to its deepest zoom, x32, and a town plan's
# (two map pixels for 905 zone pixels) to x512. View "0" shows the zone picture sampled pixel by
# pixel, "50" the AND of "0" and "100", Ctrl+C the view as shown, and back at x1 the views are
# those before any zoom.
# Usage: deep_loupe.sh PROGRAM VIEW_CHECK
set -euo pipefail
program=$1
check=$2
. "$(dirname "$0")/xvfb.sh"
start_xvfb
start_program "$program"
work=$(mktemp -d)
trap 'kill $APP_PID $XVFB_PID 2>/dev/null; wait 2>/dev/null; [ -n "${KEEP_SHOTS:-}" ] || rm -rf "$work"' EXIT

# The viewport's client area as it shows on the screen.
view() {
    sleep 0.3
    import -window root -crop "723x685+$((wx + 10))+$((wy + 10))" +repage "$work/$1.png"
}
same() { # same A B: the two screenshots are identical
    local differ
    differ=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)
    echo "$1 and $2 differ at $differ pixels"
    [ "$differ" = 0 ] || { echo "expected the same picture" >&2; exit 1; }
}
# Keys zoom about the pivots' place while the pointer rests off the view.
keys() {
    xdotool mousemove --sync $((wx + 1000)) $((wy + 700))
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.15
    done
}
views() { # views SUFFIX: the three views, "0" last so that it stays chosen
    click 880 248
    view "50$1"
    click 936 248
    view "100$1"
    click 824 248
    view "0$1"
}

click 876 324                    # Suite...
map 515 379                      # Annecy, the pivot
map 506 401                      # Chambéry
click 876 324                    # keep the example zone
click 876 324                    # Suite...
map 326 70                       # the zone's Annecy
map 393 635                      # the zone's Chambéry: the computation runs
wait_result
views -x1
# The zone's own picture, as the program holds it, through the export.
xdotool key ctrl+e
answer_dialog "Exporter" "$work/zone.png"
await_file "$work/zone.png"
example=(515 379 506 401 326 70 393 635)

keys plus plus plus plus
view 0-x16
"$check" zone "$work/zone.png" "$work/0-x16.png" 16 "${example[@]}"
keys plus
view 0-x32-first
"$check" zone "$work/zone.png" "$work/0-x32-first.png" 32 "${example[@]}"
keys plus                        # x32 is the deepest for a zone at 1/24
view 0-deeper
same 0-x32-first 0-deeper
views -x32                       # changing views leaves the zoom and the place
same 0-x32-first 0-x32
"$check" and "$work/50-x32.png" "$work/0-x32.png" "$work/100-x32.png"
click 880 248                    # "50"
xdotool key ctrl+c
sleep 0.3
xclip -selection clipboard -t image/png -o >"$work/copied.png"
convert "$work/copied.png" -alpha off "$work/copied-rgb.png"
same copied-rgb 50-x32
click 824 248
keys minus minus minus minus minus
views -back
for v in 0 50 100; do same "$v-x1" "$v-back"; done

# A town plan: Annecy and a map pixel two pixels away, zone points 905 pixels apart.
click 845 100                    # Nouvel essai
click 876 324                    # Suite...
map 515 379
sleep 0.6                        # two pixels away: not a double-click
map 517 379
click 876 324                    # Suite... (the zone is chosen)
map 20 30
map 700 627
wait_result
plan=(515 379 517 379 20 30 700 627)
keys plus plus plus plus plus plus plus plus plus
view 0-x512
"$check" zone "$work/zone.png" "$work/0-x512.png" 512 "${plan[@]}"
keys plus
view 0-x512-deeper
same 0-x512 0-x512-deeper
# An arrow pans what is seen by 36 screen pixels, as at x1.
keys Right
view 0-x512-right
convert "$work/0-x512.png" -crop 687x685+36+0 +repage "$work/left-part.png"
convert "$work/0-x512-right.png" -crop 687x685+0+0 +repage "$work/right-part.png"
same left-part right-part
views -x512
"$check" and "$work/50-x512.png" "$work/0-x512.png" "$work/100-x512.png"
