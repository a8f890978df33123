#!/usr/bin/env bash
# The main window as the system sees it: size, place, frame, limits, title, paper colour.
source "$(dirname "$0")/lib.sh"

start_display
start_app
wait_window
wait_page

read -r x y w h < <(geometry)
[ "$w" = 1100 ] && [ "$h" = 700 ] || fail "window is ${w}x${h}, not 1100x700"
pass "1100 x 700"
[ "$x" = $(((1920 - 1100) / 2)) ] && [ "$y" = $(((1080 - 700) / 2)) ] || fail "window at $x,$y is not centred"
pass "centred"

# No frame from the window manager: the client window is the whole top-level.
frame=$(xprop -id "$WID" _NET_FRAME_EXTENTS 2>/dev/null || true)
case "$frame" in *"= 0, 0, 0, 0"* | *"not found"*) ;; *) fail "window manager frame: $frame" ;; esac
motif=$(xprop -id "$WID" _MOTIF_WM_HINTS)
# flags has MWM_HINTS_DECORATIONS (2) and the decorations field is 0.
echo "$motif" | grep -Eq '= 0x2, 0x0, 0x0' || fail "decorations requested: $motif"
pass "undecorated ($motif)"

xprop -id "$WID" WM_NORMAL_HINTS | grep -q 'minimum size: 760 by 480' || fail "no 760 x 480 minimum"
pass "minimum size 760 x 480"
xprop -id "$WID" WM_NAME | grep -q '= "Mirzu"$' || fail "title: $(xprop -id "$WID" WM_NAME)"
pass "title Mirzu"
xprop -id "$WID" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32 x 32 window icon"
pass "32 x 32 window icon"

# The paper colour: the margin beside the desk shows the page background, on every other row
# (the page's scan lines darken the rest).
paper_rows=0
for row in $(seq 300 1 315); do
  [ "$(pixel $((w - 4)) "$row")" = "$PAPER" ] && paper_rows=$((paper_rows + 1))
done
[ "$paper_rows" -ge 6 ] || fail "paper colour on only $paper_rows of 16 rows of the margin"
pass "paper colour"

# The zoom shortcuts are off: Ctrl with plus, minus and the wheel leave the page as it is (the web
# view binds none of them today; the shell swallows them so that none ever does).
read -r x y w h < <(geometry)
xdotool mousemove $((x + w - 4)) $((y + h / 2)) sleep 0.5
# Start from a settled page (fonts that load late repaint it): two equal shots in a row.
import -window "$WID" "$WORK/before.png"
for _ in $(seq 20); do
  sleep 0.25
  import -window "$WID" "$WORK/again.png"
  [ "$(compare -metric AE "$WORK/before.png" "$WORK/again.png" null: 2>&1 || true)" = 0 ] && break
  mv "$WORK/again.png" "$WORK/before.png"
done
xdotool key --clearmodifiers ctrl+plus ctrl+plus ctrl+equal sleep 0.2
xdotool keydown ctrl click 4 click 4 click 4 keyup ctrl sleep 0.8
import -window "$WID" "$WORK/after.png"
changed=$(compare -metric AE "$WORK/before.png" "$WORK/after.png" null: 2>&1 || true)
[ "$changed" = 0 ] || fail "the zoom shortcuts changed $changed pixels"
xdotool key --clearmodifiers ctrl+minus ctrl+0 sleep 0.5
import -window "$WID" "$WORK/after.png"
changed=$(compare -metric AE "$WORK/before.png" "$WORK/after.png" null: 2>&1 || true)
[ "$changed" = 0 ] || fail "ctrl+minus / ctrl+0 changed $changed pixels"
pass "zoom shortcuts are off"

# The window cannot be made smaller than its minimum.
xdotool windowsize "$WID" 300 200
sleep 0.5
read -r x y w h < <(geometry)
[ "$w" -ge 760 ] && [ "$h" -ge 480 ] || fail "shrunk to ${w}x${h}"
pass "kept at least 760 x 480 (${w}x${h})"
