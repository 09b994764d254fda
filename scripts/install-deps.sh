#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 and unpacks the
# zlib source package (for minizip) into .deps/. Quick when all is present.
# Not root: prints the install command instead of running it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps_dir=${ZEMBO_DEPS_DIR:-$here/.deps}
zlib_version=1:1.2.13.dfsg-1

packages=(
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev
  cmake make python3 openssl ca-certificates
  wine wine32:i386 xvfb xauth
  dpkg-dev xz-utils bzip2
  unzip zip liblnk-utils
)

src_list=/etc/apt/sources.list.d/zembo-deb-src.sources

missing=()
dpkg --print-foreign-architectures | grep -qx i386 || missing+=("(i386 architecture)")
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
have_src=0
ls "$deps_dir"/zlib-*/contrib/minizip/unzip.c >/dev/null 2>&1 && have_src=1

if [ ${#missing[@]} -eq 0 ] && [ $have_src -eq 1 ]; then
  exit 0
fi

apt_cmd="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${packages[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Missing: ${missing[*]}"
    echo "Run as root:"
    echo "  $apt_cmd"
  fi
  if [ $have_src -eq 0 ]; then
    echo "And, for minizip, a deb-src entry for Debian bookworm main (as $src_list), then:"
    echo "  mkdir -p '$deps_dir' && cd '$deps_dir' && apt-get source zlib=$zlib_version"
  fi
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  cat > "$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ ${#missing[@]} -ne 0 ] || [ $need_update -eq 1 ]; then
  apt-get update -q
fi
if [ ${#missing[@]} -ne 0 ]; then
  apt-get install -y -q --no-install-recommends "${packages[@]}"
fi

if [ $have_src -eq 0 ]; then
  mkdir -p "$deps_dir"
  (cd "$deps_dir" && apt-get source -q zlib="$zlib_version")
fi
