#!/usr/bin/env python3
"""The running program's sound while a module goes onto a DSP worker and off
it again, again and again.

    bench/app/program-worker-assign.py <Nodlet64> <output folder> [seconds] [gains]

Run by hand, not by CTest. Starts the program as program-edit-soak.py does
(Xvfb, openbox, fresh HOME and settings, a JACK dummy server of its own at
48 kHz, period 256; NODLET_BENCH_SERVER names it) on the shipped patch with
a chain of Gains (default 2000) packed beside it, linked only among
themselves; the program makes its DSP workers as it always does (one fewer
than the machine's cores). Every 2.5 s for the seconds (default 60) the
pack's last Gain is right-clicked and "MP Assign" / "1" chosen
in its menu: the Gain goes onto the first worker, and off it again the next
time. jack_rec records both output ports all along.

Prints one line: the assignments made, for each channel the runs of exact
zeros of at least one period in the recording (the shipped patch plays on
through them: none is its own), and the "GraphTryLock() FAILED" lines of the
program's log; to stdout and <output folder>/results.txt. The log,
recording and screenshots stay in <output folder>/<label>-<gains>-assign/.

CLICK_AT=x,y is where the Gain is right-clicked in the main window (the
default: the label of the pack's last Gain at 1280x1024); ASSIGN_PROBE=1
only opens its "MP Assign" submenu and takes a screenshot (menu.png).
"""
import importlib.util
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


# The soak's own helpers (program start, recording, silent runs).
_spec = importlib.util.spec_from_file_location("program_edit_soak", os.path.join(HERE, "program-edit-soak.py"))
soak = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(soak)
removal = soak.removal
held = soak.held
xdo = removal.xdo
# The label of the pack's last Gain in the main window (CLICK_AT=x,y).
CLICK = tuple(int(v) for v in os.environ.get("CLICK_AT", "926,183").split(","))


def open_worker_menu(window):
    """Right-clicks the Gain and walks its menu by keys to "MP Assign"'s
    submenu, its first item ("1") chosen: the module menu ends with "MP
    Assign", "Processing Mode" and "Control from MIDI"."""
    xdo("mousemove", "--window", str(window), str(CLICK[0]), str(CLICK[1]))
    xdo("click", "3")
    time.sleep(0.4)
    for key in ("Up", "Up", "Up", "Right"):
        xdo("key", key)
        time.sleep(0.1)


def assign_once(window):
    """The first worker chosen in the Gain's "MP Assign"."""
    open_worker_menu(window)
    xdo("key", "Return")


def run(app, out, label, seconds, n, jack_log):
    patch = os.path.join(out, "assign-%d.nodlet" % n)
    soak.gains_patch(patch, n)
    folder, log, proc = removal.start_program(app, out, label, n, "assign", patch)
    pid = proc.pid
    x = removal.X()
    window = held.main_window(x, log, pid)
    removal.settle(x, pid, window, 1.0)
    if os.environ.get("ASSIGN_PROBE") == "1":
        open_worker_menu(window)
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", folder + "/menu.png"], capture_output=True)
        xdo("key", "Escape")
        xdo("key", "Escape")
        removal.stop(proc)
        return
    failed_before = open(log, encoding="latin-1").read().count("GraphTryLock() FAILED")
    assigned_before = open(log, encoding="latin-1").read().count("to worker thread 0")
    ports = sorted(p for p in subprocess.run(["jack_lsp"], capture_output=True, text=True).stdout.split()
                   if p in ("Nodlet:out_0", "Nodlet:out_1"))
    if not ports:
        raise SystemExit("the program has no output ports on the server (not playing through JACK)")
    wav = folder + "/recording.wav"
    rec = subprocess.Popen(["jack_rec", "-f", wav, "-d", str(seconds + 5), "-b", "16"] + ports,
                           stdout=open(folder + "/jack_rec.out", "w"), stderr=subprocess.STDOUT)
    load_start = open("/proc/loadavg").read().split()[:3]
    time.sleep(1.0)
    t_rec = time.monotonic() - 1.0
    keys = []
    made = 0
    while time.monotonic() + 2.5 <= t_rec + seconds:
        t = time.monotonic()
        keys.append((t - t_rec, "assign %d" % (made + 1), made + 1))
        assign_once(window)
        if made == 0:
            subprocess.run(["import", "-window", "root", folder + "/assigned.png"], capture_output=True)
        made += 1
        while time.monotonic() < t + 2.5:
            time.sleep(0.01)
    try:
        rec.wait(seconds + 30)
    except subprocess.TimeoutExpired:
        rec.kill()
    load_end = open("/proc/loadavg").read().split()[:3]
    text = open(log, encoding="latin-1").read()
    failed = text.count("GraphTryLock() FAILED") - failed_before
    # Each assignment logs "Adding ... to worker thread 0", each undoing one
    # "Removing ... from worker thread 0".
    added = text.count("to worker thread 0") - assigned_before
    removed = text.count("from worker thread 0")
    subprocess.run(["import", "-window", "root", folder + "/end.png"], capture_output=True)
    removal.stop(proc)
    parts, _ = soak.silence_parts(wav, keys)
    line = "%s assign N=%d: %d menu choices (%d onto worker 1, %d off it), load %s to %s; %s; " \
           "%d GraphTryLock() FAILED lines; exit %s" % (
               label, n, made, added, removed, "/".join(load_start), "/".join(load_end), "; ".join(parts), failed,
               proc.returncode)
    print(line, flush=True)
    with open(os.path.join(out, "results.txt"), "a") as f:
        f.write(line + "\n")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inner":
        a = sys.argv[2:]
        run(a[0], a[1], a[2], int(a[3]), int(a[4]), a[5])
        return
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    app, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = sys.argv[3] if len(sys.argv) > 3 else "60"
    n = sys.argv[4] if len(sys.argv) > 4 else "2000"
    label = os.environ.get("LABEL") or os.path.basename(os.path.dirname(os.path.dirname(app))) or "app"
    os.makedirs(out, exist_ok=True)
    sys.exit(held.on_own_server(__file__, "nodlet-assign", out, [app, out, label, seconds, n]))


if __name__ == "__main__":
    main()
