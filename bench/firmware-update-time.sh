#!/usr/bin/env bash
# Wall time of a whole firmware update through `korvan-cli update` against
# korvan-devsim at 38400 baud, paced both ways, next to the floor the line and
# the protocol allow: bench/firmware-update-time.sh [BUILD_DIR] [RUNS]
# The device's bootloader is older than the image's, so the update has both
# steps: a 16 KiB bootloader image in the main program, then the 256 KiB main
# image in the bootloader.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset KORVAN_TIME_SCALE KORVAN_PORT
python3 - "$build/bin" "$work" "$runs" <<'PY'
import os, statistics, struct, subprocess, sys, time
bin_dir, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
cli, sim = os.path.join(bin_dir, "korvan-cli"), os.path.join(bin_dir, "korvan-devsim")
baud, restart_ms = 38400, 1500
main_size, boot_size = 256 * 1024, 16 * 1024

def image(path, version, size):
    # The version block at offset 40, named in bytes 36-39.
    data = bytearray(b"\xa5" * size)
    data[36:40] = struct.pack("<I", 40)
    data[40:48] = struct.pack("<4H", *map(int, version.split(".")))
    with open(path, "wb") as f:
        f.write(data)

main_bin, boot_bin = os.path.join(work, "main.bin"), os.path.join(work, "boot.bin")
image(main_bin, "3.1.0.9", main_size)
image(boot_bin, "3.1.0.3", boot_size)

def start_sim(run):
    port = os.path.join(work, f"port{run}")
    p = subprocess.Popen([sim, "--link", port, "--state-dir", os.path.join(work, f"state{run}"),
                          "--baud", str(baud), "--restart-ms", str(restart_ms),
                          "--main-version", "3.1.0.7", "--boot-version", "3.1.0.1"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    assert p.stdout.readline().startswith("ready")
    return p, port

def timed(*args):
    start = time.perf_counter()
    subprocess.run([cli, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

def line_bytes(size):
    # XModem-1K: 1029 bytes a block and the EOT one way, an ACK for each the other.
    blocks = -(-size // 1024)
    return blocks * 1030 + 2

times, connects = [], []
for run in range(runs):
    p, port = start_sim(run)
    try:
        connects.append(timed("info", "--port", port))
        times.append(timed("update", "--main", main_bin, "--boot", boot_bin, "--port", port, "--wait", "60"))
    finally:
        p.stdin.write("quit\n")
        p.stdin.flush()
        p.wait(10)

bps = baud / 10
line = (line_bytes(boot_size) + line_bytes(main_size)) / bps
# Waits the device and the protocol impose: two go-aheads (the seventh "C" of
# the simulator's 500 ms requests opens the first block), the 1 s pause before
# "update_boot", the 0.5 s before an installed main program restarts, and two
# restarts (time off the bus and the 2 s arrival delay). The port's 500 ms
# presence poll and the connection's own commands are not counted.
waits = 2 * 3.0 + 1.0 + 0.5 + 2 * (restart_ms / 1000 + 2.0)
connect = statistics.median(connects)
floor = connect + line + waits
m = statistics.median(times)
print(f"firmware update: median {m:.2f} s over {runs} runs; floor {floor:.2f} s "
      f"(line {line:.2f} s, waits {waits:.2f} s, connection {connect:.2f} s); ratio {m / floor:.3f}")
PY
