# Sourced by the set-up scripts, which may start with an empty environment
# (`env -i`, a fresh container or chroot): the programs they run still need
# PATH and HOME. A shell has a PATH of its own then but does not export it.
[ -n "$(printenv PATH)" ] || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
[ -n "$(printenv HOME)" ] || export HOME="$(getent passwd "$(id -u)" | cut -d: -f6)"

# Where install-deps.sh unpacks Debian's zlib source package (for minizip) and
# the build looks for it: ZEMBO_DEPS_DIR when set and not empty (an absolute
# path), else .deps/ in the repository ($here). CMake takes the same default.
zembo_deps_dir=${ZEMBO_DEPS_DIR:-$here/.deps}
