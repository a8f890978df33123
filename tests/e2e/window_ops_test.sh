#!/usr/bin/env bash
# The title bar's buttons and drag region, the resize frame, and what must not act.
source "$(dirname "$0")/lib.sh"

start_display
start_app
wait_window
wait_page

bar_y=18
read -r x0 y0 w h < <(geometry)

moved_by() { # expected dx dy after a gesture
  read -r x y _ _ < <(geometry)
  [ $((x - x0)) = "$1" ] && [ $((y - y0)) = "$2" ]
}

# Press and move on the title bar's spacer, then on the app name: the window follows.
press_and_move 1 500 $bar_y 120 80
moved_by 120 80 || fail "title bar drag: now at $(geometry), was $x0 $y0"
pass "press-and-move on the title bar moves the window"
read -r x0 y0 w h < <(geometry)
press_and_move 1 40 $bar_y -60 -40
moved_by -60 -40 || fail "app-name drag: now at $(geometry), was $x0 $y0"
pass "press-and-move on the app name moves the window"

# What must not move it: the status bar, a button, the secondary button.
read -r x0 y0 w h < <(geometry)
press_and_move 1 500 $((h - 14)) 100 60
moved_by 0 0 || fail "status bar moved the window"
pass "status bar does not move"
press_and_move 1 $((w - 100)) $bar_y 100 60
moved_by 0 0 || fail "a press on a button moved the window"
net_wm_state | grep -q HIDDEN && fail "a press moved off the button still minimized"
pass "a button does not move"
press_and_move 3 500 $bar_y 100 60
xdotool key Escape sleep 0.3
moved_by 0 0 || fail "secondary button moved the window"
net_wm_state | grep -q MAXIMIZED && fail "secondary button maximized"
pass "the secondary button does nothing"

# A double press on the title bar neither maximizes nor restores.
read -r x0 y0 w h < <(geometry)
xdotool mousemove $((x0 + 500)) $((y0 + bar_y)) sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.8
net_wm_state | grep -q MAXIMIZED && fail "double press maximized"
moved_by 0 0 || fail "double press moved the window"
pass "double press leaves a normal window normal"

# Maximize toggles.
click_at $((w - 60)) $bar_y
net_wm_state | grep -q MAXIMIZED_HORZ || fail "maximize button: $(net_wm_state)"
read -r mx my mw mh < <(geometry)
[ "$mw" = 1920 ] && [ "$mh" = 1080 ] || fail "maximized to ${mw}x${mh}"
pass "maximize fills the screen"
xdotool mousemove 500 $bar_y sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.8
net_wm_state | grep -q MAXIMIZED_HORZ || fail "double press restored a maximized window"
pass "double press leaves a maximized window maximized"
click_at $((1920 - 60)) $bar_y
net_wm_state | grep -q MAXIMIZED && fail "second maximize did not restore"
read -r x y rw rh < <(geometry)
[ "$rw" = "$w" ] && [ "$rh" = "$h" ] || fail "restored to ${rw}x${rh}, not ${w}x${h}"
pass "maximize again restores ${rw}x${rh}"

# The resize frame: a press within it resizes; a press further in does not.
read -r x0 y0 w h < <(geometry)
press_and_move 1 $((w - 3)) $((h / 2)) 100 0
read -r x y nw nh < <(geometry)
[ "$nw" = $((w + 100)) ] && [ "$nh" = "$h" ] || fail "right edge: ${w}x${h} became ${nw}x${nh}"
pass "the right edge resizes (${w} -> ${nw})"
read -r x0 y0 w h < <(geometry)
press_and_move 1 $((w - 2)) $((h - 2)) -150 -100
read -r x y nw nh < <(geometry)
[ "$nw" = $((w - 150)) ] && [ "$nh" = $((h - 100)) ] || fail "corner: ${w}x${h} became ${nw}x${nh}"
pass "the bottom-right corner resizes (${w}x${h} -> ${nw}x${nh})"
read -r x0 y0 w h < <(geometry)
press_and_move 1 3 $((h / 2)) 60 0
read -r x y nw nh < <(geometry)
[ "$nw" = $((w - 60)) ] && [ "$x" = $((x0 + 60)) ] || fail "left edge: $w at $x0 became $nw at $x"
pass "the left edge resizes from the left"

# Minimize.
click_at $((nw - 100)) $bar_y
for _ in $(seq 40); do
  net_wm_state | grep -q _NET_WM_STATE_HIDDEN && break
  sleep 0.05
done
net_wm_state | grep -q _NET_WM_STATE_HIDDEN || fail "minimize: $(net_wm_state)"
xprop -id "$WID" WM_STATE | grep -q 'window state: Iconic' || fail "minimize: not iconic"
pass "minimize iconifies the window"

kill -TERM "$APP_PID"
wait_exit 5; [ "$STATUS" = 0 ] || fail "end"
