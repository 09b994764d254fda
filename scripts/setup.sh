#!/usr/bin/env bash
# Installs what is missing, builds the DLL into dist/ (the DLL stripped, with
# its debug information beside it, the import library, the header, the CMake
# package config and the toolchain file for hosts), then builds the demo host
# against dist/, as a host author would, and runs it under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/environment.sh"
build=$here/build-dist
dist=$here/dist
jobs=$(nproc)

"$here/scripts/install-deps.sh"

cmake -S "$here" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake" \
  -DZEMBO_DEPS_DIR="$zembo_deps_dir" \
  -DCMAKE_BUILD_TYPE=Release -DZEMBO_BUILD_TESTS=OFF -DZEMBO_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$dist" >/dev/null
cmake --build "$build" -j"$jobs"
cmake --install "$build" >/dev/null
echo "dist/ holds:"
(cd "$dist" && find . -type f -printf "  %P (%s bytes)\n" | sort)

demo_build=$here/build-demo
cmake -S "$here/examples/demo_host" -B "$demo_build" \
  -DCMAKE_TOOLCHAIN_FILE="$dist/lib/cmake/ZemboUtilityLib/toolchain-mingw32.cmake" \
  -DCMAKE_PREFIX_PATH="$dist" >/dev/null
cmake --build "$demo_build" -j"$jobs"

export WINEPREFIX=$demo_build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
if [ ! -d "$WINEPREFIX" ]; then
  wineboot -i >/dev/null 2>&1
fi
echo "demo host under Wine:"
wine "$demo_build/demo_host.exe"
