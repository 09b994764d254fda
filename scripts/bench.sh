#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine (optionally only the one
# named $1, or those whose name contains it). Each prints its own figures.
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
# A name given as it is written or with "-" for "_"; a bench of exactly that
# name runs alone (so "http" leaves out "http_sustained"), else every bench
# whose name contains it.
want=${1:-}
want=${want//-/_}
exact=
[ -n "$want" ] && [ -e "$build/bin/bench_$want.exe" ] && exact=bench_$want
for exe in "$build"/bin/bench_*.exe; do
  [ -e "$exe" ] || continue
  name=$(basename "$exe" .exe)
  if [ -n "$exact" ] && [ "$name" != "$exact" ]; then continue; fi
  if [ -n "$want" ] && [[ "$name" != *"$want"* ]]; then continue; fi
  echo "== $name"
  if [ -x "$here/bench/${name#bench_}.sh" ]; then
    "$here/bench/${name#bench_}.sh" "$exe"
  else
    wine "$exe"
  fi
done
