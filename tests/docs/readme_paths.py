#!/usr/bin/env python3
"""Checks the README against the tree: readme_paths.py SOURCE_DIR BUILD_DIR [no-bench].

Every `build/bin/NAME` it mentions is a program the build made (a benchmark
program of a tree built without benchmarks: its source bench/NAME.cpp), every
`bench/...`, `scripts/...`, `tests/...`, `data/...` and `.ci/...` path is in the
source tree, and the Python scripts it names print their usage for --help.
"""
import os
import re
import subprocess
import sys


def main():
    source, build = sys.argv[1], sys.argv[2]
    with_bench = len(sys.argv) < 4 or sys.argv[3] != "no-bench"
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    problems = []
    for name in sorted(set(re.findall(r"build/bin/([A-Za-z0-9_.-]+)", text))):
        if not with_bench and name.startswith("bench_"):
            if not os.path.exists(os.path.join(source, "bench", name + ".cpp")):
                problems.append("build/bin/%s has no source bench/%s.cpp" % (name, name))
        elif not os.path.exists(os.path.join(build, "bin", name)):
            problems.append("build/bin/%s is not built" % name)
    for path in sorted(set(re.findall(r"(?<![\w/.-])((?:bench|scripts|tests|data|\.ci)/[A-Za-z0-9_./-]*[A-Za-z0-9_])", text))):
        if "<" in path or not os.path.exists(os.path.join(source, path)):
            problems.append("%s is not in the source tree" % path)
    for script in sorted(set(re.findall(r"(?:scripts|bench|data)/[A-Za-z0-9_-]+\.py", text))):
        run = subprocess.run([sys.executable, os.path.join(source, script), "--help"], capture_output=True, text=True,
                             timeout=30)
        if run.returncode != 0 or "usage" not in run.stdout.lower() or "Traceback" in run.stderr:
            problems.append("%s --help does not print its usage: %s" % (script, (run.stderr or run.stdout)[-200:]))
    for p in problems:
        print(p)
    print("%d passed, %d failed" % (1 if not problems else 0, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
