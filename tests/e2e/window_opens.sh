#!/usr/bin/env bash
# The built program opens its window, with its title and client size, in a real X server.
set -euo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$(mktemp -d)" "$program" &
APP_PID=$!
id=$(wait_window)
[ -n "$id" ] || { echo "no window"; exit 1; }
geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
echo "window $id: $geometry"
[ "$geometry" = "1050x747" ]
name=$(xdotool getwindowname "$id")
[ "$name" = "Correspondance Norvane-zone" ]
