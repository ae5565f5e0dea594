#!/usr/bin/env bash
# Wall time of a full read and a full write+apply through korvan-cli against
# korvan-devsim throttled to 38400 baud, next to the floor the protocol allows:
# bench/device-workflow-time.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-3}
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
restart_ms=1500
mkfifo "$work/sim-in"
"$build/bin/korvan-devsim" --link "$work/port" --state-dir "$work/state" --baud 38400 \
  --restart-ms "$restart_ms" <"$work/sim-in" >"$work/sim-out" 2>/dev/null &
sim_pid=$!
exec 3>"$work/sim-in"
for _ in $(seq 50); do grep -q ready "$work/sim-out" 2>/dev/null && break; sleep 0.1; done
"$build/bin/korvan-cli" new "$work/bench.KorvanCnf" >/dev/null
python3 - "$build/bin/korvan-cli" "$work" "$runs" "$restart_ms" <<'PY'
import os, statistics, subprocess, sys, time
cli, work, runs, restart_ms = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
port = os.path.join(work, "port")

def run(*args):
    start = time.perf_counter()
    subprocess.run([cli, *args, "--port", port], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

def wire(size):
    # XModem-1K: 1029 bytes per 1024-byte block, EOT; a request "C" and the ACKs go the other way.
    blocks = max(1, -(-size // 1024)) if size else 0
    return blocks * 1029 + 1

cnf = os.path.join(work, "bench.KorvanCnf")
cid = os.path.join(work, "bench.KorvanCid")
tables = os.path.getsize(cid)
connect = statistics.median(run("info") for _ in range(runs))
writes = [run("write", cnf) for _ in range(runs)]
reads = [run("read", os.path.join(work, "back.KorvanCnf")) for _ in range(runs)]
bps = 3840.0
# The connection itself (process start, "VERSION?", "TRACE_LVL_OFF", "ACCOUNT?", the
# 50 ms check) is measured by `info` and counted in both floors.
read_floor = connect + 2 * 1.0 + (wire(4096) + wire(tables)) / bps
# The simulator paces both directions, so the blocks of an upload take their line
# time too; an upload starts after six "C" requests (the go-ahead) and the one that
# opens the first block, which the simulator sends every 500 ms. After "RESET" the device comes
# back in its bootloader and "START_MAIN" restarts it once more: two times off the
# bus (restart_ms) and the 2000 ms arrival delay, then the connection check again
# and the 10 ms closing message. The port's 500 ms presence poll is not counted.
go_ahead = 6 * 0.5  # the first "C" comes at once, the seventh 3.0 s later
write_floor = (connect + 2 * go_ahead + (wire(4096) + wire(tables)) / bps + 2 * (restart_ms / 1000 + 2.0)
               + connect + 0.01)
for name, times, floor in (("read", reads, read_floor), ("write+apply", writes, write_floor)):
    m = statistics.median(times)
    print(f"{name}: median {m:.2f} s over {runs} runs; floor {floor:.2f} s; ratio {m / floor:.3f}")
print(f"(connection {connect:.2f} s, table file {tables} bytes, 38400 baud = {bps:.0f} B/s)")
PY
