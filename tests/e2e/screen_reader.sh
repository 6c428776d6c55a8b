#!/usr/bin/env bash
# The notice line read through the accessibility bus as a screen reader reads it: a private
# session bus, its accessibility bus, the program in a private X server (screen_reader.py).
set -euo pipefail
program=$1
APP_PID=
. "$(dirname "$0")/xvfb.sh"
start_xvfb
# The session bus complains that it cannot raise its file limit in some sandboxes: not a fault.
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/screen_reader.py" "$program" \
    2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
        -e 'SpiRegistry daemon' -e 'X connection to' >&2)
