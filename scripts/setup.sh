#!/usr/bin/env bash
# Installs what is missing, builds the DLL into dist/ (DLL, import library,
# header, CMake package config), then builds the demo host against dist/ and
# runs it under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-dist
dist=$here/dist
jobs=$(nproc)

"$here/scripts/install-deps.sh"

cmake -S "$here" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZEMBO_BUILD_TESTS=OFF -DZEMBO_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$dist" >/dev/null
cmake --build "$build" -j"$jobs"
cmake --install "$build" >/dev/null
echo "dist/ holds:"
(cd "$dist" && find . -type f | sort | sed 's/^/  /')

demo_build=$here/build-demo
cmake -S "$here/examples/demo_host" -B "$demo_build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake" \
  -DCMAKE_PREFIX_PATH="$dist" >/dev/null
cmake --build "$demo_build" -j"$jobs"
cp "$dist/bin/ZemboUtilityLib.dll" "$demo_build/"

export WINEPREFIX=$demo_build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
if [ ! -d "$WINEPREFIX" ]; then
  wineboot -i >/dev/null 2>&1
fi
echo "demo host under Wine:"
wine "$demo_build/demo_host.exe"
