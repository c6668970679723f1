#!/usr/bin/env bash
# Runs pixwerk_sdl in a private Xvfb server and checks what reaches the screen.
#   window_test.sh HOST_EXE SURFACE_PROBE_SO DEPTH [SCREENSHOT_PNG]
# DEPTH 24 or 16: the window must show the clear colour and the two windows at their
# known places, the host must render into the expected SDL format (RGB888 at 24, RGB565
# at 16, recorded by the preloaded probe), and SIGTERM must end it with status 0.
# DEPTH 8: SDL has no window surface for that screen; the host must print its one
# failure line and end with status 255 (-1).
set -euo pipefail

host="$(realpath "$1")"
probe="$(realpath "$2")"
depth="$3"
screenshot_out="${4:-}"

title="Dear ImGui SDL2+Pixwerk Example"
screen_w=1400
screen_h=800

work="$(mktemp -d "${TMPDIR:-/tmp}/pixwerk_sdl_test.XXXXXX")"
xvfb_pid=""
host_pid=""
cleanup() {
    [[ -n "$host_pid" ]] && kill -KILL "$host_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL (depth $depth): $*" >&2
    for f in stdout stderr xvfb.log surfaces.log; do
        [[ -s "$work/$f" ]] && { echo "--- $f:" >&2; tail -n 20 "$work/$f" >&2; }
    done
    exit 1
}

# Xvfb picks a free display itself and reports its number once it accepts clients. Two servers
# starting at the same moment can still pick the same number, and the loser exits ("server
# already running"), so a server that dies before reporting is started again.
start_xvfb() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x${depth}" -nolisten tcp -dpi 96 \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
for attempt in 1 2 3 4 5; do
    start_xvfb && break
    kill -0 "$xvfb_pid" 2>/dev/null && fail "Xvfb reported no display within 10 s"
    [[ $attempt -eq 5 ]] && fail "Xvfb did not start"
    sleep "0.$((RANDOM % 9 + 1))"
done
export DISPLAY=":$(tr -d '[:space:]' < "$work/display")"

export SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY
# At depth 16 SDL only hands out a 16-bit window surface without its framebuffer acceleration.
[[ "$depth" == 16 ]] && export SDL_FRAMEBUFFER_ACCELERATION=0
# For a sanitized host: the probe is not built with the sanitizers, so let it sit beside their
# runtime; system libraries' own leaks are suppressed. At depth 24 SDL presents through a GL
# renderer whose driver it loads and unloads again, leaving leak reports without symbols that no
# suppression can name, so leak checking is off there (depths 16 and 8 keep it).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(realpath "$0")")/lsan_suppressions.txt"
[[ "$depth" == 24 ]] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"

# Dear ImGui writes imgui.ini into the working directory; a fresh one keeps the default layout.
cd "$work"
PIXWERK_TEST_SURFACE_LOG="$work/surfaces.log" LD_PRELOAD="$probe" "$host" >"$work/stdout" 2>"$work/stderr" &
host_pid=$!

# Waits up to $2 seconds for the host to end; sets $host_status.
wait_host_exit() {
    local limit=$(( $1 * 10 ))
    for _ in $(seq "$limit"); do
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$host_pid" 2>/dev/null && fail "host still running after $1 s"
    host_status=0
    wait "$host_pid" || host_status=$?
    host_pid=""
}

if [[ "$depth" == 8 ]]; then
    wait_host_exit 20
    [[ "$host_status" == 255 ]] || fail "exit status $host_status, expected 255"
    expected="Error getting window surface: Unknown window pixel format"
    [[ "$(cat "$work/stdout")" == "$expected" ]] || fail "stdout is not the one failure line '$expected'"
    [[ "$(wc -l < "$work/stdout")" == 1 ]] || fail "stdout holds more than one line"
    echo "depth 8: failure line and status 255"
    exit 0
fi

# Places in window coordinates with the colour expected there and a tolerance per channel.
# Opaque colours are exact at depth 24; the window backgrounds are 94% opaque (15, 15, 15)
# blended over the clear colour, which leaves room for rounding. At depth 16 each channel
# may be two steps of its 5 or 6 bits off: the screen keeps 5/6/5 bits and ImageMagick's
# reading of a 16-bit dump widens them by its own rule (5-bit 14 comes back as 121).
# The close cross is a pair of one-pixel diagonal lines: drawn as geometry they have partly
# covered pixels along their edges, where lines textured at the nearest texel would not.
checks=(
    # x    y    r    g    b  tol  what
    "20   20   114  140  153  0  clear colour, top left"
    "640  400  114  140  153  0  clear colour, between the windows"
    "1270 710  114  140  153  0  clear colour, bottom right"
    "300  70   41   74   122  0  title bar of the focused 'Hello, world!'"
    "380  120  21   22   23   2  background of 'Hello, world!'"
    "1000 30   10   10   10   0  title bar of the unfocused demo window"
    "1000 400  21   22   23   2  background of the demo window"
    "1185 26   255  255  255  0  stroke of the demo window's close cross"
    "1184 26   82   82   82   0  anti-aliased edge of that stroke"
)

# Returns 0 when every check holds in the screenshot $1 of the window at $2,$3; prints the misses.
check_screenshot() {
    local shot="$1" wx="$2" wy="$3" format="" row
    for row in "${checks[@]}"; do
        read -r x y _ <<< "$row"
        format+="%[fx:int(255*p{$((wx + x)),$((wy + y))}.r+0.5)],%[fx:int(255*p{$((wx + x)),$((wy + y))}.g+0.5)],%[fx:int(255*p{$((wx + x)),$((wy + y))}.b+0.5)] "
    done
    local seen
    seen=($(convert "$shot" -format "$format" info: 2>/dev/null)) || return 1
    local ok=0 i=0
    for row in "${checks[@]}"; do
        read -r x y r g b tol what <<< "$row"
        local t5=$tol t6=$tol
        if [[ "$depth" == 16 ]]; then t5=$(( tol + 16 )); t6=$(( tol + 8 )); fi
        IFS=, read -r sr sg sb <<< "${seen[$i]:-,,}"
        if [[ -z "$sr" ]] || (( sr < r - t5 || sr > r + t5 || sg < g - t6 || sg > g + t6 || sb < b - t5 || sb > b + t5 )); then
            echo "  ($x, $y) $what: saw ($sr, $sg, $sb), expected ($r, $g, $b) +-$t5/$t6/$t5"
            ok=1
        fi
        i=$((i + 1))
    done
    return $ok
}

# Wait for the window, then for its contents: the first frames of a fresh layout are still
# auto-sizing, so poll screenshots until everything is in place.
geometry=""
misses="window never appeared"
# The geometry is read again on every poll: a loaded machine may show the window before it has
# its final place and size.
for _ in $(seq 200); do
    kill -0 "$host_pid" 2>/dev/null || { wait_host_exit 1; fail "host ended early with status $host_status"; }
    info="$(xwininfo -name "$title" 2>/dev/null)" || { sleep 0.25; continue; }
    wx="$(sed -n 's/^ *Absolute upper-left X: *//p' <<< "$info")"
    wy="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<< "$info")"
    ww="$(sed -n 's/^ *Width: *//p' <<< "$info")"
    wh="$(sed -n 's/^ *Height: *//p' <<< "$info")"
    geometry="${ww}x${wh}+${wx}+${wy}"
    if [[ "$ww" != 1280 || "$wh" != 720 ]]; then
        misses="window is ${ww}x${wh}, expected 1280x720"
        sleep 0.25
        continue
    fi
    xwd -root -silent > "$work/shot.xwd" 2>/dev/null || { sleep 0.25; continue; }
    if misses="$(check_screenshot "$work/shot.xwd" "$wx" "$wy")"; then
        misses=""
        break
    fi
    sleep 0.25
done
[[ -z "$misses" ]] || fail "screen never showed the expected contents:"$'\n'"$misses"

# Let it run for a while: the frames that follow must keep the picture (and the timings fill in).
sleep 2
kill -0 "$host_pid" 2>/dev/null || { wait_host_exit 1; fail "host ended while running, status $host_status"; }
xwd -root -silent > "$work/shot.xwd" || fail "no screenshot"
misses="$(check_screenshot "$work/shot.xwd" "$wx" "$wy")" || fail "contents changed while running:"$'\n'"$misses"

if [[ -n "$screenshot_out" ]]; then
    convert "$work/shot.xwd" -crop "$geometry" +repage "$screenshot_out"
fi

# The framebuffer the host built has the window surface's format and the window's size.
case "$depth" in
    24) expected_surface="SDL_PIXELFORMAT_RGB888 1280 720 32 5120" ;;
    16) expected_surface="SDL_PIXELFORMAT_RGB565 1280 720 16 2560" ;;
esac
[[ -s "$work/surfaces.log" ]] || fail "the probe recorded no framebuffer surface (was it preloaded?)"
[[ "$(tail -n 1 "$work/surfaces.log")" == "$expected_surface" ]] \
    || fail "framebuffer surface is '$(tail -n 1 "$work/surfaces.log")', expected '$expected_surface'"

# SDL turns SIGTERM into a quit event: the host must end in order, silently.
kill -TERM "$host_pid"
wait_host_exit 10
[[ "$host_status" == 0 ]] || fail "exit status $host_status after SIGTERM, expected 0"
[[ ! -s "$work/stdout" ]] || fail "the host printed something after an orderly run"
echo "depth $depth: contents in place, framebuffer $expected_surface, orderly end"
