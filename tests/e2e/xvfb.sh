# Sourced by the end-to-end tests: starts a private Xvfb and stops it on exit.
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
