#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer and runs each for SECONDS
# (default 60), starting from its seed corpus. New findings stay in
# build-fuzz/findings/<target>.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKORVAN_FUZZ=ON \
  -DKORVAN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=$(cd "$root/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" --target $targets
for t in $targets; do
  corpus="$root/tests/fuzz/corpus/${t#fuzz_}"
  work="$build/findings/$t"
  mkdir -p "$work"
  echo "== $t for ${seconds}s"
  "$build/bin/$t" -max_total_time="$seconds" -artifact_prefix="$work/" "$work" "$corpus"
done
