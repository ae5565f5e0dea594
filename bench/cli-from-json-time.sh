#!/usr/bin/env bash
# Median wall time of `korvan-cli set FILE --from-json` applying 240 values,
# next to `korvan-cli --version` (process start alone), alternating in one
# run: bench/cli-from-json-time.sh [BUILD_DIR] [RUNS]. Goal: at most 2 x --version.
# The file is saved as every save is (temporary file, fsync, rename): it is
# timed on the disk (mktemp) and in memory (/dev/shm, where fsync costs
# nothing), so the program's own work shows apart from the disk's flush.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-30}
cli="$build/bin/korvan-cli"
disk=$(mktemp -d)
memory=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$disk" "$memory"' EXIT
python3 - "$cli" "$disk" "$memory" "$runs" <<'PY'
import json, statistics, subprocess, sys, time
cli, disk, memory, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
work = disk
# 240 values, each changed from its default where its limits allow.
keys = [line.split("\t") for line in subprocess.run([cli, "keys"], check=True, capture_output=True,
                                                     text=True).stdout.splitlines()]
changes = {}
for key, kind, limits, default in keys[:240]:
    if kind == "STRING":
        changes[key] = "" if default != '""' else ("12345" if limits == "0|5" else "1")
    else:
        low = limits.split(",")[-1].split(" ... ")[0]
        changes[key] = int(low) if int(low) != int(default) else int(limits.split(" ... ")[-1])
assert len(changes) == 240
with open(f"{work}/changes.json", "w") as f:
    json.dump(changes, f)

def run(*args):
    start = time.perf_counter()
    subprocess.run([cli, *args], check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000

targets = {"disk": f"{disk}/target.KorvanCnf", "memory (/dev/shm)": f"{memory}/target.KorvanCnf"}
for target in targets.values():
    subprocess.run([cli, "new", target], check=True)
version, apply = [], {place: [] for place in targets}
for _ in range(runs):
    version.append(run("--version"))
    for place, target in targets.items():
        apply[place].append(run("set", target, "--from-json", f"{work}/changes.json"))
v = statistics.median(version)
print(f"korvan-cli --version: median {v:.1f} ms over {runs} runs")
for place, times in apply.items():
    a = statistics.median(times)
    print(f"set --from-json (240 values), file on {place}: median {a:.1f} ms; ratio {a / v:.2f} (goal <= 2)")
PY
