#!/usr/bin/env bash
# A comparison with the device costs one read: wall time of `korvan-cli diff
# FILE --device` next to `korvan-cli read` against korvan-devsim throttled to
# 38400 baud, the two alternating in one run: bench/device-diff-time.sh [BUILD_DIR] [RUNS]
# Goal: diff within 5 % of read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-5}
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/sim-in"
"$build/bin/korvan-devsim" --link "$work/port" --state-dir "$work/state" --baud 38400 \
  <"$work/sim-in" >"$work/sim-out" 2>/dev/null &
sim_pid=$!
exec 3>"$work/sim-in"
for _ in $(seq 50); do grep -q ready "$work/sim-out" 2>/dev/null && break; sleep 0.1; done
"$build/bin/korvan-cli" new "$work/bench.KorvanCnf" >/dev/null
"$build/bin/korvan-cli" set "$work/bench.KorvanCnf" ACCOUNT=1234 >/dev/null
python3 - "$build/bin/korvan-cli" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
port = os.path.join(work, "port")

def run(expected, *args):
    start = time.perf_counter()
    rc = subprocess.run([cli, *args, "--port", port], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    if rc != expected:
        sys.exit(f"{args[0]} ended with {rc}")
    return time.perf_counter() - start

reads, diffs = [], []
for _ in range(runs):  # alternating, so both see the same machine load
    reads.append(run(0, "read", os.path.join(work, "back.KorvanCnf")))
    diffs.append(run(1, "diff", os.path.join(work, "bench.KorvanCnf"), "--device"))
r, d = statistics.median(reads), statistics.median(diffs)
print(f"read: median {r:.3f} s (min {min(reads):.3f}, max {max(reads):.3f}) over {runs} runs")
print(f"diff --device: median {d:.3f} s (min {min(diffs):.3f}, max {max(diffs):.3f}); "
      f"diff/read {d / r:.3f} (goal <= 1.05)")
PY
