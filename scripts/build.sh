#!/usr/bin/env bash
# Configures and builds a tree: scripts/build.sh [BUILD_DIR] [extra cmake args...]
# KORVAN_BUILD_TARGETS (names separated by blanks) builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
targets=()
for t in ${KORVAN_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
