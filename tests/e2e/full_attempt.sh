#!/usr/bin/env bash
# A whole attempt with real mouse input in a real X server, checked on the screen: the red and
# blue marks where they were clicked, then the marks on the result canvases where the
# registration puts them.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
start_program "$program"

map 160 180                      # red mark on the second city
expect_colour "red mark" $((10 + 160)) $((10 + 180)) 255,0,0
click 876 324                    # Suite...
map 100 100                      # pivot city
map 160 180                      # second city
click 876 324                    # keep the example zone
map 340 170                      # blue mark on the second zone point
expect_colour "blue mark" $((10 + 340)) $((10 + 170)) 0,0,255
click 876 324                    # Suite...
map 300 200                      # zone pivot
map 340 170                      # second zone point: the computation runs

wait_result
# Canvas point (807, 629) shows at viewport point (807 - 363, 629 - 344).
expect_colour "zone canvas" $((10 + 444)) $((10 + 285)) 0,0,255
click 936 248                    # "100": the turned reference map
expect_colour "reference canvas" $((10 + 444)) $((10 + 285)) 255,0,0
