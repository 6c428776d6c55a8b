#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program as closing its window does: it exits with status 0
# and leaves nothing in the temporary folder. A run killed outright leaves its private folder,
# which the next start removes, but never the folder of a run still going, nor another user's.
set -euo pipefail
set -m # background jobs of a script would otherwise start with SIGINT ignored
program=$1
tmp=$(mktemp -d)
runtime=$(mktemp -d)
pids=()
trap 'kill -9 "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp" "$runtime"' EXIT
export TMPDIR=$tmp XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen

check() { "$@" || { echo "failed: $*" >&2; exit 1; }; }
folders() { find "$tmp" -mindepth 1 -maxdepth 1 -name 'norvane-zone-reglages-*' | sort; }

# Starts the program, through the command given if any (nohup), and waits until it has made its
# private folder; sets PID and FOLDER.
start() {
    local before
    before=$(folders)
    "$@" "$program" >/dev/null 2>&1 &
    PID=$!
    pids+=("$PID")
    for _ in $(seq 200); do
        FOLDER=$(comm -13 <(echo "$before") <(folders) | head -n 1)
        [ -n "$FOLDER" ] && return
        sleep 0.05
    done
    echo "the program made no private folder" >&2
    exit 1
}

# Waits up to 10 s for the program to end; sets STATUS to its exit status.
ended() {
    for _ in $(seq 200); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    STATUS=0
    wait "$1" || STATUS=$?
}

for signal in TERM INT HUP; do
    start
    kill -s "$signal" "$PID"
    ended "$PID"
    left=$(ls -A "$tmp")
    echo "SIG$signal: status $STATUS, left in the temporary folder: ${left:-nothing}"
    check [ "$STATUS" = 0 ]
    check [ -z "$left" ]
done

# Started with SIGHUP ignored (nohup): it stays ignored, not caught, so that closing the terminal
# leaves the program running, while SIGTERM still ends it cleanly.
start nohup
signals() { awk -v field="$1:" '$1 == field { print "0x" $2 }' "/proc/$PID/status"; }
echo "under nohup: ignored $(signals SigIgn), caught $(signals SigCgt)"
check [ $(($(signals SigIgn) & 1 << (1 - 1))) != 0 ]  # SIGHUP
check [ $(($(signals SigCgt) & 1 << (15 - 1))) != 0 ] # SIGTERM
kill -s HUP "$PID"
kill -s TERM "$PID"
ended "$PID"
check [ "$STATUS" = 0 ]
check [ -z "$(ls -A "$tmp")" ]

# Killed outright: the folder stays until the next start, which leaves the living run's.
start
killed=$FOLDER
kill -s KILL "$PID"
ended "$PID"
start
living=$FOLDER
mkdir "$tmp/norvane-zone-reglages-autre"
touch "$tmp/norvane-zone-reglages-autre/.en-cours"
if [ "$(id -u)" = 0 ]; then chown nobody "$tmp/norvane-zone-reglages-autre"; fi
first=$PID
start
echo "after a SIGKILL and a new start: $(folders | xargs -n1 basename | tr '\n' ' ')"
check [ ! -e "$killed" ]
check [ -d "$living" ]
if [ "$(id -u)" = 0 ]; then check [ -d "$tmp/norvane-zone-reglages-autre" ]; fi
kill -s TERM "$first" "$PID"
ended "$first"
check [ "$STATUS" = 0 ]
ended "$PID"
check [ "$STATUS" = 0 ]
rm -rf "$tmp/norvane-zone-reglages-autre"
check [ -z "$(ls -A "$tmp")" ]
