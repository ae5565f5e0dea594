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
import statistics, subprocess, sys, time
cli, cnf, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = []
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run([cli, "show", cnf, "--json"], check=True, stdout=subprocess.DEVNULL)
    times.append((time.perf_counter() - start) * 1000)
print(f"korvan-cli show --json: median {statistics.median(times):.1f} ms, "
      f"min {min(times):.1f} ms, max {max(times):.1f} ms over {runs} runs")
PY
