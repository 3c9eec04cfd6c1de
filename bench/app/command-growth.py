#!/usr/bin/env python3
"""How each editing command's main-thread CPU time grows with the patch.

    bench/app/command-growth.py [--rounds=5] [--sizes=5000,10000]
        [--steps="paste delete group"] [--one=13,14] [--many=0-12]
        [--keep=FOLDER] LABEL=BENCH [LABEL=BENCH ...]

Run by hand, not by CTest. BENCH is a build's nodlet_app_removal (64) or
nodlet_app_commands_32 (32); two or more labels run side by side, so the
machine's load falls on all of them alike (say main=... branch=...).

Each round starts every bench once a size (a process to itself, so no
size runs in a heap an earlier one left: the same process over several
patches gets slower from one patch to the next), the sizes in turn
forwards and backwards. With --one every bench of a round runs on one core
of the list, the cores shifted from round to round; with --many every
bench runs on the whole list, the labels at once. Both when both are given.
Prints each step's median over the rounds at the smallest and the largest
size, the least and most of the rounds, and the growth of the medians;
beside it the growth of the least ("least"): the machine's load only ever
adds to a step's time, so the fastest round of each size is the one the
other programs disturbed least (this machine's processor gives no
instruction counter to a program, which would be steadier still).
"""
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile

import bench_options

LINE = re.compile(r"\s*(\d+) Gains: (.*?)\s+[\d.]+ s, main thread\s+([\d.]+) s CPU")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def options(argv):
    opts, benches = bench_options.parse(argv, {
        "rounds": "5", "sizes": "5000,10000", "steps": "paste delete group", "one": "", "many": "", "keep": ""},
        __doc__)
    if not benches or not (opts["one"] or opts["many"]):
        sys.exit(__doc__)
    return opts, benches


def start(bench, size, cpus, steps, keep, name):
    env = dict(os.environ, NODLET_BENCH_SIZES=str(size), NODLET_BENCH_STEPS=steps,
               TMPDIR=tempfile.mkdtemp(prefix="nodlet-growth-"))
    harness = os.path.join(ROOT, "tests", "widgets", "harness", "run-gui-test")
    out = open(os.path.join(keep, name + ".log"), "w") if keep else subprocess.DEVNULL
    command = ["taskset", "-c", cpus, harness, bench, "--gtest_filter=CommandsInProgram*"]
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=out, text=True), out


def run_together(jobs, figures, steps, keep):
    """jobs: (label, mode, bench, size, cpus); all at once."""
    running = []
    for label, mode, bench, size, cpus in jobs:
        name = "%s-%s-%d-%d" % (label, mode, size, len(figures[(label, mode)]["rounds"]))
        running.append((label, mode, size) + start(bench, size, cpus, steps, keep, name))
    for label, mode, size, process, out in running:
        text, _ = process.communicate()
        if out is not subprocess.DEVNULL:
            out.write(text)
            out.close()
        if process.returncode != 0:
            print("%s %s %d: the bench ended with %d" % (label, mode, size, process.returncode), file=sys.stderr)
        for match in LINE.finditer(text):
            figures[(label, mode)]["steps"][match.group(2)][int(match.group(1))].append(float(match.group(3)))


def report(figures, sizes):
    small, large = sizes[0], sizes[-1]
    for (label, mode), data in figures.items():
        print("%s, %s core%s: main-thread CPU s, median (least-most) at %d / %d Gains, growth"
              % (label, mode, "" if mode == "one" else "s", small, large))
        for step, by_size in data["steps"].items():
            a, b = by_size.get(small), by_size.get(large)
            if not a or not b:
                continue
            ma, mb = statistics.median(a), statistics.median(b)
            print("  %-12s %.3f (%.3f-%.3f) / %.3f (%.3f-%.3f)  %.2fx  least %.2fx  %d rounds"
                  % (step, ma, min(a), max(a), mb, min(b), max(b), mb / ma if ma else 0.0,
                     min(b) / min(a) if min(a) else 0.0, min(len(a), len(b))))


if __name__ == "__main__":
    opts, benches = options(sys.argv[1:])
    sizes = [int(s) for s in opts["sizes"].split(",")]
    one = [c for c in opts["one"].split(",") if c]
    if one and len(one) < len(benches):
        sys.exit("--one needs a core for each bench")
    if opts["keep"]:
        os.makedirs(opts["keep"], exist_ok=True)
    figures = collections.OrderedDict()
    modes = (["one"] if one else []) + (["many"] if opts["many"] else [])
    for label, _ in benches:
        for mode in modes:
            figures[(label, mode)] = {"rounds": [], "steps": collections.defaultdict(lambda: collections.defaultdict(list))}
    for r in range(int(opts["rounds"])):
        order = sizes if r % 2 == 0 else list(reversed(sizes))
        for size in order:
            if one:
                run_together([(label, "one", bench, size, one[(i + r) % len(one)])
                              for i, (label, bench) in enumerate(benches)], figures, opts["steps"], opts["keep"])
            if opts["many"]:
                run_together([(label, "many", bench, size, opts["many"]) for label, bench in benches],
                             figures, opts["steps"], opts["keep"])
        for data in figures.values():
            data["rounds"].append(r)
    report(figures, sizes)
