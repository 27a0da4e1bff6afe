# Sourced by the window tests.
#
#   needs_tools TOOL...                         skip the test (exit 77) unless every tool is here
#   rerun_in_xvfb SECONDS DISPLAY SCRIPT ARGS...  run SCRIPT ARGS --inside in a new virtual X
#                                               server, trying display numbers from DISPLAY up
#   start_game WORKDIR SWELL ARGS...            (inside) start the game, find its window
#
# Runs SWELL ARGS (which must log to WORKDIR/log.txt) in the background, silent and with its
# output in WORKDIR/stdout.txt; sets $game to its process (killed when the test exits early)
# and $window to its window, or fails the test when no window appears. It returns once the
# start screen's stage is loaded: the window shows well before the first frame is drawn, and a
# press made meanwhile reaches the game as a press and a release in one frame, which is no
# click.
needs_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

rerun_in_xvfb() {
    local seconds=$1 first=$2
    shift 2
    exec timeout "$seconds" xvfb-run -a -n "$first" -s '-screen 0 1280x1024x24' bash "$@" --inside
}

start_game() {
    local work=$1
    shift
    export ALSOFT_DRIVERS=null
    unset SDL_VIDEODRIVER
    "$@" >"$work/stdout.txt" 2>&1 &
    game=$!
    trap 'kill "$game" 2>/dev/null || true' EXIT
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Swell$' | head -n 1)
    if [[ -z "$window" ]]; then
        echo "FAIL: no window named Swell appeared" >&2
        cat "$work/stdout.txt" >&2
        exit 1
    fi
    local waited=0
    until grep -qs 'scene "level-[0-9]*" loaded' "$work/log.txt"; do
        if ((waited >= 300)) || ! kill -0 "$game" 2>/dev/null; then
            echo "FAIL: the start screen's stage did not load within 30 s" >&2
            cat "$work/stdout.txt" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}
