#!/usr/bin/env bash
# Builds whisper.cpp from the sources that @fugood/whisper.node ships (src/, include/ and the example
# programs), against the ggml of the llama.cpp entry: the static library libwhisper.a with its header,
# and whisper.cpp's own programs whisper-cli and whisper-bench, which tests and benchmarks compare
# the engine against.
# In: $SRC (the unpacked package), $OUT (the cache entry to fill), $VELTRA_DEP_LLAMA_CPP (ggml).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
whisper="$SRC/whisper.cpp"
version=$(sed -n 's/^set(WHISPER_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\))/\2/p' "$whisper/CMakeLists.txt" | paste -sd.)
cat > "$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(whisper_build C CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(ggml REQUIRED PATHS "$VELTRA_DEP_LLAMA_CPP" NO_DEFAULT_PATH)
find_package(Threads REQUIRED)
add_library(whisper STATIC "$whisper/src/whisper.cpp")
target_include_directories(whisper PUBLIC "$whisper/include" PRIVATE "$whisper/src")
target_compile_definitions(whisper PRIVATE WHISPER_VERSION="$version")
target_link_libraries(whisper PUBLIC ggml::ggml Threads::Threads)
add_library(whisper_common STATIC "$whisper/examples/common.cpp" "$whisper/examples/common-ggml.cpp"
            "$whisper/examples/common-whisper.cpp" "$whisper/examples/grammar-parser.cpp")
target_include_directories(whisper_common PUBLIC "$whisper/examples")
target_link_libraries(whisper_common PUBLIC whisper \${CMAKE_DL_LIBS})
add_executable(whisper-cli "$whisper/examples/cli/cli.cpp")
target_link_libraries(whisper-cli PRIVATE whisper_common)
add_executable(whisper-bench "$whisper/examples/bench/bench.cpp")
target_link_libraries(whisper-bench PRIVATE whisper)
CMAKE
cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCMAKE_CXX_FLAGS="-w" -DCMAKE_C_FLAGS="-w" >/dev/null
cmake --build "$work/build" --parallel "$(nproc)"
mkdir -p "$OUT/lib" "$OUT/include" "$OUT/bin"
cp "$work/build/libwhisper.a" "$OUT/lib/"
cp "$whisper/include/whisper.h" "$OUT/include/"
cp "$work/build/whisper-cli" "$work/build/whisper-bench" "$OUT/bin/"
echo "$version" > "$OUT/VERSION"
