# Shared helpers of the end-to-end tests: each test has its own X display (Xvfb + openbox), its own
# HOME and XDG folders, and drives build/mirzu from outside with xdotool, xprop and xwininfo.
# shellcheck shell=bash
set -euo pipefail

MIRZU=${MIRZU:?the path of the mirzu executable}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/mirzu-e2e.XXXXXX")
XVFB_PID=""
WM_PID=""
APP_PID=""
PAPER="#DCD6C6"

cleanup() {
  for pid in "$APP_PID" "$WM_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/app.err" ] && sed 's/^/  app stderr: /' "$WORK/app.err" >&2
  exit 1
}
pass() { echo "ok: $*"; }

# Starts an X server on a display number of its own choosing, then a window manager on it.
start_display() {
  : >"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.err" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.05
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$WORK/display")"
  if [ "${1:-wm}" = wm ]; then
    openbox >/dev/null 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      sleep 0.05
    done
    fail "openbox did not start"
  fi
}

# Starts the app with the test's own profile folders.
start_app() {
  mkdir -p "$WORK/home"
  HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CACHE_HOME="$WORK/home/cache" \
    XDG_CONFIG_HOME="$WORK/home/config" "$MIRZU" >"$WORK/app.out" 2>"$WORK/app.err" &
  APP_PID=$!
}

# Waits for the app's visible window; sets WID.
wait_window() {
  WID=""
  for _ in $(seq 200); do
    WID=$(xdotool search --onlyvisible --name '^Mirzu$' 2>/dev/null | head -1 || true)
    [ -n "$WID" ] && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the app ended before showing its window"
    sleep 0.05
  done
  fail "no window titled Mirzu appeared"
}

# The darkest grey level (0..255) in a region of the window.
darkest_in() { # x y w h
  import -window "$WID" -crop "$3x$4+$1+$2" +repage -colorspace Gray -format '%[fx:int(255*minima)]' info: 2>/dev/null
}

# Waits until the page has painted its title bar: the app name's ink appears on the bar.
wait_page() {
  for _ in $(seq 300); do
    local darkest
    darkest=$(darkest_in 10 8 120 20 || echo 255)
    [ "${darkest:-255}" -lt 120 ] && return 0
    sleep 0.05
  done
  fail "the page did not paint its title bar"
}

# X Y W H of the window on the screen, as "x y w h".
geometry() {
  xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# The colour of one pixel of the window, "#RRGGBB".
pixel() { # x y
  import -window "$WID" -crop "1x1+$1+$2" +repage -depth 8 -format '#%[hex:p{0,0}]' info: 2>/dev/null | cut -c1-7
}

# Waits for the app to end (at most $1 seconds); sets STATUS to its exit status, or "timeout".
# Not for a command substitution: only this shell can collect its child's status.
wait_exit() {
  local limit=${1:-10}
  for _ in $(seq $((limit * 20))); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    STATUS=timeout
    return 0
  fi
  STATUS=0
  wait "$APP_PID" || STATUS=$?
  APP_PID=""
}

# A press at window coordinates, with a move while the button is held.
press_and_move() { # button x y dx dy
  local x y w h
  read -r x y w h < <(geometry)
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.2 mousedown "$1" sleep 0.3
  for step in 1 2 3 4 5; do
    xdotool mousemove $((x + $2 + $4 * step / 5)) $((y + $3 + $5 * step / 5)) sleep 0.05
  done
  xdotool sleep 0.2 mouseup "$1" sleep 0.5
}

click_at() { # x y (window coordinates)
  local x y w h
  read -r x y w h < <(geometry)
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.2 click 1 sleep 0.6
}

net_wm_state() { xprop -id "$WID" _NET_WM_STATE 2>/dev/null || true; }
