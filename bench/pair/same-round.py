#!/usr/bin/env python3
"""Two (or more) builds of the W1 bench timed in the same rounds.

    bench/pair/same-round.py [--rounds R] [--cpu C|idle] [--seconds S] [--frame] [--cases TEXT]
                             -- LABEL=nodlet_w1 LABEL=nodlet_w1 ...

Run by hand, not by CTest. Each round runs every build once on the same
case (nodlet_w1 --case N B, or --chain for the chain of Gains), one after
the other on one core (taskset -c C, default 3); the order turns each
round (the first build first, then last, ...), so a machine that grows
busier or quieter during a round favours no build. --cpu idle picks, before
each round, the core that was idlest over the last second (/proc/stat), and
the whole round runs there. For each case and
build: the median of the engine's times over the rounds, its ratio to the
first build's median, the median and the quartiles of its ratios to the
first build's time round by round (the same round, so the load is the
same), and in how many rounds it beat the first build. A move of 2 % shows
as ratios off 1.00 by 0.02 with the quartiles on the same side and nearly
every round on one side; ratios whose quartiles hold 1.00 say the builds
are not told apart. Code placed anew moves a case by a percent or two on
its own: a build of the same source with its code shifted (a padding
function before the walk) shows how far.

The cases: W1 at blocks 16, 64 and 256 (N 256), and the Gain chain (N 256,
block 64); --cases keeps those whose name holds TEXT. With --frame every
case runs through the instance's block frame, as a device drives a block
(nodlet_w1 --frame), instead of through the walk alone. Build the binaries from the commits to compare (a detached
worktree each, or one build dir checked out in turn) and name them here.
"""
import argparse
import time
import re
import statistics
import subprocess
import sys

# (name, nodlet_w1 arguments, seconds of audio over --seconds): the chain
# of 256 Gains costs a tenth of W1 a block, so it plays longer.
CASES = (("W1 block 16", ["--case", "256", "16"], 1), ("W1 block 64", ["--case", "256", "64"], 1),
         ("W1 block 256", ["--case", "256", "256"], 1), ("Gain chain block 64", ["--case", "256", "64", "--chain"], 8))
ENGINE = re.compile(r"engine\s+([0-9.]+) s")


def busy_times():
    """(busy, total) jiffies of each core, from /proc/stat."""
    cores = {}
    with open("/proc/stat") as stat:
        for line in stat:
            name, *fields = line.split()
            if name.startswith("cpu") and name != "cpu":
                values = [int(v) for v in fields]
                idle = values[3] + values[4]
                cores[int(name[3:])] = (sum(values) - idle, sum(values))
    return cores


def idlest_cpu():
    before = busy_times()
    time.sleep(1.0)
    after = busy_times()
    def load(core):
        busy = after[core][0] - before[core][0]
        total = after[core][1] - before[core][1]
        return busy / total if total else 1.0
    return min(after, key=load)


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
    parser.add_argument("--cpu", default="3")
    parser.add_argument("--seconds", type=float, default=6.0)
    parser.add_argument("--frame", action="store_true")
    parser.add_argument("--cases", default="")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    for name, case, longer in CASES:
        if args.cases not in name:
            continue
        if args.frame:
            name, case = name + ", frame", case + ["--frame"]
        times = {label: [] for label, _ in builds}
        cores = []
        for r in range(args.rounds):
            order = builds if r % 2 == 0 else list(reversed(builds))
            cpu = idlest_cpu() if args.cpu == "idle" else int(args.cpu)
            cores.append(cpu)
            for label, binary in order:
                times[label].append(run(binary, case, cpu, args.seconds * longer))
        first = builds[0][0]
        base = statistics.median(times[first])
        cells = []
        for label, _ in builds:
            med = statistics.median(times[label])
            if label == first:
                cells.append("%s %.4f s" % (label, med))
                continue
            ratios = [a / b for a, b in zip(times[label], times[first])]
            q1, q2, q3 = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else ratios * 3
            wins = sum(1 for r in ratios if r < 1)
            cells.append("%s %.4f s (%.3f; rounds %.3f, %.3f-%.3f; faster in %d of %d)"
                         % (label, med, med / base, q2, q1, q3, wins, args.rounds))
        print("%-27s %s  (cores %s)" % (name, "  ".join(cells), ",".join(map(str, cores))), flush=True)


if __name__ == "__main__":
    main()
