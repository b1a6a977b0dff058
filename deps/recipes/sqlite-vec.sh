#!/usr/bin/env bash
# Places the prebuilt sqlite-vec extension from sqlite-vec-linux-x64 in the cache.
# In: $SRC (the unpacked package), $OUT (the cache entry to fill).
set -euo pipefail
mkdir -p "$OUT/lib"
if ! head -c 20 "$SRC/vec0.so" | od -An -tx1 | tr -d ' \n' | grep -q '^7f454c4602'; then
  echo "vec0.so in sqlite-vec-linux-x64 is not a 64-bit ELF library" >&2
  exit 1
fi
install -m 0644 "$SRC/vec0.so" "$OUT/lib/vec0.so"
