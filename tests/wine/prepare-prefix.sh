#!/usr/bin/env bash
# Creates the tests' Wine prefix once and keeps a wineserver alive for the run.
set -eu
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
export LC_ALL=C.UTF-8
mkdir -p "$prefix"
# A lingering server (60 s after its last client) spares every test the start-up.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
if [ ! -f "$prefix/.zembo-ready" ]; then
  wineboot -i </dev/null >"$prefix/../wineboot.log" 2>&1
  # A crashing test must fail, not wait on a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >>"$prefix/../wineboot.log" 2>&1
  touch "$prefix/.zembo-ready"
fi
# Start Wine's background processes here, detached from any test's output,
# so that no test's pipe stays open while they linger.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
echo "wine prefix ready: $prefix"
