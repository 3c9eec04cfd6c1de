#!/usr/bin/env python3
"""Two (or more) builds of the W1 bench timed in the same rounds.

    bench/pair/same-round.py [--rounds R] [--cpu C] [--seconds S] -- LABEL=nodlet_w1 LABEL=nodlet_w1 ...

Run by hand, not by CTest. Each round runs every build once on the same
case (nodlet_w1 --case N B, or --chain for the chain of Gains), one after
the other on one core (taskset -c C, default 3); the order turns each
round (the first build first, then last, ...), so a machine that grows
busier or quieter during a round favours no build. For each case and
build: the median of the engine's times over the rounds, its ratio to the
first build's median, and in how many rounds it beat the first build's
time in that round (the same round, so the load is the same). A move of
2 % shows as a ratio off 1.00 by 0.02 with nearly every round on one side.

The cases: W1 at blocks 16, 64 and 256 (N 256), and the Gain chain (N 256,
block 64). Build the binaries from the commits to compare (a detached
worktree each, or one build dir checked out in turn) and name them here.
"""
import argparse
import re
import statistics
import subprocess
import sys

CASES = (("W1 block 16", ["--case", "256", "16"]), ("W1 block 64", ["--case", "256", "64"]),
         ("W1 block 256", ["--case", "256", "256"]), ("Gain chain block 64", ["--case", "256", "64", "--chain"]))
ENGINE = re.compile(r"engine\s+([0-9.]+) s")


def run(binary, case, cpu, seconds):
    out = subprocess.run(["taskset", "-c", str(cpu), binary, "--seconds", str(seconds), "--repeats", "3",
                          "--out", "/dev/null"] + case, capture_output=True, text=True, check=True).stdout
    found = ENGINE.findall(out)
    if not found:
        sys.exit("no engine time in: " + out)
    return float(found[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--cpu", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=6.0)
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    for name, case in CASES:
        times = {label: [] for label, _ in builds}
        for r in range(args.rounds):
            order = builds if r % 2 == 0 else list(reversed(builds))
            for label, binary in order:
                times[label].append(run(binary, case, args.cpu, args.seconds))
        first = builds[0][0]
        base = statistics.median(times[first])
        cells = []
        for label, _ in builds:
            med = statistics.median(times[label])
            wins = sum(1 for a, b in zip(times[label], times[first]) if a < b)
            cells.append("%s %.4f s (%.3f, faster in %d of %d)" % (label, med, med / base, wins, args.rounds)
                         if label != first else "%s %.4f s" % (label, med))
        print("%-20s %s" % (name, "  ".join(cells)), flush=True)


if __name__ == "__main__":
    main()
