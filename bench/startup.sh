#!/usr/bin/env bash
# Start-up time to the page's first paint and the UI process's resident memory, median of N runs
# (default 5), on a virtual display of its own with a fresh profile per run.
#   bench/startup.sh [runs] [path/to/mirzu]
# The first paint is seen by sampling the window's title bar until the page's ink appears; one
# sample takes some 20-40 ms, which bounds the resolution of the time measured.
set -euo pipefail
runs=${1:-5}
app=$(realpath "${2:-$(dirname "$0")/../build/mirzu}")
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

now_ms() { date +%s%3N; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

times=()
rss=()
for run in $(seq "$runs"); do
  home="$work/home-$run"
  mkdir -p "$home"
  start=$(now_ms)
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$app" 2>/dev/null &
  pid=$!
  window=""
  painted=""
  for _ in $(seq 2000); do
    [ -z "$window" ] && window=$(xdotool search --onlyvisible --name '^Mirzu$' 2>/dev/null | head -1 || true)
    if [ -n "$window" ]; then
      darkest=$(import -window "$window" -crop 120x20+10+8 +repage -colorspace Gray \
        -format '%[fx:int(255*minima)]' info: 2>/dev/null || echo 255)
      if [ "${darkest:-255}" -lt 120 ]; then painted=$(now_ms); break; fi
    fi
  done
  [ -n "$painted" ] || { echo "run $run: no paint" >&2; exit 1; }
  sleep 1  # let the page settle before reading the memory
  resident=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  times+=($((painted - start)))
  rss+=($((resident / 1024)))
  echo "run $run: first paint after ${times[-1]} ms, UI process resident ${rss[-1]} MiB"
done
echo "median of $runs: first paint $(printf '%s\n' "${times[@]}" | median) ms," \
  "UI process resident $(printf '%s\n' "${rss[@]}" | median) MiB"
