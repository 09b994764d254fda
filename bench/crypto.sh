#!/usr/bin/env bash
# Runs bench_crypto.exe ($1) under Wine and sets each export's figure beside
# its core routine and beside OpenSSL's on this machine, measured in the same
# run right after it: once with AES-NI and SSSE3 masked (OpenSSL's table
# implementation, the like-for-like peer for AES) and once unmasked.
# MB/s are 10^6 bytes per second; OpenSSL runs on 16384-byte buffers.
# Goals: MD5 >= 0.9x OpenSSL's (unmasked), AES >= 1.0x OpenSSL's table code.
set -euo pipefail
exe=$1
seconds=${ZEMBO_BENCH_SECONDS:-1}
# Bits 57 (AES-NI) and 41 (SSSE3, which the vector-permutation code needs).
table_cap="~0x200020000000000"

ours=$(wine "$exe" | tr -d '\r')

openssl_rate() {   # <cap or empty> <algorithm> [-decrypt]
  local cap=$1; shift
  local line
  if [ -n "$cap" ]; then
    line=$(OPENSSL_ia32cap=$cap openssl speed -mr -seconds "$seconds" -bytes 16384 "${@:2}" -evp "$1" 2>/dev/null | grep '^+F:')
  else
    line=$(openssl speed -mr -seconds "$seconds" -bytes 16384 "${@:2}" -evp "$1" 2>/dev/null | grep '^+F:')
  fi
  awk -F: '{ printf "%.1f", $NF / 1e6 }' <<<"$line"
}

if ! command -v openssl >/dev/null; then
  echo "$ours"
  exit 0
fi

printf '%-22s %9s %9s %8s %14s %7s %13s %7s %s\n' operation export core "vs core" "openssl table" ratio \
  "openssl full" ratio goal
while read -r name rate core; do
  [ -n "$name" ] || continue
  case $name in
    md5) alg=md5; extra=() ;;
    aes-*) alg=${name%-*}
           if [ "${name##*-}" = decrypt ]; then extra=(-decrypt); else extra=(); fi ;;
    *) continue ;;
  esac
  table=$(openssl_rate "$table_cap" "$alg" "${extra[@]}")
  full=$(openssl_rate "" "$alg" "${extra[@]}")
  awk -v n="$name" -v o="$rate" -v c="$core" -v t="$table" -v f="$full" 'BEGIN {
    r1 = o / t; r2 = o / f
    if (n == "md5") { g = "0.9x full"; met = r2 >= 0.9 } else { g = "1.0x table"; met = r1 >= 1.0 }
    printf "%-22s %9.1f %9.1f %7.2fx %14.1f %6.2fx %13.1f %6.2fx %s %s\n", n, o, c, o / c, t, r1, f, r2,
           g, (met ? "met" : "MISSED")
  }'
done <<<"$ours"
