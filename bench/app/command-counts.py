#!/usr/bin/env python3
"""How each editing command's main-thread instructions and cache misses grow
with the patch: the command bench under callgrind's cache simulation.

    bench/app/command-counts.py [--sizes=5000,10000] [--steps="paste delete group"]
        [--cores=12,13,14] [--ll=1048576,16,64] [--functions=15] [--over=2.2]
        [--keep=FOLDER] LABEL=BENCH [LABEL=BENCH ...]
    bench/app/command-counts.py --from=FOLDER [--functions=15] [--over=2.2]

Run by hand, not by CTest. BENCH is a build's nodlet_app_removal (64) or
nodlet_app_commands_32 (32). Every label, size and step (with its undo and
redo) runs in a process of its own under
    valgrind --tool=callgrind --cache-sim=yes --instr-atstart=no --collect-atstart=no
with NODLET_BENCH_CALLGRIND=1: the bench counts only the main thread's work
inside each timed step and writes one dump a step. As many processes run at
once as --cores lists, each on one core of it (valgrind runs a process's
threads one at a time, so one core is all it uses).

The machine's load does not move the counts: for one binary and one
patch they come out alike from run to run within 0.2 % (the engine's
threads run beside the main thread and the heap they leave differs a
little), so a growth is known to some 0.005x, where the CPU time's moves by
up to 0.7x between sets on a loaded machine. The last-level cache simulated is
--ll (size,ways,line; valgrind's two levels: the first-level caches and
this one): by default 1 MB, a core's second-level cache on this machine;
give the shared third level (33554432,16,64) to see what leaves the
processor. Neither the address translation's buffers, nor the hardware's
prefetching, nor the page faults are simulated.

Prints each step's instructions (Ir), first-level data misses (D1) and
last-level misses (LL: instruction and data, read and write) at the
smallest and the largest size with their growth; with --functions=N, for
each step whose instructions or last-level misses grow past --over, three
lists of N functions at the largest size with the growth of their
instructions and last-level misses: those of most inclusive instructions,
and those whose own instructions and whose own misses exceed the sizes'
ratio by most (where the work past linear is done). --from reads the dumps
a run kept (--keep) again, so a report needs no new run.
"""
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile

import bench_options

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EVENTS = ["Ir", "Dr", "Dw", "I1mr", "D1mr", "D1mw", "ILmr", "DLmr", "DLmw"]
# A count and its share, or "." for none.
COUNT = r"(?:([\d,]+) \([\s\d.]+%\)|(\.))\s+"
ROW = re.compile(r"^\s*" + COUNT * 4 + r"(\S.*)$")


def options(argv):
    opts, benches = bench_options.parse(argv, {
        "sizes": "5000,10000", "steps": "paste delete group", "cores": "12,13,14", "ll": "1048576,16,64",
        "functions": "0", "over": "2.2", "keep": "", "from": ""}, __doc__)
    if not benches and not opts["from"]:
        sys.exit(__doc__)
    return opts, benches


def job_name(label, size, step):
    return "%s-%d-%s" % (label, size, step)


def start(bench, size, step, core, folder, ll):
    name = job_name(*step)
    env = dict(os.environ, NODLET_BENCH_SIZES=str(size), NODLET_BENCH_STEPS=step[2],
               NODLET_BENCH_CALLGRIND="1", TMPDIR=tempfile.mkdtemp(prefix="nodlet-counts-"))
    harness = os.path.join(ROOT, "tests", "widgets", "harness", "run-gui-test")
    command = ["taskset", "-c", core, harness, "valgrind", "--tool=callgrind", "--cache-sim=yes",
               "--instr-atstart=no", "--collect-atstart=no", "--LL=" + ll,
               "--callgrind-out-file=" + os.path.join(folder, name + ".%p"),
               bench, "--gtest_filter=CommandsInProgram*"]
    log = open(os.path.join(folder, name + ".log"), "w")
    return subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT), log


def run(benches, sizes, steps, cores, folder, ll):
    """Every (label, size, step) a process, as many at once as cores."""
    jobs = [(label, bench, size, step) for label, bench in benches for step in steps for size in sizes]
    running = {}
    while jobs or running:
        free = [c for c in cores if c not in running]
        while jobs and free:
            label, bench, size, step = jobs.pop(0)
            core = free.pop(0)
            running[core] = ((label, size, step),) + start(bench, size, (label, size, step), core, folder, ll)
        pid, status = os.wait()
        for core, (what, process, log) in list(running.items()):
            if process.pid == pid:
                process.returncode = os.waitstatus_to_exitcode(status)
                log.close()
                if process.returncode != 0:
                    print("%s: the bench ended with %d" % (job_name(*what), process.returncode), file=sys.stderr)
                del running[core]


def dumps(folder):
    """{label: {step: {size: path}}} from the dumps' names and their steps."""
    out = collections.defaultdict(lambda: collections.defaultdict(dict))
    for path in glob.glob(os.path.join(folder, "*.*.*")):
        label = os.path.basename(path).split("-", 1)[0]
        with open(path, errors="replace") as f:
            for line in f:
                if line.startswith("desc: Trigger: Client Request: "):
                    size, step = line.split(": ", 3)[-1].strip().split(" ", 1)
                    out[label][step][int(size)] = path
                    break
    return out


def totals(path):
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("summary:"):
                return dict(zip(EVENTS, (int(x) for x in line.split()[1:])))
    return {}


def last_level(counts):
    return counts["ILmr"] + counts["DLmr"] + counts["DLmw"]


def functions(path, inclusive):
    """{basename:function: (Ir, LL misses)}, inclusive or the function's own."""
    text = subprocess.run(["callgrind_annotate", "--inclusive=" + ("yes" if inclusive else "no"), "--tree=none",
                           "--auto=no", "--show=Ir,ILmr,DLmr,DLmw", "--threshold=" + ("99.9" if inclusive else "100"), path],
                          capture_output=True, text=True).stdout
    out = {}
    total = None
    for line in text.splitlines():
        match = ROW.match(line)
        if not match:
            continue
        where = re.sub(r" \[[^\]]*\]$", "", match.group(9))
        ir, il, dl, dw = (int((match.group(i) or "0").replace(",", "")) for i in (1, 3, 5, 7))
        if where == "PROGRAM TOTALS":
            total = ir
            continue
        # The step's whole cost shows under the bench's own frame in both
        # listings (where the counting was switched on): not a function's own.
        if not inclusive and ir == total:
            continue
        source, _, function = where.partition(":")
        key = os.path.basename(source) + ":" + function
        if key not in out or out[key][0] < ir:
            out[key] = (ir, il + dl + dw)
    return out


def growth(a, b):
    return "%.2fx" % (b / a) if a else "-"


def report(folder, sizes, top, over):
    for label, by_step in sorted(dumps(folder).items()):
        present = sorted({s for by_size in by_step.values() for s in by_size})
        small, large = (sizes[0], sizes[-1]) if sizes else (present[0], present[-1])
        print("%s: main thread's counts at %d / %d Gains, growth" % (label, small, large))
        print("  %-13s %27s %23s %23s" % ("step", "Ir", "D1 misses", "LL misses"))
        grown = []
        # In the bench's order: each command's steps in turn, the dumps numbered so.
        order = lambda item: [int(x) if x.isdigit() else x for x in re.split(r"[-.]", os.path.basename(
            min(item[1].values())))[2:]]
        for step, by_size in sorted(by_step.items(), key=order):
            if small not in by_size or large not in by_size:
                continue
            a, b = totals(by_size[small]), totals(by_size[large])
            d1a, d1b = a["D1mr"] + a["D1mw"], b["D1mr"] + b["D1mw"]
            lla, llb = last_level(a), last_level(b)
            print("  %-13s %6.0fM / %6.0fM %6s %6.2fM / %6.2fM %5s %6.2fM / %6.2fM %5s"
                  % (step, a["Ir"] / 1e6, b["Ir"] / 1e6, growth(a["Ir"], b["Ir"]), d1a / 1e6, d1b / 1e6,
                     growth(d1a, d1b), lla / 1e6, llb / 1e6, growth(lla, llb)))
            if top and (b["Ir"] > over * a["Ir"] or llb > over * lla):
                grown.append((step, by_size[small], by_size[large]))
        for step, path_a, path_b in grown:
            ratio = large / small
            for inclusive, title, rank in (
                    (True, "of most inclusive instructions", lambda a, b: -b[0]),
                    (False, "whose own instructions grow most past linear", lambda a, b: a[0] * ratio - b[0]),
                    (False, "whose own LL misses grow most past linear", lambda a, b: a[1] * ratio - b[1])):
                fa, fb = functions(path_a, inclusive), functions(path_b, inclusive)
                print("  %s, the functions %s at %d Gains: Ir and LL misses, growth" % (step, title, large))
                for key, (ir, ll) in sorted(fb.items(), key=lambda kv: rank(fa.get(kv[0], (0, 0)), kv[1]))[:top]:
                    ir_a, ll_a = fa.get(key, (0, 0))
                    print("    %8.1fM %6s %9d %6s  %s"
                          % (ir / 1e6, growth(ir_a, ir), ll, growth(ll_a, ll), key[:150]))


if __name__ == "__main__":
    opts, benches = options(sys.argv[1:])
    sizes = [int(s) for s in opts["sizes"].split(",")]
    if opts["from"]:
        report(opts["from"], [], int(opts["functions"]), float(opts["over"]))
        sys.exit(0)
    folder = opts["keep"] or tempfile.mkdtemp(prefix="nodlet-counts-")
    os.makedirs(folder, exist_ok=True)
    print("dumps in " + folder, flush=True)
    run([(label, os.path.abspath(bench)) for label, bench in benches], sizes, opts["steps"].split(),
        [c for c in opts["cores"].split(",") if c], folder, opts["ll"])
    report(folder, sizes, int(opts["functions"]), float(opts["over"]))
