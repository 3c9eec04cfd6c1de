#!/usr/bin/env python3
"""Sets workload W2 beside its Pd patch: in interleaved rounds, the whole
`pd -batch` render of the patch w2-patch.py writes, and nodlet_w2's block-64
case (engine and plain loops), each on the same one core; prints each
round and the medians. Without pd on the path only nodlet_w2 runs.

    run-w2.py NODLET_W2 [--seconds S] [--rounds R] [--core C]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("nodlet_w2")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--core", type=int, default=0)
    args = parser.parse_args()

    pin = ["taskset", "-c", str(args.core)]
    pd = shutil.which("pd")
    with tempfile.TemporaryDirectory() as folder:
        patch = os.path.join(folder, "w2.pd")
        with open(patch, "w") as out:
            subprocess.run([sys.executable, os.path.join(HERE, "w2-patch.py"), "--seconds", str(args.seconds)],
                           stdout=out, check=True)
        pd_times, engine, limit = [], [], []
        for r in range(args.rounds):
            if pd:
                start = time.monotonic()
                subprocess.run(pin + [pd, "-batch", "-nosound", "-nomidi", "-noprefs", "-r", "48000", patch],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)
                pd_times.append(time.monotonic() - start)
            line = subprocess.run(pin + [args.nodlet_w2, "--case", "64", "--seconds", str(args.seconds),
                                         "--repeats", "1"], check=True, capture_output=True, text=True).stdout
            m = re.search(r"limit\s+([0-9.]+) s\s+engine\s+([0-9.]+) s", line)
            limit.append(float(m.group(1)))
            engine.append(float(m.group(2)))
            print(f"round {r + 1}: " + (f"pd {pd_times[-1]:.3f} s  " if pd else "") +
                  f"engine {engine[-1]:.3f} s  plain loops {limit[-1]:.3f} s", flush=True)
    med = statistics.median
    print(f"medians of {args.rounds}: engine {med(engine):.3f} s, plain loops {med(limit):.3f} s "
          f"({med(engine) / med(limit):.2f}x)" + (f", pd -batch {med(pd_times):.3f} s "
                                                  f"(engine / pd {med(engine) / med(pd_times):.2f}x)" if pd else ""))


if __name__ == "__main__":
    main()
