#!/usr/bin/env bash
# Without a display the program says so in one line and stops, instead of aborting.
set -uo pipefail
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1)
code=$?
echo "$out"
[ $code -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [[ $out == *"affichage"* ]]
