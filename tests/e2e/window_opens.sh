#!/usr/bin/env bash
# The built program opens its window, with its title and client size, in a real X server.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
start_program "$program"
geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
echo "window $id: $geometry"
[ "$geometry" = "1050x747" ]
name=$(xdotool getwindowname "$id")
[ "$name" = "Correspondance Norvane-zone" ]
