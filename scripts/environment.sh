# Sourced by the set-up scripts, which may start with an empty environment
# (`env -i`, a fresh container or chroot): the programs they run still need
# PATH and HOME. A shell has a PATH of its own then but does not export it.
[ -n "$(printenv PATH)" ] || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
[ -n "$(printenv HOME)" ] || export HOME="$(getent passwd "$(id -u)" | cut -d: -f6)"
