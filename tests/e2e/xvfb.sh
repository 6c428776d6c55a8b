# Sourced by the end-to-end tests: a private Xvfb, the program in it, and screen reading.
start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local n
    read -r -t 20 n <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
    rm -f "$fifo"
    export DISPLAY=":$n"
    trap 'kill $APP_PID $XVFB_PID 2>/dev/null; wait 2>/dev/null' EXIT
}

# Waits for the program's window and prints its id.
wait_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "Correspondance Norvane-zone" | head -n 1
}

# Starts the program (any command) in the X server and waits for its window: sets APP_PID, the
# window id `id` and its top-left corner on the screen, `wx` and `wy`.
start_program() {
    env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$(mktemp -d)" "$@" &
    APP_PID=$!
    id=$(wait_window)
    [ -n "$id" ] || { echo "no window" >&2; exit 1; }
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "wx=" $4} /Absolute upper-left Y/{print "wy=" $4}')"
}

# The colour of a window pixel on the screen, as r,g,b.
colour() {
    local shot x=$((wx + $1)) y=$((wy + $2))
    shot=$(mktemp --suffix=.png)
    import -window root "$shot"
    convert "$shot" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info:
    rm -f "$shot"
}

# expect WHAT X Y R,G,B: the window pixel (X, Y) has that colour within a few seconds (a busy
# machine may take a moment to repaint).
expect_colour() {
    local got
    for _ in $(seq 30); do
        got=$(colour "$2" "$3")
        [ "$got" = "$4" ] && break
        sleep 0.1
    done
    echo "$1 at ($2, $3): $got"
    [ "$got" = "$4" ] || { echo "expected $4" >&2; exit 1; }
}

# Window coordinates; the viewport's client area starts at (10, 10). A click waits CLICK_PAUSE
# seconds (0.15) for the program to answer; map clicks the viewport's point (X, Y).
click() {
    xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1
    sleep "${CLICK_PAUSE:-0.15}"
}
map() { click $((10 + $1)) $((10 + $2)); }

# answer_dialog TITLE PATH: in the file dialog whose title matches TITLE (a pattern, matched
# byte by byte: leave accented letters out), types PATH over the proposed name and presses
# Entrée.
answer_dialog() {
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
    [ -n "$dialog" ] || { echo "no dialog \"$1\"" >&2; exit 1; }
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
}

# Waits, up to 5 s, for a file to be written (not empty).
await_file() {
    for _ in $(seq 50); do
        [ -s "$1" ] && return
        sleep 0.1
    done
}

# Waits, up to 10 s, for "Nouvel essai": the computation has run and the result is shown.
wait_result() {
    for _ in $(seq 100); do
        [ "$(colour 845 100)" = "192,192,255" ] && return
        sleep 0.1
    done
}
