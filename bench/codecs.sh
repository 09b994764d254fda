#!/usr/bin/env bash
# Runs bench_codecs.exe ($1) under Wine and sets each export's figure beside
# its string-level routine and, for base64 and hex, beside Python's base64
# and binascii on the same kind of input, measured in the same run.
# MB/s are 10^6 bytes of input per second, best of 5 calls on 16 MiB.
set -euo pipefail
exe=$1
ours=$(wine "$exe" | tr -d '\r')

peers=$(python3 - <<'PY'
import base64, binascii, random, time
size = 16 << 20
rnd = random.Random(12345)
binary = bytes(rnd.randrange(1, 256) for _ in range(size))
mime = base64.encodebytes(binary).replace(b"\n", b"\r\n")[:size]
hexed = binascii.hexlify(binary[:size // 2])
def best(fn, data):
    rate = 0
    for _ in range(5):
        t = time.perf_counter(); fn(data); rate = max(rate, len(data) / (time.perf_counter() - t) / 1e6)
    return rate
print("encode_base64 %.1f" % best(base64.b64encode, binary))
print("decode_base64 %.1f" % best(base64.b64decode, mime))
print("binary_to_hex %.1f" % best(binascii.hexlify, binary))
print("hex_to_binary %.1f" % best(binascii.unhexlify, hexed))
PY
)

printf '%-22s %9s %9s %9s %9s %9s %7s %s\n' export "export" "exact buf" "core" "vs core" "python" ratio goal
while read -r name roomy exact core; do
  [ -n "$name" ] || continue
  peer=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$peers")
  awk -v n="$name" -v o="$roomy" -v e="$exact" -v c="$core" -v p="${peer:-}" 'BEGIN {
    line = sprintf("%-22s %9.1f %9.1f %9.1f %8.2fx", n, o, e, c, o / c)
    if (p != "") {
      r = o / p
      line = line sprintf(" %9.1f %6.2fx %s", p, r, (r >= 1.5 ? "1.5x met" : "1.5x MISSED"))
    }
    print line
  }'
done <<<"$ours"
