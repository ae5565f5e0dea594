#!/usr/bin/env python3
"""scripts/run.sh as a newcomer runs it on a machine without a display:
run_script_test.py SOURCE_DIR BIN_DIR

Each run gets its own VNC port through KORVAN_VNC_PORT (never 5900, which
other people on the machine may use). Checked: a port another program holds
is skipped for the next free one, also by a second run started while the
first runs, and each run serves its own VNC server there; when all ten ports
are taken the run stops with "порт занят"; an x11vnc that fails on a free
port stops the run with "x11vnc не запустился" and its log; the window has a frame from the
window manager and closing it ends the run; SIGINT, SIGTERM or SIGHUP to the
script alone (also one started with SIGINT ignored, as in the background of
another script), or Ctrl-C to its whole group, end the run; every way leaves no
simulator, display, window manager or VNC server behind. Exit 77 (skipped)
where the programs the script needs are missing.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

TITLE = "Конфигуратор Korvan GSM III"
READY = "Чтобы завершить"


def skip(why):
    print("skipped: " + why)
    sys.exit(77)


def free_ports(count):
    """A base port from which Count ports are free on the loopback address."""
    for base in range(20000 + os.getpid() % 20000, 60000, 37):
        try:
            probes = []
            for port in range(base, base + count):
                s = socket.socket()
                s.bind(("127.0.0.1", port))
                probes.append(s)
            for s in probes:
                s.close()
            return base
        except OSError:
            for s in probes:
                s.close()
    raise RuntimeError("no free ports")


def occupy(port):
    s = socket.socket()
    s.bind(("127.0.0.1", port))
    s.listen()
    return s


def serves_vnc(port):
    """Whether a VNC server answers on the port (it speaks first: "RFB 003.008")."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            s.settimeout(5)
            return s.recv(12).startswith(b"RFB ")
    except OSError:
        return False


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def simulators_on(link):
    """korvan-devsim processes started with --link LINK."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == "korvan-devsim" and \
                any(a == "--link" and b == link for a, b in zip(argv, argv[1:])):
            found.append(pid)
    return found


def processes_on_display(display):
    """Processes (other than this one) started with DISPLAY=:N or an X server of :N."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if ("DISPLAY=:%s" % display).encode() in env or re.search(r"-display :%s\b" % display, cmdline):
            found.append(pid + " " + cmdline)
    return found


class Run:
    """One scripts/run.sh in a session of its own, as a terminal would start it."""

    def __init__(self, test, first_port, sigint_ignored=False, path=None):
        self.test = test
        self.out = open(os.path.join(test.work, "run-%d.txt" % first_port), "w+")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        if path:
            env["PATH"] = path + os.pathsep + env.get("PATH", "")
        env.update(KORVAN_RUN_PREBUILT="1", KORVAN_VNC_PORT=str(first_port), HOME=test.home, XDG_RUNTIME_DIR=test.home)
        # A script that starts run.sh in the background hands SIGINT down ignored.
        ignore = (lambda: signal.signal(signal.SIGINT, signal.SIG_IGN)) if sigint_ignored else None
        self.process = subprocess.Popen([test.script, test.build], stdout=self.out, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, env=env, start_new_session=True,
                                        preexec_fn=ignore)
        self.display = self.port = None

    def text(self):
        self.out.seek(0)
        return self.out.read()

    def wait_ready(self):
        if not wait_for(lambda: READY in self.text() or self.process.poll() is not None, 60):
            raise AssertionError("run.sh did not get ready:\n" + self.text())
        text = self.text()
        self.test.check(READY in text, "run.sh ended before it was ready:\n" + text)
        self.display = re.search(r"виртуальном экране :(\d+)", text).group(1)
        self.port = int(re.search(r"через VNC на 127\.0\.0\.1:(\d+)", text).group(1))
        self.test.check("localhost::5900" in text, "the viewer address is not localhost::5900:\n" + text)
        link = re.search(r"симулятор готов: (\S+);", text).group(1)
        self.test.check(simulators_on(link), "no simulator runs on " + link)

    def wait_end(self, seconds=30):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise AssertionError("run.sh did not end:\n" + self.text())

    def check_simulator_ended(self):
        """The simulator the run started has ended and its folder is gone."""
        found = re.search(r"симулятор готов: (\S+);", self.text())
        if not found:
            self.test.check(False, "run.sh did not say where its simulator is:\n" + self.text())
            return
        link = found.group(1)
        state = os.path.dirname(link)
        self.test.check(not os.path.exists(state), "the simulator's folder %s is left" % state)
        self.test.check(wait_for(lambda: not simulators_on(link), 10),
                        "the simulator on %s is left: %s" % (link, simulators_on(link)))

    def check_cleaned_up(self):
        self.check_simulator_ended()
        self.test.check(not os.path.exists("/tmp/.X11-unix/X" + self.display), "display :%s is left" % self.display)
        self.test.check(wait_for(lambda: not processes_on_display(self.display), 10),
                        "processes of display :%s are left: %s" % (self.display, processes_on_display(self.display)))
        self.test.check(not serves_vnc(self.port), "a VNC server is left on port %d" % self.port)

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


class Test:
    def __init__(self, source, bin_dir):
        for program in ("Xvfb", "x11vnc", "openbox", "wmctrl", "xprop"):
            if not shutil.which(program):
                skip(program + " is not installed")
        self.failures = []
        self.tmp = tempfile.TemporaryDirectory(prefix="run-sh-")
        self.work = self.tmp.name
        self.script = os.path.join(source, "scripts", "run.sh")
        # A build folder of the test's own: the configurator keeps its INI
        # next to itself, and the logs of the runs go there too.
        self.build = os.path.join(self.work, "build")
        os.makedirs(os.path.join(self.build, "bin"))
        for name in ("KorvanGsm3Config", "korvan-devsim", "KorvanGsm3Config.KorvanCid"):
            source_file, target = os.path.join(bin_dir, name), os.path.join(self.build, "bin", name)
            try:
                os.link(source_file, target)
            except OSError:
                shutil.copy2(source_file, target)
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home, mode=0o700)
        self.runs = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAILED: " + message)

    def start(self, first_port, sigint_ignored=False, path=None):
        run = Run(self, first_port, sigint_ignored, path)
        self.runs.append(run)
        return run

    def window_of(self, run):
        env = dict(os.environ, DISPLAY=":" + run.display)
        listing = []

        def listed():
            listing[:] = subprocess.run(["wmctrl", "-l"], env=env, capture_output=True, text=True).stdout.splitlines()
            return any(TITLE in line for line in listing)

        self.check(wait_for(listed, 30), "the window manager does not list the window: %s" % listing)
        window = next((line.split()[0] for line in listing if TITLE in line), None)
        return env, window

    def second_run_and_signals(self):
        base = free_ports(4)
        held = occupy(base)  # another program has the first port
        first = self.start(base)
        first.wait_ready()
        self.check(first.port == base + 1, "the first run took port %s, not %d" % (first.port, base + 1))
        self.check("порт %d занят другой программой, взят свободный %d" % (base, base + 1) in first.text(),
                   "the first run did not say it took the next port:\n" + first.text())
        self.check(serves_vnc(first.port), "no VNC server on the first run's port")

        # A second run while the first runs takes the next free port and serves its own server.
        second = self.start(base)
        second.wait_ready()
        self.check(second.port == base + 2, "the second run took port %s, not %d" % (second.port, base + 2))
        self.check(second.display != first.display, "both runs use display :" + first.display)
        self.check(serves_vnc(second.port), "no VNC server on the second run's port")

        # SIGINT to the second script alone ends its run; the first goes on.
        os.kill(second.process.pid, signal.SIGINT)
        code = second.wait_end()
        self.check(code == -signal.SIGINT, "SIGINT: run.sh ended with %s" % code)
        second.check_cleaned_up()
        self.check(serves_vnc(first.port), "the first run's VNC server went with the second run")

        # The first run's window has a frame and a close button: closing it ends the run.
        env, window = self.window_of(first)
        if window:
            extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=env, capture_output=True,
                                     text=True).stdout
            numbers = [int(n) for n in re.findall(r"\d+", extents.split("=")[-1])] if "=" in extents else []
            self.check(len(numbers) == 4 and numbers[2] > 0, "the window has no title bar: " + extents)
            subprocess.run(["wmctrl", "-c", TITLE], env=env, check=False)
        code = first.wait_end()
        self.check(code == 0, "closing the window: run.sh ended with %s" % code)
        first.check_cleaned_up()
        held.close()

    def other_ways_to_end(self):
        # SIGTERM and SIGHUP to the script alone, Ctrl-C to its whole group,
        # SIGINT to a script started in the background of another one; the
        # runs side by side.
        ways = [("SIGTERM", signal.SIGTERM, False, False), ("SIGHUP", signal.SIGHUP, False, False),
                ("Ctrl-C", signal.SIGINT, True, False), ("SIGINT in the background", signal.SIGINT, False, True)]
        base = free_ports(3 * len(ways))
        runs = [self.start(base + 3 * i, ignored) for i, (_, _, _, ignored) in enumerate(ways)]
        for run in runs:
            run.wait_ready()
        for run, (name, sig, group, _) in zip(runs, ways):
            if group:
                os.killpg(run.process.pid, sig)
            else:
                os.kill(run.process.pid, sig)
        for run, (name, sig, group, _) in zip(runs, ways):
            code = run.wait_end()
            self.check(code == -sig, "%s: run.sh ended with %s" % (name, code))
            run.check_cleaned_up()

    def all_ports_taken(self):
        base = free_ports(10)
        held = [occupy(port) for port in range(base, base + 10)]
        run = self.start(base)
        code = run.wait_end(60)
        text = run.text()
        self.check(code == 1, "all ports taken: run.sh ended with %s" % code)
        self.check("порт занят" in text and "задайте KORVAN_VNC_PORT" in text, "no 'порт занят' message:\n" + text)
        self.check("пароль" not in text, "a password was printed for a server that does not run:\n" + text)
        run.check_simulator_ended()
        for s in held:
            s.close()

    def x11vnc_fails(self):
        # An x11vnc that fails on a free port for its own reason (here at once):
        # the run stops there naming its log rather than trying the other ports.
        fake = os.path.join(self.work, "fake-x11vnc")
        os.makedirs(fake)
        with open(os.path.join(fake, "x11vnc"), "w") as f:
            f.write("#!/bin/sh\necho 'x11vnc: cannot open display' >&2\nexit 1\n")
        os.chmod(os.path.join(fake, "x11vnc"), 0o755)
        base = free_ports(10)
        run = self.start(base, path=fake)
        code = run.wait_end(60)
        text = run.text()
        self.check(code == 1, "x11vnc failed: run.sh ended with %s" % code)
        found = re.search(r"run: x11vnc не запустился, см\. (\S+/x11vnc\.log)", text)
        self.check(found is not None, "no 'x11vnc не запустился' message:\n" + text)
        self.check("порт занят" not in text and "пароль" not in text, "wrong messages:\n" + text)
        if found:
            with open(found.group(1)) as f:
                log = f.read()
            self.check(log.count("cannot open display") == 1, "x11vnc's log is not its one try: " + log)
        run.check_simulator_ended()

    def run(self):
        try:
            for case in (self.second_run_and_signals, self.other_ways_to_end, self.all_ports_taken,
                         self.x11vnc_fails):
                print("== " + case.__name__)
                case()
        finally:
            for run in self.runs:
                run.kill()
        if self.failures:
            print("%d failures" % len(self.failures))
            return 1
        print("passed")
        return 0


if __name__ == "__main__":
    sys.exit(Test(sys.argv[1], sys.argv[2]).run())
