#!/usr/bin/env bash
# Builds the SQLite amalgamation shipped in better-sqlite3 into a static library.
# In: $SRC (the unpacked package), $OUT (the cache entry to fill).
set -euo pipefail
amalgamation="$SRC/deps/sqlite3"
mkdir -p "$OUT/include" "$OUT/lib"
cp "$amalgamation/sqlite3.h" "$amalgamation/sqlite3ext.h" "$OUT/include/"
defines=(
  -DSQLITE_THREADSAFE=1
  -DSQLITE_DQS=0
  -DSQLITE_DEFAULT_MEMSTATUS=0
  -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1
  -DSQLITE_LIKE_DOESNT_MATCH_BLOBS
  -DSQLITE_OMIT_SHARED_CACHE
  -DSQLITE_USE_URI=0
  -DSQLITE_ENABLE_FTS5
  -DSQLITE_ENABLE_RTREE
  -DSQLITE_ENABLE_MATH_FUNCTIONS
  -DSQLITE_ENABLE_COLUMN_METADATA
  -DSQLITE_ENABLE_DBSTAT_VTAB
  -DSQLITE_ENABLE_STAT4
  -DHAVE_USLEEP=1
)
gcc -O2 -fPIC -w "${defines[@]}" -c "$amalgamation/sqlite3.c" -o "$OUT/lib/sqlite3.o"
ar rcs "$OUT/lib/libsqlite3.a" "$OUT/lib/sqlite3.o"
rm "$OUT/lib/sqlite3.o"
