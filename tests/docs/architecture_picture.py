#!/usr/bin/env python3
"""Checks the architecture picture: architecture_picture.py SOURCE_DIR.

docs/architecture.dot names every room of the source tree (each folder below
src/ and tools/ that holds sources), and docs/architecture.svg is what Graphviz
renders from it as it stands: the same rooms, the same arrows, the same texts.
Needs no Graphviz itself; when the check fails, render the picture again
(dot -Tsvg docs/architecture.dot -o docs/architecture.svg).
"""
import html
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".h.in", ".cpp.in")


def rooms(source):
    found = set()
    for top in ("src", "tools"):
        for folder, _, files in os.walk(os.path.join(source, top)):
            if any(f.endswith(SOURCE_ENDINGS) for f in files):
                found.add(os.path.relpath(folder, source).replace(os.sep, "/"))
    return found


def problems_of(source):
    with open(os.path.join(source, "docs", "architecture.dot"), encoding="utf-8") as f:
        dot = f.read()
    with open(os.path.join(source, "docs", "architecture.svg"), encoding="utf-8") as f:
        svg = f.read()
    dot = "\n".join(line for line in dot.splitlines() if not line.lstrip().startswith("//"))
    nodes = dict(re.findall(r'^\s*"([^"]+)"\s*\[label="((?:[^"\\]|\\.)*)"', dot, re.M))
    edges = set(re.findall(r'^\s*"([^"]+)"\s*->\s*"([^"]+)"', dot, re.M))
    clusters = re.findall(r'^\s*label="((?:[^"\\]|\\.)*)";', dot, re.M)

    def drawn(kind):
        return {html.unescape(t) for t in re.findall(r'class="%s">\s*<title>([^<]*)</title>' % kind, svg)}

    texts = {html.unescape(t) for t in re.findall(r"<text[^>]*>([^<]*)</text>", svg)}
    problems = []
    for room in sorted(rooms(source) - set(nodes)):
        problems.append("%s is not in docs/architecture.dot" % room)
    for a, b in sorted(edges):
        for end in (a, b):
            if end not in nodes:
                problems.append("%s -> %s: %s has no node" % (a, b, end))
    svg_nodes = drawn("node")
    svg_edges = {tuple(t.split("->")) for t in drawn("edge")}
    if svg_nodes != set(nodes):
        problems.append("rooms drawn differ from the source: %s" % sorted(svg_nodes ^ set(nodes)))
    if svg_edges != edges:
        problems.append("arrows drawn differ from the source: %s" % sorted(svg_edges ^ edges))
    for label in list(nodes.values()) + clusters:
        for line in label.split("\\n"):
            if line.replace('\\"', '"') not in texts:
                problems.append("text %r is not in docs/architecture.svg" % line)
    return problems


if __name__ == "__main__":
    found = problems_of(sys.argv[1])
    print("\n".join(found + ["%d passed, %d failed" % (0 if found else 1, 1 if found else 0)]))
    sys.exit(1 if found else 0)
