#!/usr/bin/env python3
"""Start-up against a bare window of the same toolkit: from the process's start to the window's
first paint ("painted" on standard output), u830logo --log-first-paint and the benchmark's
bare_window started in turn, each killed once it has painted. Prints both medians and the
median of the run/bare pairs' ratios (target at most 1.1).

  startup_bench.py PROGRAM BARE_WINDOW [RUNS] [--wine]

The program is copied into a folder of its own first and started once there, so that every
measured start is a second start: its tools are already in place. With --wine both are
Windows programs started through wine, on the display and in the prefix that
tests/app/wine_app_tests.sh prepares (see the README)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def first_paint(command, cwd):
    start = time.perf_counter()
    proc = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    try:
        for line in proc.stdout:
            if line.strip() == b"painted":
                return (time.perf_counter() - start) * 1000
        raise SystemExit(f"{command[-2] if len(command) > 1 else command[0]}: ended without painting")
    finally:
        proc.kill()
        proc.wait()


def main():
    args = [a for a in sys.argv[1:] if a != "--wine"]
    wine = "--wine" in sys.argv
    program, bare = os.path.abspath(args[0]), os.path.abspath(args[1])
    runs = int(args[2]) if len(args) > 2 else 15
    prefix = ["wine"] if wine else []
    folder = tempfile.mkdtemp(prefix="u830-startup-bench-")
    try:
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy2(program, copy)
        first_paint(prefix + [copy, "--log-first-paint"], folder)  # the tools' first writing
        own, yardstick, ratios = [], [], []
        for _ in range(runs):
            own.append(first_paint(prefix + [copy, "--log-first-paint"], folder))
            yardstick.append(first_paint(prefix + [bare], folder))
            ratios.append(own[-1] / yardstick[-1])
        print(f"u830logo, start to first paint (median of {runs}): {statistics.median(own):.1f} ms")
        print(f"bare window of the same toolkit (median of {runs}): {statistics.median(yardstick):.1f} ms")
        print(f"ratio (median of the {runs} pairs): {statistics.median(ratios):.3f} (target at most 1.10)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
