#!/usr/bin/env bash
# The executable as Windows will load it: x86-64 (PE32+), the graphical subsystem (no console),
# Windows Vista's subsystem or later, no build time, and imports from DLLs that Windows itself ships only, since the compiler's runtime is linked in.
set -euo pipefail
objdump=$1
exe=$2
headers=$("$objdump" -p "$exe")
failures=0
grep -q '^Magic[[:space:]]*020b' <<<"$headers" || { echo "not PE32+ (x86-64)" >&2; failures=1; }
grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers" || { echo "not the GUI subsystem" >&2; failures=1; }
# Windows Vista's subsystem version or later, and no build time (reproducible builds).
major=$(sed -n 's/^MajorSubsystemVersion[[:space:]]*//p' <<<"$headers")
[ "${major:-0}" -ge 6 ] || { echo "subsystem version $major is below 6.0" >&2; failures=1; }
grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970' <<<"$headers" ||
  { echo "a build time in the header: $(grep '^Time/Date' <<<"$headers")" >&2; failures=1; }
# Known DLLs only: the system loads them from its own folder, never from beside the executable.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll "
while read -r dll; do
  if [[ "$system_dlls" != *" ${dll,,} "* ]]; then
    echo "imports $dll, which Windows does not ship" >&2
    failures=1
  fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ "$failures" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failures"
