#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# under Wine (in a prefix inside the build tree) and Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/environment.sh"
build=${ZEMBO_TEST_BUILD_DIR:-$here/build-test}
jobs=$(nproc)
# Wine derives the ANSI code page from the locale; the tests expect 1252.
export LC_ALL=C.UTF-8

"$here/scripts/install-deps.sh"

cmake -S "$here" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake" \
  -DZEMBO_DEPS_DIR="$zembo_deps_dir" \
  -DZEMBO_BUILD_TESTS=ON -DZEMBO_BUILD_BENCH=ON \
  -DZEMBO_PROBE_URL="http://127.0.0.1:47913/" >/dev/null
cmake --build "$build" -j"$jobs"

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j"$(( jobs > 8 ? 8 : jobs ))" --timeout 600 "$@"
