#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine (optionally only those whose
# name contains $1). Each prints its own figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/environment.sh"
build=${ZEMBO_BENCH_BUILD_DIR:-$here/build-bench}
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZEMBO_BUILD_TESTS=ON -DZEMBO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
"$here/tests/wine/prepare-prefix.sh" "$WINEPREFIX" >/dev/null
for exe in "$build"/bin/bench_*.exe; do
  [ -e "$exe" ] || continue
  name=$(basename "$exe" .exe)
  if [ -n "${1:-}" ] && [[ "$name" != *"$1"* ]]; then continue; fi
  echo "== $name"
  if [ -x "$here/bench/${name#bench_}.sh" ]; then
    "$here/bench/${name#bench_}.sh" "$exe"
  else
    wine "$exe"
  fi
done
