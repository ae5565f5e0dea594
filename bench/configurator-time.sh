#!/usr/bin/env bash
# Configurator window timings: median time from process start to the window's
# first paint with the default configuration, next to `korvan-cli --version`
# measured in the same run, then Open of a configuration with every panel open.
#   bench/configurator-time.sh [BUILD_DIR] [RUNS]
# Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-15}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
python3 - "$build/bin" "$runs" <<'PY'
import statistics, subprocess, sys, time
bin, runs = sys.argv[1], int(sys.argv[2])
paint, cli = [], []
for _ in range(runs):
    start = time.monotonic_ns()
    out = subprocess.run([f"{bin}/korvan-config-timing", "--first-paint"], check=True,
                         capture_output=True, text=True).stdout
    paint.append((int(out.split()[0]) - start) / 1e6)
    start = time.monotonic_ns()
    subprocess.run([f"{bin}/korvan-cli", "--version"], check=True, stdout=subprocess.DEVNULL)
    cli.append((time.monotonic_ns() - start) / 1e6)
def line(name, ms):
    return f"{name}: median {statistics.median(ms):.1f} ms (min {min(ms):.1f}, max {max(ms):.1f})"
print(f"over {runs} runs")
print(line("configurator, process start to first paint", paint))
print(line("korvan-cli --version, whole process", cli))
PY
"$build/bin/korvan-config-timing" --open 30
