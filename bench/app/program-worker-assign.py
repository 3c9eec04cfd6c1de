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

GROUP_DEPTH=1 (or 2) moves a member of a group instead: the shipped patch's
left channel runs from its Pan through a group (holding, at 2, a group of its
own between its pins) with one Gain between the innermost pins; the group
is entered on the main canvas by a Ctrl double click on it (OPEN_AT=x,y on the
screen, and again for the inner one at OPEN_INNER_AT=x,y), and the Gain inside right-clicked
there (CLICK_AT, on the screen then; its default the Gain's label on the
group's canvas).
The group's output keeps its block before while a step fences it, so no run
of zeros on either channel is the step's own.
"""
import importlib.util
import os
import re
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
DEPTH = int(os.environ.get("GROUP_DEPTH", "0"))
CLICK = tuple(int(v) for v in os.environ.get("CLICK_AT", "926,183" if DEPTH == 0 else "560,671").split(","))
OPEN = tuple(int(v) for v in os.environ.get("OPEN_AT", "930,671").split(","))
OPEN_INNER = tuple(int(v) for v in os.environ.get("OPEN_INNER_AT", "549,671").split(","))


def group_patch(path, depth):
    """The patch at path with its Pan's left output running through a group
    (depth 2: a group inside a group) holding one Gain; the output moves
    right to make room, as reverb_patch's does."""
    text = open(path, encoding="latin-1").read()
    pan = re.search(r'<Nodlet id="(UID_\d+)" type="com.tarvik.Pan"', text).group(1)
    out = re.search(r'<Nodlet id="(UID_\d+)" type="AudioDuplex_0"', text).group(1)
    text = re.sub(r'(type="AudioDuplex_0" processingMode="process">\n\t+<Geometry x=")(\d+)"',
                  lambda m: '%s%d"' % (m.group(1), int(m.group(2)) + 160), text)
    text = text.replace('<Link producerId="%s" producerChannel="0" listenerId="%s" listenerChannel="0"/>' % (pan, out),
                        '<Link producerId="%s" producerChannel="0" listenerId="UID_950" listenerChannel="0"/>\n'
                        '\t\t<Link producerId="UID_950" producerChannel="0" listenerId="%s" listenerChannel="0"/>'
                        % (pan, out))

    def group(uid, inner, tabs):
        t = "\t" * tabs
        return ('%s<NodletGroup id="UID_%d" displayName="Worked" zoom="1" processingMode="process" version="1.0">\n'
                '%s\t<Geometry x="%d" y="100" w="120" h="60"/>\n'
                '%s\t<Channel index="0" name="In" direction="input" type="samples"/>\n'
                '%s\t<Channel index="0" name="Out" direction="output" type="samples"/>\n'
                '%s'
                '%s\t<Link producerId="UID_%d" producerChannel="0" listenerId="UID_%d" listenerChannel="0"/>\n'
                '%s\t<Link producerId="UID_%d" producerChannel="0" listenerId="UID_%d" listenerChannel="0"/>\n'
                '%s</NodletGroup>\n' % (t, uid, t, 680 if tabs == 2 else 300, t, t, inner, t, uid, uid + 1, t,
                                        uid + 1, uid, t))

    gain = ('\t\t\t<Nodlet id="UID_%d" type="com.tarvik.Gain" processingMode="process">\n'
            '\t\t\t\t<Geometry x="300" y="100" w="120" h="60"/>\n'
            '\t\t\t\t<ChannelConfig numSampleIn="1" numSampleOut="1" numMidiIn="0" numMidiOut="0" numFreqIn="0" '
            'numFreqOut="0" numMagIn="0" numMagOut="0" numDiscIn="0" numDiscOut="0"/>\n'
            '\t\t\t</Nodlet>\n' % (950 + depth))
    if depth == 2:
        gain = "\n".join("\t" + line if line else line for line in gain.split("\n"))
        module = group(950, group(951, gain, 3), 2)
    else:
        module = group(950, gain, 2)
    first_link = text.index("\t\t<Link ")
    open(path, "w", encoding="latin-1").write(text[:first_link] + module + text[first_link:])


def open_group(window):
    """The group entered on the main canvas (and the one inside it) by a
    double click with Ctrl held, as a user enters one."""
    for at in (OPEN, OPEN_INNER)[:DEPTH]:
        xdo("mousemove", str(at[0]), str(at[1]))
        xdo("keydown", "ctrl")
        xdo("click", "--repeat", "2", "--delay", "80", "1")
        xdo("keyup", "ctrl")
        time.sleep(1.0)


def open_worker_menu(window):
    """Right-clicks the Gain and walks its menu by keys to "MP Assign"'s
    submenu, its first item ("1") chosen: the module menu ends with "MP
    Assign", "Processing Mode" and "Control from MIDI"."""
    xdo("mousemove", *(["--window", str(window)] if DEPTH == 0 else []), str(CLICK[0]), str(CLICK[1]))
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
    if DEPTH:
        group_patch(patch, DEPTH)
    folder, log, proc = removal.start_program(app, out, label, n, "assign", patch)
    pid = proc.pid
    x = removal.X()
    window = held.main_window(x, log, pid)
    removal.settle(x, pid, window, 1.0)
    if DEPTH:
        subprocess.run(["import", "-window", "root", folder + "/patch.png"], capture_output=True)
        open_group(window)
        removal.settle(x, pid, window, 1.0)
        subprocess.run(["import", "-window", "root", folder + "/group.png"], capture_output=True)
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
    line = "%s assign N=%d%s: %d menu choices (%d onto worker 1, %d off it), load %s to %s; %s; " \
           "%d GraphTryLock() FAILED lines; exit %s" % (
               label, n, " (a member %d deep)" % DEPTH if DEPTH else "", made, added, removed, "/".join(load_start), "/".join(load_end), "; ".join(parts), failed,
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
