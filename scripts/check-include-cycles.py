#!/usr/bin/env python3
"""Finds loops of files that include each other in src/.

A file and its header are one unit (Forms.cpp and Forms.h are "Forms"): a unit depends on
another when any of its files includes one of the other's, so a .cpp that includes a header
whose own header includes it back is a loop too. Quoted includes are resolved to the file of
that name in the including file's folder, else the only file of that name under src/ (a name
found in several folders is left out, as the build picks one by the target's include path).
Prints each loop and exits 1 when there is one; prints the number of units and edges otherwise.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    files = []
    for folder, _, names in os.walk(ROOT):
        files += [os.path.join(folder, n) for n in names if n.endswith((".h", ".cpp"))]
    by_name = {}
    for f in files:
        by_name.setdefault(os.path.basename(f), []).append(f)

    def unit(path):
        return os.path.relpath(os.path.splitext(path)[0], ROOT)

    edges = {}
    for f in files:
        with open(f, encoding="utf-8") as source:
            text = source.read()
        for name in INCLUDE.findall(text):
            here = os.path.join(os.path.dirname(f), name)
            target = here if os.path.exists(here) else None
            if target is None and len(by_name.get(os.path.basename(name), [])) == 1:
                target = by_name[os.path.basename(name)][0]
            if target and unit(target) != unit(f):
                edges.setdefault(unit(f), set()).add(unit(target))

    # Tarjan's strongly connected components: every component of more than one unit is a loop.
    index, low, stack, on_stack, loops = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                loops.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted({unit(f) for f in files}):
        if v not in index:
            visit(v)
    for loop in loops:
        print("include loop: " + " -> ".join(loop))
        for v in loop:
            for w in sorted(edges.get(v, ())):
                if w in loop:
                    print(f"  {v} includes {w}")
    if loops:
        return 1
    print(f"no include loops: {len(index)} units, {sum(len(e) for e in edges.values())} edges")
    return 0


if __name__ == "__main__":
    sys.exit(main())
