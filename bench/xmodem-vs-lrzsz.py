#!/usr/bin/env python3
"""Times 1 MiB XModem-1K transfers with our engine and with lrzsz over socat
pseudo-terminals, several runs each, and prints the medians and the ratio
ours/lrzsz (goal: at most 0.8).

  bench/xmodem-vs-lrzsz.py [BIN_DIR] [RUNS]

Rows (lrzsz always runs on pipes behind socat, as it must on a pseudo-terminal):
  send     our sender   -> rx        against  sx -> rx
  receive  sx -> our receiver        against  sx -> rx
  both     our sender -> our receiver (a socat pseudo-terminal pair)  against  sx -> rx
Each time covers the transfer alone: from the start of the near side to its
end. Note that rx confirms an EOT by waiting one second for a quiet line, so
every row with rx on the far side carries that second."""
import os, shutil, statistics, subprocess, sys, tempfile, time

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print("usage: %s [BIN_DIR] [RUNS]   (default build/bin)" % sys.argv[0])
    print(__doc__)
    sys.exit(0)
BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
SIZE = 1 << 20
PEER = os.path.join(BIN, "korvan-xmodem-peer")


def wait_for(path, seconds=10):
    end = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > end:
            raise RuntimeError("no " + path)
        time.sleep(0.005)


def ours(folder, link, args):
    out = subprocess.run([PEER, "--port", link] + args, cwd=folder, check=True,
                         capture_output=True, text=True).stdout
    return float(out.split("ms=")[1].split()[0])


def lrzsz(folder, link, command):
    # Times the program alone, not socat around it.
    with open(os.path.join(folder, "near.sh"), "w") as f:
        f.write("t0=$(date +%s%N); " + command +
                "; rc=$?; t1=$(date +%s%N); echo $((t1 - t0)) > elapsed; exit $rc")
    subprocess.run(["socat", "-t", "0.5", "OPEN:%s,rawer" % link, "EXEC:sh near.sh,pipes"], cwd=folder,
                   check=True, stderr=subprocess.DEVNULL)
    return int(open(os.path.join(folder, "elapsed")).read()) / 1e6


def run(folder, far, near):
    """far: the lrzsz command behind the pseudo-terminal, or None for a bare
    pseudo-terminal pair whose second end is at tty2. near(link) runs the timed side."""
    link = os.path.join(folder, "tty")
    for name in ("got", "elapsed", "tty2"):
        if os.path.lexists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    other = "EXEC:%s,pipes" % far if far else "PTY,link=%s,rawer,wait-slave" % os.path.join(folder, "tty2")
    far_proc = subprocess.Popen(["socat", "-t", "0.5", "PTY,link=%s,rawer,wait-slave" % link, other],
                                cwd=folder, stderr=subprocess.DEVNULL)
    try:
        wait_for(link)
        ms = near(link)
        if not far:
            far_proc.terminate()
        far_proc.wait(timeout=60)
    finally:
        if far_proc.poll() is None:
            far_proc.kill()
            far_proc.wait()
    got = open(os.path.join(folder, "got"), "rb").read()
    if got[:SIZE] != open(os.path.join(folder, "data"), "rb").read():
        raise RuntimeError("transfer damaged the file")
    return ms


def both_ours(folder):
    def near(link):
        # The sender waits for the receiver's "C"; the time is the receiver's.
        sender = subprocess.Popen([PEER, "--port", link, "send", "data"], cwd=folder, stdout=subprocess.PIPE)
        tty2 = os.path.join(folder, "tty2")
        wait_for(tty2)
        ms = ours(folder, tty2, ["receive", "got"])
        sender.wait(timeout=60)
        return ms
    return run(folder, None, near)


def main():
    for tool in ("socat", "sx", "rx"):
        if not shutil.which(tool):
            sys.exit("needs " + tool)
    folder = tempfile.mkdtemp(prefix="korvan-bench-")
    try:
        with open(os.path.join(folder, "data"), "wb") as f:
            f.write(os.urandom(SIZE))
        baseline = lambda: run(folder, "rx -c got", lambda link: lrzsz(folder, link, "sx -k data"))
        rows = {
            "send": lambda: run(folder, "rx -c got", lambda link: ours(folder, link, ["send", "data"])),
            "receive": lambda: run(folder, "sx -k data", lambda link: ours(folder, link, ["receive", "got"])),
            "both": lambda: both_ours(folder),
        }
        for name, measure in rows.items():
            o, l = [], []
            for _ in range(RUNS):
                o.append(measure())
                l.append(baseline())
            mo, ml = statistics.median(o), statistics.median(l)
            print("%-8s ours %8.1f ms   lrzsz %8.1f ms   ratio ours/lrzsz %.2f   (%d runs, 1 MiB)"
                  % (name, mo, ml, mo / ml, RUNS), flush=True)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
