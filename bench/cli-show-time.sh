#!/usr/bin/env bash
# Median wall time of one `korvan-cli show --json` process on a default
# configuration file: bench/cli-show-time.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-50}
cli="$build/bin/korvan-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" new "$work/default.KorvanCnf"
python3 - "$cli" "$work/default.KorvanCnf" "$runs" <<'PY'
import resource, statistics, subprocess, sys, time
cli, cnf, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
wall, cpu = [], []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([cli, "show", cnf, "--json"], check=True, stdout=subprocess.DEVNULL)
    wall.append((time.perf_counter() - start) * 1000)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
# Wall time is what a user waits; CPU time shows the cost when the machine is busy.
print(f"korvan-cli show --json over {runs} runs: wall median {statistics.median(wall):.1f} ms "
      f"(min {min(wall):.1f}, max {max(wall):.1f}), CPU median {statistics.median(cpu):.1f} ms")
PY
