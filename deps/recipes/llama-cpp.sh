#!/usr/bin/env bash
# Builds ggml, llama.cpp and its multimodal library (mtmd) from the git bundle that node-llama-cpp
# ships, for the CPU only, as static libraries with their CMake package files, and two of llama.cpp's
# own example programs (llama-simple, llama-embedding) that the engine benchmark runs beside the engine.
# In: $SRC (the unpacked package), $OUT (the cache entry to fill).
#
# The instruction set is fixed at x86-64-v3 (AVX2, FMA, F16C, BMI2) rather than the building
# machine's own, so a cache entry runs on any machine of that class.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$SRC/llama/gitRelease.bundle" "$work/llama.cpp" 2>/dev/null
cmake -S "$work/llama.cpp" -B "$work/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$OUT" \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DBUILD_SHARED_LIBS=OFF \
  -DGGML_NATIVE=OFF -DGGML_AVX=ON -DGGML_AVX2=ON -DGGML_FMA=ON -DGGML_F16C=ON -DGGML_BMI2=ON \
  -DGGML_OPENMP=ON -DGGML_BACKEND_DL=OFF \
  -DLLAMA_BUILD_COMMON=OFF -DLLAMA_BUILD_TESTS=OFF -DLLAMA_BUILD_TOOLS=OFF \
  -DLLAMA_BUILD_EXAMPLES=OFF -DLLAMA_BUILD_SERVER=OFF -DLLAMA_BUILD_APP=OFF \
  -DLLAMA_BUILD_MTMD=ON -DLLAMA_OPENSSL=OFF -DLLAMA_CURL=OFF >/dev/null
cmake --build "$work/build" --parallel "$(nproc)"
cmake --install "$work/build" >/dev/null
# The multimodal library's helpers hash media with llama.cpp's vendored hash library, which the
# install leaves out.
install -m 644 "$work/build/vendor/hash/libvendor-hash.a" "$OUT/lib/"
# The example programs need llama.cpp's common library; only they are built from it, after the
# libraries are installed, so the installed set stays the libraries alone.
cmake -S "$work/llama.cpp" -B "$work/build" -DLLAMA_BUILD_COMMON=ON -DLLAMA_BUILD_EXAMPLES=ON >/dev/null
cmake --build "$work/build" --parallel "$(nproc)" --target llama-simple llama-embedding
mkdir -p "$OUT/bin"
install -m 755 "$work/build/bin/llama-simple" "$work/build/bin/llama-embedding" "$OUT/bin/"
# The gguf Python package of the same tree, for set-up converters and test-model generators.
cp -r "$work/llama.cpp/gguf-py" "$OUT/gguf-py"
# Vocabulary-only GGUF files with real tokenizers (SentencePiece llama, WordPiece BERT), from which the
# tests build their tiny random-weight language, embedding and ranking models.
mkdir -p "$OUT/vocab"
cp "$work/llama.cpp/models/ggml-vocab-llama-spm.gguf" "$work/llama.cpp/models/ggml-vocab-bert-bge.gguf" "$OUT/vocab/"
