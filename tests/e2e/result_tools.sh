#!/usr/bin/env bash
# The result's tools with real input in a real X server: the wheel magnifies the view about the
# pointer, Ctrl+C puts the view on the clipboard (read back with xclip), Ctrl+S saves the whole
# canvas through the save dialog.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
start_program "$program"
work=$(mktemp -d)
trap 'kill $APP_PID $XVFB_PID 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

click 876 324                    # Suite...
map 100 100                      # pivot city
map 160 180                      # second city
click 876 324                    # keep the example zone
map 340 170                      # blue mark on the second zone point
click 876 324                    # Suite...
map 300 200                      # zone pivot
map 340 170                      # second zone point: the computation runs
wait_result

# The blue mark, scaled twice on the zone canvas, shows at viewport point (444, 285); twelve
# pixels to its right is beyond it at x1, within it at x2.
expect_colour "mark under the pointer" 454 295 0,0,255
beside=$(colour 466 295)
echo "beside the mark at x1: $beside"
[ "$beside" != "0,0,255" ] || { echo "expected the zone beside the mark" >&2; exit 1; }
xdotool mousemove --sync $((wx + 454)) $((wy + 295)) click 4
expect_colour "mark under the pointer at x2" 454 295 0,0,255
expect_colour "beside the mark at x2" 466 295 0,0,255

# Ctrl+C: the viewport's client area as shown, magnified.
xdotool key ctrl+c
sleep 0.3
xclip -selection clipboard -t image/png -o >"$work/copied.png"
size=$(identify -format "%wx%h" "$work/copied.png")
echo "clipboard image: $size"
[ "$size" = "723x685" ] || { echo "expected 723x685" >&2; exit 1; }
beside=$(convert "$work/copied.png" -format "%[fx:int(255*p{456,285}.b)],%[fx:int(255*p{456,285}.r)]" info:)
echo "clipboard beside the mark (blue,red): $beside"
[ "$beside" = "255,0" ] || { echo "expected the magnified mark" >&2; exit 1; }

# Ctrl+S: the save dialog, a name typed in, the whole zone canvas written.
xdotool key ctrl+s
answer_dialog "Enregistrer la vue" "$work/correspondance.png"
await_file "$work/correspondance.png"
saved=$(identify -format "%wx%h %[fx:int(255*p{807,629}.b)],%[fx:int(255*p{807,629}.r)]" \
    "$work/correspondance.png")
echo "saved canvas: $saved"
[ "$saved" = "1454x1378 255,0" ] || { echo "expected the whole zone canvas" >&2; exit 1; }
