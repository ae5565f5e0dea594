#!/usr/bin/env python3
"""scripts/fleet-demo.sh as its user runs it: fleet_demo_test.py SOURCE_DIR BUILD_DIR

Checked: a call without N and a build without the programs are told in
Russian (exit 2 and 1); a demonstration with two simulators writes both,
prints the report and leaves no folder behind.
"""
import os
import re
import subprocess
import sys
import tempfile


def main(source, build):
    script = os.path.join(source, "scripts", "fleet-demo.sh")
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)
            print("FAILED: " + message)

    def run(args, build_dir):
        env = dict(os.environ, BUILD_DIR=build_dir, KORVAN_TIME_SCALE="0.1")
        return subprocess.run([script] + args, env=env, capture_output=True, text=True, timeout=120)

    with tempfile.TemporaryDirectory(prefix="fleet-demo-") as empty:
        cases = [
            ("without N", [], build, 2, r"^использование: scripts/fleet-demo\.sh N \[параметры korvan-cli fleet write\.\.\.\]$"),
            ("N not a number", ["x"], build, 2, r"^использование: "),
            ("programs not built", ["2"], empty, 1,
             r"^fleet-demo: программа %s/bin/korvan-cli не собрана \(scripts/build\.sh\)$" % re.escape(empty)),
        ]
        for name, args, build_dir, code, error in cases:
            result = run(args, build_dir)
            check(result.returncode == code, "%s: exit %d, not %d" % (name, result.returncode, code))
            check(re.search(error, result.stderr.strip()) is not None, "%s: stderr %r" % (name, result.stderr))

    result = run(["2"], build)
    check(result.returncode == 0, "two simulators: exit %d\n%s%s" % (result.returncode, result.stdout, result.stderr))
    started = re.search(r"^fleet-demo: запущено симуляторов: 2 \((\S+)/port1 \.\.\. \1/port2\)$", result.stdout,
                        re.MULTILINE)
    check(started is not None, "two simulators: no line of the simulators started:\n" + result.stdout)
    check(len(re.findall(r";done;$", result.stdout, re.MULTILINE)) == 2, "two simulators: report:\n" + result.stdout)
    # The script removes its folder after its simulators have ended.
    if started:
        check(not os.path.exists(started.group(1)), "the demonstration's folder %s is left" % started.group(1))

    print("%d failures" % len(failures) if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
