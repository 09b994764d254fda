# Sourced by the set-up scripts: the machine's apt entries as apt itself reads
# them (one-line sources.list files and deb822 .sources files alike), and new
# entries written after an existing one.

# apt_entry TYPE SUITE COMPONENT
#   Prints "FILE INDEX URI" of the first enabled entry of TYPE (deb or
#   deb-src) for SUITE and COMPONENT: INDEX is the line of a one-line file or
#   the stanza of a .sources file. Prints nothing when there is none.
apt_entry() {
  apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(COMPONENT) $(SOURCESENTRY) $(REPO_URI)' \
      2>/dev/null |
    awk -v type="$1" -v suite="$2" -v component="$3" '
      $1 == type && $2 == suite && $3 == component {
        index_ = $4; sub(/^.*:/, "", index_)
        file = $4; sub(/:[0-9]+$/, "", file)
        print file, index_, $5
        exit
      }'
}

# apt_stanza FILE INDEX: stanza INDEX of a deb822 file, comment lines left out.
apt_stanza() {
  awk -v want="$2" '
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { inside = 0; next }
    { if (!inside) { n++; inside = 1 } if (n == want) print }' "$1"
}

# apt_keyring FILE INDEX: the keyring file that the entry is signed by, if it
# names one (an inline key or none prints nothing).
apt_keyring() {
  local key
  case $1 in
    *.sources)
      key=$(apt_stanza "$1" "$2" | awk 'tolower($1) == "signed-by:" && NF == 2 { print $2 }') ;;
    *)
      key=$(sed -n "$2p" "$1" | sed -n 's/.*\[[^]]*signed-by=\([^] ,]*\).*/\1/p') ;;
  esac
  case $key in /*) echo "$key" ;; esac
}

# apt_entry_like FILE INDEX TYPE SUITE COMPONENT
#   Prints an entry of TYPE for SUITE and COMPONENT with the same URIs,
#   keyring and other options as the given one, in the same form (the name
#   of the file it belongs in ends in .sources for a deb822 stanza, .list
#   otherwise). Architectures are left out: they mean nothing to deb-src.
apt_entry_like() {
  case $1 in
    *.sources)
      apt_stanza "$1" "$2" | awk -v type="$3" -v suite="$4" -v component="$5" '
        BEGIN { print "Types: " type }
        /^[^ \t]/ {
          name = tolower($1)
          drop = (name == "types:" || name == "suites:" || name == "components:" ||
                  name == "architectures:")
        }
        !drop { print }
        END { print "Suites: " suite; print "Components: " component }' ;;
    *)
      sed -n "$2p" "$1" | awk -v type="$3" -v suite="$4" -v component="$5" '
        {
          line = type; i = 2
          if ($2 ~ /^\[/) {
            options = ""
            for (; i <= NF; i++) {
              o = $i; last = (o ~ /\]$/)
              gsub(/[][]/, "", o)
              if (o != "" && o !~ /^arch/) options = options " " o
              if (last) { i++; break }
            }
            if (options != "") line = line " [" substr(options, 2) "]"
          }
          print line, $i, suite, component
        }' ;;
  esac
}

# apt_entry_file_suffix FILE: the file name ending that an entry like one in
# FILE needs.
apt_entry_file_suffix() {
  case $1 in *.sources) echo .sources ;; *) echo .list ;; esac
}
