#!/usr/bin/env bash
# The speed the user feels, measured from outside the program by an X client in a private Xvfb.
# Every round starts a fresh program, as a user does, and measures:
# - its start-up, from exec to the window painted, against an empty Qt Widgets window of the
#   same size started the same way just before or after it (the order alternates);
# - its resident memory 1 s after start-up, and the peak over its first attempt;
# - its first attempt: from the second zone press to the result on the screen, then the first
#   click on "50" to the composite on the screen, on "100" to the turned map, and the first
#   wheel step to the loupe;
# - the same for FEEL_LATER later attempts in the same program;
# - deep zooms, where the views are drawn from the pictures: with the example's towns (Annecy,
#   Chambéry: the zone at 1/24) the wheel step from x16 to x32 and a right arrow at x32, then
#   with a town plan (two map pixels for 905 zone pixels) the step from x256 to x512 and a right
#   arrow at x512; and the peak resident memory after both;
# - pointer motions over the reference map (before the first attempt) and over the result (after
#   it): from each motion to the new reading on the notice line on the screen.
# Medians are taken over the rounds; the load average is printed before and after.
# Usage: feel.sh BUILD_DIR (with norvane-zone, bench/xprobe and bench/empty-window built there).
# FEEL_ROUNDS sets the number of rounds (10), FEEL_LATER the later attempts of each (2).
# FEEL_STARTUP=only measures the start-up pairs and the resident memory 1 s after start-up alone.
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${FEEL_ROUNDS:-10}
later=${FEEL_LATER:-2}
startupOnly=$([ "${FEEL_STARTUP:-}" = only ] && echo 1 || echo 0)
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
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Window coordinates of the controls; the viewport's client area starts at (10, 10).
heading=(935 40)          # " Instructions:", painted with the window's first paint
newtest=(845 100)         # "Nouvel essai", shown with the result
zonePress=(350 180)       # the second zone point
fifty=(880 248)           # the "50" option
hundred=(936 248)         # the "100" option
centre=(372 354)          # the middle of the viewport, where the wheel turns
pivot=(374 355)           # where the pivots show in the result: the deep zooms turn it there
line=(8 718 727 22)       # the notice line: x, y, width, height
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
pixel() { "$probe" colour "$title" "$1" "$2"; }
# A later attempt up to its result: the example's towns, or a town plan's picks.
reach_result() {
    click "${newtest[@]}"
    click 876 324                 # Suite...
    map 515 379                   # Annecy
    [ "$1" = plan ] && sleep 0.6  # two pixels away: not a double-click
    if [ "$1" = plan ]; then map 517 379; else map 506 401; fi
    click 876 324                 # Suite...
    if [ "$1" = plan ]; then map 20 30; map 700 627; else map 326 70; map 393 635; fi
    sleep 2
}
# Wheel steps over the pivots' place, untimed: the zone stays in sight.
wheel_steps() {
    local i
    for ((i = 0; i < $1; i++)); do
        xdotool mousemove --sync $((wx + pivot[0])) $((wy + pivot[1])) click 4
        sleep 0.2
    done
}

# The viewport point whose colour changes the most visibly with a gesture, read on a grid:
# prints "X Y RRGGBB", the point and its colour afterwards. `before` holds the colours before.
changed_point() {
    local x y i=0 now
    for y in 60 160 260 360 460 560 660; do
        for x in 60 160 260 360 460 560 660; do
            now=$(pixel "$x" "$y")
            if [ "$now" != "${before[$i]}" ]; then
                echo "$x $y $now"
                return
            fi
            i=$((i + 1))
        done
    done
    echo "the gesture changed no pixel of the viewport" >&2
    exit 1
}
grid_colours() {
    local x y
    before=()
    for y in 60 160 260 360 460 560 660; do
        for x in 60 160 260 360 460 560 660; do before+=("$(pixel "$x" "$y")"); done
    done
}

# The colours to wait for, read from a first program that is then closed: whatever its
# controls' colours, the measurement waits for the ones this build paints.
launch "$title" "${heading[@]}" - "$program"
window_origin
sleep 1
painted=$(pixel "${heading[@]}")
if [ "$startupOnly" = 1 ]; then
    finish
else
reach_last_pick first
waiting=$(pixel "${newtest[@]}")
click "${zonePress[@]}"
sleep 2
result=$(pixel "${newtest[@]}")
[ "$waiting" != "$result" ] || { echo "the result does not show at (${newtest[*]})" >&2; exit 1; }
grid_colours
click "${fifty[@]}"
sleep 1
read -r -a composite <<<"$(changed_point)"
grid_colours
click "${hundred[@]}"
sleep 1
read -r -a turned <<<"$(changed_point)"
grid_colours
xdotool mousemove --sync $((wx + centre[0])) $((wy + centre[1])) click 4
sleep 1
read -r -a magnified <<<"$(changed_point)"
# The deep zooms' gestures, each with the point it changes.
reach_result example
wheel_steps 4
grid_colours
wheel_steps 1
read -r -a example_deeper <<<"$(changed_point)"
grid_colours
xdotool key Right
sleep 1
read -r -a example_right <<<"$(changed_point)"
reach_result plan
wheel_steps 8
grid_colours
wheel_steps 1
read -r -a plan_deeper <<<"$(changed_point)"
grid_colours
xdotool key Right
sleep 1
read -r -a plan_right <<<"$(changed_point)"
finish
fi

# Timed pointer motions between two points of the viewport, to and fro: appends to the list
# named by the first argument.
motions() {
    local list=$1 ms i points=(110 110 610 510 200 600 650 150 360 340 120 450 500 80)
    for ((i = 0; i + 3 < ${#points[@]}; i += 2)); do
        ms=$("$probe" move "$title" "${points[@]:i:4}" "${line[@]}") ||
            { echo "no new reading on the screen" >&2; exit 1; }
        eval "${list}+=($ms)"
    done
}

# One timed gesture: timed LIST WHAT XPROBE-ARGUMENTS... appends its milliseconds to LIST, or
# ends the measurement when WHAT does not come on the screen.
timed() {
    local list=$1 what=$2 ms
    shift 2
    ms=$("$probe" "$@") || { echo "no $what on the screen" >&2; exit 1; }
    eval "$list+=($ms)"
    sleep 0.3
}

# One timed attempt from the picks on: appends to the lists named by the prefix.
attempt() {
    local prefix=$1
    timed "${prefix}_run" result press "$title" "${zonePress[@]}" "${newtest[@]}" "$result"
    timed "${prefix}_fifty" composite click "$title" "${fifty[@]}" "${composite[@]}"
    timed "${prefix}_hundred" "turned map" click "$title" "${hundred[@]}" "${turned[@]}"
    timed "${prefix}_loupe" loupe wheel "$title" "${centre[@]}" "${magnified[@]}"
}

# Deep zooms of one attempt ("example" or "plan"), timed: appends to the lists named by it.
deep() {
    local deeper="$1_deeper[@]" right="$1_right[@]"
    reach_result "$1"
    wheel_steps $([ "$1" = plan ] && echo 8 || echo 4)
    timed "$1_wheel" "deeper zoom" wheel "$title" "${pivot[@]}" "${!deeper}"
    timed "$1_arrow" pan right "$title" "${pivot[@]}" "${!right}"
}

echo "load average before: $(load)"
app_times=() empty_times=() ratios=() idle=() peak=()
first_run=() first_fifty=() first_hundred=() first_loupe=() over_map=() over_result=()
later_run=() later_fifty=() later_hundred=() later_loupe=()
example_wheel=() example_arrow=() plan_wheel=() plan_arrow=() deep_peak=()
for i in $(seq "$rounds"); do
    for who in $([ $((i % 2)) = 1 ] && echo "app empty" || echo "empty app"); do
        if [ "$who" = empty ]; then
            launch "$emptyTitle" 525 373 ffff80 "$empty"
            blank=$ms
            finish
            continue
        fi
        launch "$title" "${heading[@]}" "$painted" "$program"
        app=$ms app_pid=$pid app_watcher=$watcher
        sleep 1
        idle+=("$(memory "$app_pid" VmRSS)")
        [ "$startupOnly" = 1 ] || window_origin
    done
    app_times+=("$app") empty_times+=("$blank")
    ratios+=("$(awk -v a="$app" -v b="$blank" 'BEGIN {printf "%.3f", a / b}')")
    pid=$app_pid watcher=$app_watcher
    if [ "$startupOnly" = 1 ]; then
        finish
        continue
    fi
    motions over_map
    reach_last_pick first
    attempt first
    motions over_result
    peak+=("$(memory "$pid" VmHWM)")
    for _ in $(seq "$later"); do
        click "${newtest[@]}"
        reach_last_pick later
        attempt later
    done
    deep example
    deep plan
    deep_peak+=("$(memory "$pid" VmHWM)")
    finish
done

list() { local -n v=$1; echo "${v[*]}"; }
med() { local -n v=$1; printf '%s\n' "${v[@]}" | median; }
largest() { local -n v=$1; printf '%s\n' "${v[@]}" | sort -g | tail -n 1; }
echo "start-up to the painted window, ms: program $(list app_times)"
echo "                           empty window $(list empty_times)"
echo "start-up median: program $(med app_times) ms, empty window $(med empty_times) ms," \
     "median ratio of the pairs $(med ratios)"
echo "resident memory 1 s after start-up, MB: $(list idle) (median $(med idle), largest $(largest idle))"
if [ "$startupOnly" = 1 ]; then
    echo "load average after: $(load)"
    exit 0
fi
echo "peak resident memory over the first attempt, MB: $(list peak) (median $(med peak), largest $(largest peak))"
for what in run fifty hundred loupe; do
    case $what in
        run) label="second zone press to the result on the screen" ;;
        fifty) label='click on "50" to the composite on the screen' ;;
        hundred) label='click on "100" to the turned map on the screen' ;;
        loupe) label="wheel step to the loupe on the screen" ;;
    esac
    echo "$label, ms:"
    echo "  first attempts of $rounds fresh programs: $(list "first_$what") (median $(med "first_$what"))"
    echo "  later attempts: $(list "later_$what") (median $(med "later_$what"))"
done
echo "deep zooms, ms (median over the rounds):"
echo "  wheel step x16 to x32, the example: $(list example_wheel) (median $(med example_wheel))"
echo "  right arrow at x32: $(list example_arrow) (median $(med example_arrow))"
echo "  wheel step x256 to x512, a town plan: $(list plan_wheel) (median $(med plan_wheel))"
echo "  right arrow at x512: $(list plan_arrow) (median $(med plan_arrow))"
echo "peak resident memory after the deep zooms, MB: $(list deep_peak) (median $(med deep_peak), largest $(largest deep_peak))"
echo "pointer motion to the new reading on the screen, ms:"
echo "  over the reference map: $(list over_map) (median $(med over_map))"
echo "  over the result: $(list over_result) (median $(med over_result))"
echo "load average after: $(load)"
