#!/usr/bin/env python3
"""Efficiency of a 256 KiB download from korvan-devsim --baud 38400, as a
fraction of the line rate of 3840 bytes/s (goal: at least 0.97).

  bench/devsim-line-rate.py [BIN_DIR] [RUNS]

The simulator serves a 256 KiB conversion-table file with DOWNLOAD_CID2EPAF;
our engine receives it. The time runs from the command to the end of the
transfer, so it includes the start handshake, every block header and CRC, and
every acknowledgement's turnaround. One run takes a little over a minute."""
import os, shutil, statistics, subprocess, sys, tempfile, time

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print("usage: %s [BIN_DIR] [RUNS]   (default build/bin)" % sys.argv[0])
    print(__doc__)
    sys.exit(0)
BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 1
SIZE = 256 * 1024
BAUD = 38400
LINE_RATE = BAUD / 10


def main():
    folder = tempfile.mkdtemp(prefix="korvan-bench-")
    try:
        state = os.path.join(folder, "state")
        os.mkdir(state)
        data = os.urandom(SIZE)
        with open(os.path.join(state, "tables.KorvanCid"), "wb") as f:
            f.write(data)
        link = os.path.join(folder, "tty")
        sim = subprocess.Popen([os.path.join(BIN, "korvan-devsim"), "--link", link, "--state-dir", state,
                                "--baud", str(BAUD)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        if not sim.stdout.readline().startswith("ready"):
            sys.exit("the simulator did not start")
        try:
            figures = []
            for _ in range(RUNS):
                got = os.path.join(folder, "got")
                if os.path.exists(got):
                    os.remove(got)
                out = subprocess.run([os.path.join(BIN, "korvan-xmodem-peer"), "--port", link, "--command",
                                      "DOWNLOAD_CID2EPAF", "receive", got], check=True, capture_output=True,
                                     text=True).stdout
                ms = float(out.split("ms=")[1].split()[0])
                if open(got, "rb").read() != data:
                    sys.exit("the download damaged the file")
                figures.append(SIZE / (ms / 1000) / LINE_RATE)
                print("run: %.1f s, %.0f bytes/s, efficiency %.3f" % (ms / 1000, SIZE / (ms / 1000), figures[-1]),
                      flush=True)
                time.sleep(0.2)  # the closing "OK" of the device
            print("median efficiency %.3f of %d bytes/s (256 KiB, %d runs)"
                  % (statistics.median(figures), LINE_RATE, RUNS))
        finally:
            sim.stdin.write("quit\n")
            sim.stdin.flush()
            sim.wait(timeout=10)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
