#!/usr/bin/env bash
# The speed the user feels, measured from outside the program by an X client in a private Xvfb:
# - start-up, from exec to the window painted, against an empty Qt Widgets window of the same
#   size started the same way, in pairs whose order alternates;
# - resident memory before the first run, and the peak over a whole attempt;
# - from the second zone press to the result on the screen, over several attempts.
# Usage: feel.sh BUILD_DIR (with norvane-zone, bench/xprobe and bench/empty-window built there).
# FEEL_ROUNDS sets the number of start-up pairs and of timed attempts (10).
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${FEEL_ROUNDS:-10}
probe=$build/bench/xprobe
program=$build/src/norvane-zone
empty=$build/bench/empty-window
title="Correspondance Norvane-zone"
emptyTitle="Reference vide"
APP_PID=

. "$(dirname "$0")/../tests/e2e/xvfb.sh"
start_xvfb
unset QT_QPA_PLATFORM
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR

# Starts a program through xprobe (arguments as for "xprobe start"); sets ms and pid, the
# time to its window painted and its process.
launch() {
    local out
    out=$(mktemp)
    "$probe" start "$@" >"$out" &
    watcher=$!
    while kill -0 "$watcher" 2>/dev/null && [ ! -s "$out" ]; do sleep 0.01; done
    read -r ms pid <"$out" || { echo "no window painted: $*" >&2; exit 1; }
    rm -f "$out"
}
finish() { kill "$pid" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
memory() { awk -v k="$2" '$1 == k ":" {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Window coordinates of the controls; the viewport's client area starts at (10, 10).
heading=(935 40)          # " Instructions:", painted with the window's first paint
newtest=(845 100)         # "Nouvel essai", shown with the result
CLICK_PAUSE=0.3
window_origin() {
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "wx=" $4} /Absolute upper-left Y/{print "wy=" $4}')"
}
# The picks of an attempt up to the last zone press (the first attempt goes through the
# example zone's button).
reach_last_pick() {
    click 876 324                 # Suite...
    map 100 100                   # pivot city
    map 160 180                   # second city
    [ "$1" = first ] && click 876 324 # keep the example zone
    map 340 170                   # blue mark
    click 876 324                 # Suite...
    map 300 200                   # zone pivot
}
views_and_new_attempt() {
    click 936 248                 # "100"
    click 880 248                 # "50"
    click 876 112                 # Nouvel essai
}

# The colours to wait for, read from a first program that is then closed: whatever its
# controls' colours, the measurement waits for the ones this build paints.
launch "$title" "${heading[@]}" - "$program"
window_origin
sleep 1
painted=$("$probe" colour "$title" "${heading[@]}")
reach_last_pick first
before=$("$probe" colour "$title" "${newtest[@]}")
map 340 170
sleep 2
result=$("$probe" colour "$title" "${newtest[@]}")
finish
[ "$before" != "$result" ] || { echo "the result does not show at (${newtest[*]})" >&2; exit 1; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Start-up, in pairs.
app_times=() empty_times=() ratios=()
for i in $(seq "$rounds"); do
    for who in $([ $((i % 2)) = 1 ] && echo "app empty" || echo "empty app"); do
        if [ "$who" = app ]; then
            launch "$title" "${heading[@]}" "$painted" "$program"
            app=$ms
        else
            launch "$emptyTitle" 525 373 ffff80 "$empty"
            blank=$ms
        fi
        finish
    done
    app_times+=("$app") empty_times+=("$blank")
    ratios+=("$(awk -v a="$app" -v b="$blank" 'BEGIN {printf "%.3f", a / b}')")
done
echo "start-up to the painted window, ms: program ${app_times[*]}"
echo "                           empty window ${empty_times[*]}"
echo "start-up median: program $(printf '%s\n' "${app_times[@]}" | median) ms," \
     "empty window $(printf '%s\n' "${empty_times[@]}" | median) ms," \
     "median ratio of the pairs $(printf '%s\n' "${ratios[@]}" | median)"

# Attempts on one program.
launch "$title" "${heading[@]}" "$painted" "$program"
APP_PID=$pid
window_origin
sleep 1
echo "resident memory with the window open: $(memory "$APP_PID" VmRSS) MB"
times=()
for i in $(seq "$rounds"); do
    reach_last_pick "$([ "$i" = 1 ] && echo first || echo later)"
    [ "$i" = 1 ] && echo "resident memory before the first run: $(memory "$APP_PID" VmRSS) MB"
    ms=$("$probe" press "$title" $((10 + 340)) $((10 + 170)) "${newtest[@]}" "$result") ||
        { echo "attempt $i: no result on the screen" >&2; exit 1; }
    times+=("$ms")
    sleep 0.3
    views_and_new_attempt
    [ "$i" = 1 ] && echo "peak resident memory over the first attempt: $(memory "$APP_PID" VmHWM) MB"
done
echo "second zone press to the result on the screen, ms: ${times[*]}"
echo "press to result median: $(printf '%s\n' "${times[@]}" | median) ms (first attempt ${times[0]} ms)"
echo "peak resident memory over $rounds attempts: $(memory "$APP_PID" VmHWM) MB"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
finish
