#!/usr/bin/env bash
# Places the TypeScript compiler package in the cache; `node $OUT/lib/tsc.js` runs it.
# In: $SRC (the unpacked package), $OUT (the cache entry to fill).
set -euo pipefail
if [ ! -f "$SRC/lib/tsc.js" ]; then
  echo "lib/tsc.js is missing from the typescript package" >&2
  exit 1
fi
cp -a "$SRC/." "$OUT/"
