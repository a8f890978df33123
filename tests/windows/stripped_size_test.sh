#!/usr/bin/env bash
# The program as it is installed (stripped of its symbols) stays at 1.5 MB or less: the C++
# library code it never calls (locale, streams, file-system paths, the demangler) stays out.
set -euo pipefail
strip=$1
exe=$2
limit=1500000
copy=$(mktemp)
trap 'rm -f "$copy"' EXIT
"$strip" -o "$copy" "$exe"
size=$(stat -c %s "$copy")
echo "stripped: $size bytes (limit $limit)"
if [ "$size" -le "$limit" ]; then echo "1 passed, 0 failed"; exit 0; fi
echo "0 passed, 1 failed"
exit 1
