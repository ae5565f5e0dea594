#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer (the decoding libraries
# instrumented too) and runs each for SECONDS (default 60), one after the
# other, starting from its seed corpus. New findings stay in
# build-fuzz/findings/<target>; each run's last coverage line is printed.
# JOBS sets the build's parallel jobs (default: the number of processors).
set -euo pipefail
if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
  echo "usage: tests/fuzz/run-fuzzers.sh [SECONDS]   (JOBS=N for the build)"
  exit 0
fi
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKORVAN_FUZZ=ON \
  -DKORVAN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
targets=$(cd "$root/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j "$jobs" --target $targets
# Undefined behaviour ends the run at its first report, with a stack.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}
found=0
for t in $targets; do
  corpus="$root/tests/fuzz/corpus/${t#fuzz_}"
  work="$build/findings/$t"
  mkdir -p "$work"
  echo "== $t for ${seconds}s"
  "$build/bin/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" "$work" "$corpus" \
    2>"$work/run.log" || { tail -40 "$work/run.log"; found=1; }
  grep -E '^#[0-9]+' "$work/run.log" | tail -1
done
exit $found
