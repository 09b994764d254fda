#!/usr/bin/env bash
# Runs bench_crypto.exe ($1) under Wine and sets each figure beside OpenSSL's
# on this machine: once with AES-NI and SSSE3 masked (OpenSSL's table
# implementation, the like-for-like reference) and once unmasked.
# MB/s are 10^6 bytes per second; OpenSSL runs on 16384-byte buffers.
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

printf '%-22s %10s %14s %7s %14s %7s %8s\n' operation "ours MB/s" "openssl table" ratio "openssl full" ratio target
while read -r name rate; do
  [ -n "$name" ] || continue
  case $name in
    md5) alg=md5; extra=(); target=0.8 ;;
    aes-*) alg=${name%-*}; target=0.7
           if [ "${name##*-}" = decrypt ]; then extra=(-decrypt); else extra=(); fi ;;
    *) continue ;;
  esac
  table=$(openssl_rate "$table_cap" "$alg" "${extra[@]}")
  full=$(openssl_rate "" "$alg" "${extra[@]}")
  awk -v n="$name" -v o="$rate" -v t="$table" -v f="$full" -v g="$target" 'BEGIN {
    r1 = o / t; r2 = o / f
    printf "%-22s %10.1f %14.1f %6.2fx %14.1f %6.2fx %7s %s\n", n, o, t, r1, f, r2, g "x",
           (r1 >= g ? "met" : "MISSED")
  }'
done <<<"$ours"
