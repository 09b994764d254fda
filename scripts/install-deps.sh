#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on Debian 12 and
# unpacks the zlib source package (for minizip) into ZEMBO_DEPS_DIR (.deps/ by
# default, see environment.sh). Quick when all is present. Not root: prints
# the commands instead of running them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/environment.sh"
. "$here/scripts/apt-sources.sh"
deps_dir=$zembo_deps_dir
case $deps_dir in
  /*) ;;
  *) echo "ZEMBO_DEPS_DIR must be an absolute path, not $deps_dir" >&2; exit 1 ;;
esac
zlib_version=1:1.2.13.dfsg-1

packages=(
  # cross build
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev cmake make
  # GoogleTest sources, built with the cross compiler
  googletest
  # running the tests: Wine, a virtual display, the loopback servers (with
  # their test certificates), archive and shortcut peers
  wine wine32:i386 xvfb xauth python3 openssl ca-certificates
  unzip zip liblnk-utils
  # the HTTP benchmark's server on loopback
  nginx-light
  # unpacking the zlib source package
  dpkg-dev xz-utils bzip2
)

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

# apt-get source needs a deb-src entry for bookworm main; a missing one is
# made like the machine's deb entry (same URIs and keyring).
src_entry=
src_file=
if [ $have_src -eq 0 ] && [ -z "$(apt_entry deb-src bookworm main)" ]; then
  read -r deb_file deb_index _ < <(apt_entry deb bookworm main) || {
    echo "No apt entry for Debian bookworm main on this machine: add one, then run again." >&2
    exit 1
  }
  src_entry=$(apt_entry_like "$deb_file" "$deb_index" deb-src bookworm main)
  src_file=/etc/apt/sources.list.d/zembo-deb-src$(apt_entry_file_suffix "$deb_file")
fi

apt_cmd="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${packages[*]}"
src_cmd="mkdir -p '$deps_dir' && cd '$deps_dir' && apt-get source zlib=$zlib_version"
if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Missing: ${missing[*]}"
    echo "Run as root:"
    echo "  $apt_cmd"
  fi
  if [ $have_src -eq 0 ]; then
    if [ -n "$src_entry" ]; then
      echo "For minizip, write $src_file (as root) with:"
      echo "$src_entry" | sed 's/^/    /'
      echo "  then run: apt-get update && $src_cmd"
    else
      echo "For minizip, run: $src_cmd"
    fi
  fi
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
if [ -n "$src_entry" ]; then
  echo "$src_entry" >"$src_file"
  echo "added $src_file"
fi
# apt-get source needs the source lists, which a machine may never have read.
[ $have_src -eq 1 ] || need_update=1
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
