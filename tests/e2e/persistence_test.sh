#!/usr/bin/env bash
# The theme the page stores in local storage survives restarts, through a normal close and
# through an end notice.
source "$(dirname "$0")/lib.sh"

start_display

is_dark() { [ "$(darkest_in 300 12 400 12)" -lt 80 ] && [ "$(pixel 550 40 | cut -c2-3)" \< "80" ]; }
theme_switch() { # the switch sits at the bottom of the identity pane
  read -r x y w h < <(geometry)
  click_at 200 $((h - 84))
}

start_app
wait_window
wait_page
is_dark && fail "a fresh profile starts dark"
theme_switch
sleep 0.5
is_dark || fail "the theme switch did not turn the page dark (pixel $(pixel 550 40))"
read -r x y w h < <(geometry)
click_at $((w - 20)) 18
wait_exit 10; [ "$STATUS" = 0 ] || fail "close"
pass "switched to dark and closed"

start_app
wait_window
wait_page
is_dark || fail "dark theme lost across a restart (pixel $(pixel 550 40))"
pass "dark after restart"
theme_switch
sleep 0.5
is_dark && fail "the switch did not turn the page back to paper"
sleep 1.5
kill -TERM "$APP_PID"
wait_exit 5; [ "$STATUS" = 0 ] || fail "SIGTERM"

start_app
wait_window
wait_page
is_dark && fail "paper theme lost across an end by SIGTERM"
pass "paper after an end by SIGTERM"
