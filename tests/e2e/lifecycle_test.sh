#!/usr/bin/env bash
# How the process ends: every close and every end notice gives exit code 0; no display is a
# start-up failure with its report; two starts are two processes.
source "$(dirname "$0")/lib.sh"

start_display

# Closed through the window manager (WM_DELETE_WINDOW).
start_app
wait_window
wait_page
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
wait_exit 10
  status=$STATUS
[ "$status" = 0 ] || fail "close through the window manager: exit $status"
pass "close through the window manager exits 0"

# The page's close button.
start_app
wait_window
wait_page
read -r x y w h < <(geometry)
click_at $((w - 20)) 18
wait_exit 10
  status=$STATUS
[ "$status" = 0 ] || fail "close button: exit $status"
pass "close button exits 0"

# The end notices: SIGTERM and SIGHUP.
for signal in TERM HUP; do
  start_app
  wait_window
  kill -"$signal" "$APP_PID"
  wait_exit 5
  status=$STATUS
  [ "$status" = 0 ] || fail "SIG$signal: exit $status"
  pass "SIG$signal exits 0"
done

# Two starts: two processes, two windows, both ending normally.
start_app
first=$APP_PID
wait_window
start_app
second=$APP_PID
for _ in $(seq 200); do
  [ "$(xdotool search --onlyvisible --name '^Mirzu$' | wc -l)" -ge 2 ] && break
  sleep 0.05
done
[ "$(xdotool search --onlyvisible --name '^Mirzu$' | wc -l)" -ge 2 ] || fail "the second start has no window"
[ "$first" != "$second" ] && kill -0 "$first" && kill -0 "$second" || fail "not two processes"
kill -TERM "$first" "$second"
APP_PID=$first
wait_exit 5; [ "$STATUS" = 0 ] || fail "first of two"
APP_PID=$second
wait_exit 5; [ "$STATUS" = 0 ] || fail "second of two"
pass "two starts are two processes with a window each"

# The display going away ends the program with 0.
start_app
wait_window
kill "$WM_PID" "$XVFB_PID"
WM_PID=""
XVFB_PID=""
wait_exit 10
  status=$STATUS
[ "$status" = 0 ] || fail "display closed: exit $status"
pass "losing the display exits 0"

# No display at all: the start-up report, then an abnormal end.
mkdir -p "$WORK/home"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" "$MIRZU" 2>"$WORK/nodisplay.err" || status=$?
[ "$status" -gt 128 ] || fail "no display: exit $status, not ended by a signal"
grep -q '^Mirzu could not start: cannot open display' "$WORK/nodisplay.err" ||
  fail "no display: report was '$(cat "$WORK/nodisplay.err")'"
status=0
env -u WAYLAND_DISPLAY DISPLAY=:0.99999 HOME="$WORK/home" "$MIRZU" 2>"$WORK/nodisplay.err" || status=$?
[ "$status" -gt 128 ] || fail "unusable display: exit $status"
grep -qx 'Mirzu could not start: cannot open display: :0.99999' "$WORK/nodisplay.err" ||
  fail "unusable display: report was '$(cat "$WORK/nodisplay.err")'"
pass "no display: '$(cat "$WORK/nodisplay.err")', signal $((status - 128))"
