#!/usr/bin/env python3
"""Fleet timings against korvan-devsim at 38400 baud, simulators side by side:

1. korvan-cli fleet write of one configuration to 8 devices at once, next to the
   same command on one device alone (goal: at most 1.25 times as long);
2. with --wait-next, the time from plugging a device in (the simulator's "plug")
   to the start of its write ("UPLOAD_SETTINGS" at the device) (goal: at most 3 s).

    bench/fleet-time.py [BUILD_BIN] [RUNS]

Runs alternate (one, eight, one, eight ...) so a busy machine hurts both alike;
medians are printed. Real time scale: nothing is shrunk.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print("usage: %s [BUILD_BIN] [RUNS]   (default build/bin, 5 runs)" % sys.argv[0])
    print(__doc__)
    sys.exit(0)
BIN = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "bin")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
DEVICES = 8
CLI = os.path.join(BIN, "korvan-cli")
SIM = os.path.join(BIN, "korvan-devsim")


class Sim:
    """One simulator; its log lines are kept with the time they arrived."""

    def __init__(self, work, index):
        self.link = os.path.join(work, f"port{index}")
        env = dict(os.environ)
        env.pop("KORVAN_TIME_SCALE", None)
        self.proc = subprocess.Popen(
            [SIM, "--link", self.link, "--state-dir", os.path.join(work, f"device{index}"), "--baud", "38400",
             "--account", str(index)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        if not self.proc.stdout.readline().startswith("ready"):
            raise SystemExit(f"simulator {index} did not start")
        self.log = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            with self.lock:
                self.log.append((time.perf_counter(), line.rstrip("\n")))

    def control(self, word):
        self.proc.stdin.write(word + "\n")
        self.proc.stdin.flush()

    def wait_for(self, text, after, timeout=60):
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            with self.lock:
                for stamp, line in self.log:
                    if stamp >= after and text in line:
                        return stamp
            time.sleep(0.005)
        with self.lock:
            tail = "\n".join(line for _, line in self.log[-15:])
        raise SystemExit(f"{self.link}: no '{text}' within {timeout} s; the device's log ends:\n{tail}")

    def quit(self):
        self.control("quit")
        self.proc.wait(10)


def cli_env():
    env = dict(os.environ)
    env.pop("KORVAN_TIME_SCALE", None)
    env.pop("KORVAN_PORT", None)
    return env


def fleet_write(config, ports):
    args = [CLI, "fleet", "write", config]
    for port in ports:
        args += ["--port", port]
    start = time.perf_counter()
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=cli_env())
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit("fleet write failed:\n" + result.stdout)
    return elapsed


def plug_to_write(config, sim, runs):
    """Plug the device in, wait for its write to start, let it finish, unplug; repeat."""
    asked = time.perf_counter()
    sim.control("unplug")
    sim.wait_for("off the bus until plug", asked)
    cli = subprocess.Popen([CLI, "fleet", "write", config, "--wait-next", "--again", "--port", sim.link],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=cli_env())
    prompts = []
    threading.Thread(target=lambda: [prompts.append(line) for line in cli.stderr], daemon=True).start()
    times = []
    for run in range(runs):
        # The technician plugs the next device in when asked to.
        end = time.perf_counter() + 60
        while len([p for p in prompts if "Подключите следующий" in p]) <= run and time.perf_counter() < end:
            time.sleep(0.01)
        plugged = time.perf_counter()
        sim.control("plug")
        started = sim.wait_for("< UPLOAD_SETTINGS", plugged)
        times.append(started - plugged)
        # Served: the technician is asked to unplug it.
        asked_before = len([p for p in prompts if "Отключите" in p])
        end = time.perf_counter() + 60
        while len([p for p in prompts if "Отключите" in p]) == asked_before and time.perf_counter() < end:
            time.sleep(0.01)
        # The next device is plugged in once the removal has been seen.
        gone_before = len([p for p in prompts if "Отключён" in p])
        sim.control("unplug")
        end = time.perf_counter() + 60
        while len([p for p in prompts if "Отключён" in p]) == gone_before and time.perf_counter() < end:
            time.sleep(0.01)
    cli.send_signal(2)
    cli.wait(60)
    return times


def main():
    with tempfile.TemporaryDirectory() as work:
        sims = [Sim(work, i + 1) for i in range(DEVICES)]
        try:
            config = os.path.join(work, "site.KorvanCnf")
            subprocess.run([CLI, "new", config], check=True, stdout=subprocess.DEVNULL)
            one, eight = [], []
            for _ in range(RUNS):
                one.append(fleet_write(config, [sims[0].link]))
                eight.append(fleet_write(config, [s.link for s in sims]))
            m1, m8 = statistics.median(one), statistics.median(eight)
            print(f"fleet write, 1 device:  median {m1:.2f} s  ({', '.join(f'{t:.2f}' for t in one)})")
            print(f"fleet write, {DEVICES} devices: median {m8:.2f} s  ({', '.join(f'{t:.2f}' for t in eight)})")
            print(f"ratio {m8 / m1:.3f} (goal <= 1.25)")
            waits = plug_to_write(config, sims[1], RUNS)
            print(f"--wait-next, plug to start of write: median {statistics.median(waits):.2f} s "
                  f"({', '.join(f'{t:.2f}' for t in waits)}) (goal <= 3 s)")
        finally:
            for sim in sims:
                sim.quit()


if __name__ == "__main__":
    main()
