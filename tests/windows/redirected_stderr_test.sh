#!/usr/bin/env bash
# mirzu.exe started from the shell as `wine mirzu.exe 2>file`, where no web view runtime is
# installed: although it is a program of the graphical subsystem, its start-up report reaches the
# redirected standard error, and Unix sees the fail-fast end (0xC0000409) as status 9.
# Run by run-under-wine --script, with the two programs' paths as arguments.
set -euo pipefail
mirzu=$1
press_ok=$2
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

"$WINE" "$mirzu" 2>"$errors" &
mirzu_pid=$!
# Waits for the "Error" dialog of mirzu.exe and presses its OK button.
"$WINE" "$press_ok"
status=0
wait "$mirzu_pid" || status=$?

expected=$'Failed to setup app: the Microsoft Edge WebView2 Runtime was not found\r'
failures=0
if [ "$status" -ne 9 ]; then
  echo "exit status $status, expected 9 (fail-fast)" >&2
  failures=1
fi
if [ "$(cat "$errors")" != "$expected" ]; then
  echo "standard error was:" >&2
  cat -A "$errors" >&2
  failures=1
fi
[ "$failures" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failures"
