#!/usr/bin/env python3
"""The running program's sound while its patch is edited, again and again.

    bench/app/program-edit-soak.py <Nodlet64> <output folder> [seconds] [gains]

Run by hand, not by CTest. Starts the program (as program-removal.py does:
Xvfb, openbox, fresh HOME and settings, the tip of the day off) on the
shipped patch with a chain of Gains (default 500) packed beside it and
linked only among themselves, on a JACK dummy server of the script's own
(48 kHz, period 256, its log kept: xruns). The Gains are selected with one
drag of the mouse and cut (Ctrl+X): the patch is the shipped one again and
the clipboard holds the Gains. Then, for the seconds (default 240), every
10 s: paste (Ctrl+V), undo (Ctrl+Z), redo (Shift+Ctrl+Z), group the pasted
Gains (Ctrl+G, Return in the group dialog) and undo, 2 s apart. jack_rec
records both output ports all along.

Prints one line: the edits made, for each channel the runs of exact zeros
of at least one period (256 samples) in the recording (the Pulse's own zero
runs are shorter): how many, their total and longest, and for each run the
edit it fell in; the "GraphTryLock() FAILED" lines of the program's log;
the xruns the server logged and how late its worst cycle came (the server
waits for the program's blocks, so a late block shows there, not as
zeros). The line goes to stdout and to <output folder>/results.txt; the
log, recording, server log and screenshots stay in
<output folder>/<label>-<gains>-soak/.

As a user runs it: SOAK_REALTIME=1 runs the server's clients' audio
threads at real-time priority (SCHED_FIFO 70, the program's JACK callback
among them); SOAK_CPUS=2,3 pins the program to those cores (taskset) and
SOAK_LOAD=K keeps K busy loops on the same cores for the whole recording,
so the GUI thread is descheduled as on a loaded machine. The line also
gives the machine's load averages at the start and the end of the
recording, and the least and most 1-minute load seen in it (read every
cycle). NODLET_BENCH_SERVER names the server (one of the machine's
eight JACK slots); NODLET_BENCH_SERVER_CPUS=2,3 pins the server and
jack_rec to those cores (the server's and the recorder's threads wait
for a core like the program's: see events.txt).

SOAK_REVERB=1 plays the shipped patch through a VST 2.x reverb: Debian's
ZamVerb (zam-plugins, /usr/lib/vst/ZamVerb-vst.so, its own settings) takes
the Pan's two outputs and feeds the audio output, so the untouched chain
runs through the plug-in while the Gains beside it are edited. The program
searches only a folder of the run holding a link to that file; its type id
is asked of nodlet-probe beside the program. The line says "reverb".

All along the recording the main window is pinged (_NET_WM_PING) every
50 ms on a display connection of its own; the line gives the longest wait
for an answer, the edit its ping was sent in, how many waited longer than
500 ms (a ping unanswered at the end counts with its wait so far), the
longest wait of the pings sent in each edit, and for each edit the median
over the cycles of its longest wait in a cycle, with the cycles' waits.
Every ping's wait is kept in <label>-<gains>-soak/pings.txt (seconds from
the first ping, the wait in ms, the edit).

SOAK_PRIVATE_SHM=1 runs the whole soak in a mount namespace of its own
with a private /dev/shm (root only: unshare -m, a tmpfs there), so its
server, the program and jack_rec share a JACK registry of their own rather
than the machine's (eight servers, and full when other servers left their
entries).

Every edit, silent run, late cycle (the server's "XRun = <us> usec", each
line stamped with the host clock as the server writes it) and FAILED line
(by the log line's own time, when the main thread wrote it) goes, in time
order and placed in its cycle and edit with the seconds since that edit's
key, to <label>-<gains>-soak/events.txt; the line gives the late cycles
and FAILED lines by edit. threads.txt holds the program's threads with
their scheduling policy and real-time priority after the first cycle; the
line ends with the kernel's counters of compaction stalls and huge pages
over the recording (/proc/vmstat: machine-wide).

SOAK_WAITS=1 ties each late cycle to the real-time thread (program, server
or jack_rec) that waited for a core in it and to the task that held the
core (bench/app/soak-waits.py: perf, machine-wide, filtered to those
threads); events.txt gives each late cycle's waits over 0.5 ms, the line
counts the late cycles of 5 ms or more by their longest wait.

SOAK_TRIES=1 makes every cycle a like try: the Gains are copied instead of
cut (the patch keeps them, the paste adds as many beside them) and each
cycle ends with a second undo, of the paste, 2 s after the undo of the
group; so the patch is the same at the start of every cycle (without it
each cycle leaves one paste more on the canvas). The cycles are then 12 s.
"""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def _load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


removal = _load("program_removal", "program-removal.py")
waits_of = _load("soak_waits", "soak-waits.py")
held = _load("program_held_edits", "program-held-edits.py")
xdo = removal.xdo
RATE = held.RATE
PERIOD = held.PERIOD
REVERB = "/usr/lib/vst/ZamVerb-vst.so"
EDITS = (("paste", "ctrl+v"), ("undo paste", "ctrl+z"), ("redo paste", "shift+ctrl+z"), ("group", "ctrl+g"),
         ("undo group", "ctrl+z"))
# SOAK_TRIES=1: the Gains are copied, not cut, and each cycle ends with the
# paste undone, so every cycle starts from the same patch.
TRIES_EDITS = EDITS + (("undo paste again", "ctrl+z"),)


def gains_patch(path, n):
    """The shipped patch, and n Gains in a chain of their own where
    program-held-edits.py packs its Gains (one drag selects them)."""
    held.held_patch(path, n)
    text = open(path, encoding="latin-1").read()
    pan = re.search(r'<Nodlet id="(UID_\d+)" type="com.tarvik.Pan"', text).group(1)
    # Back to the Pan's own cable: the first Gain from it, the last into the output.
    first = re.search(r'\t\t<Link producerId="%s" producerChannel="0" listenerId="UID_1000" listenerChannel="0"/>\n'
                      % pan, text)
    last = re.search(r'\t\t<Link producerId="UID_%d" producerChannel="0" listenerId="(UID_\d+)" '
                     r'listenerChannel="(\d+)"/>\n' % (999 + n), text)
    text = text.replace(first.group(0), "").replace(
        last.group(0), '\t\t<Link producerId="%s" producerChannel="0" listenerId="%s" listenerChannel="%s"/>\n'
        % (pan, last.group(1), last.group(2)))
    open(path, "w", encoding="latin-1").write(text)


def reverb_type(app):
    """The type id the program gives the reverb (its probe's first record)."""
    probe = os.path.join(os.path.dirname(app), "nodlet-probe")
    answer = subprocess.run(["sh", "-c", '"$0" vst2 "$1" 3>&1 >/dev/null 2>&1', probe, REVERB],
                            capture_output=True, text=True).stdout
    for line in answer.splitlines():
        if line.startswith("R "):
            return line[2:].split(";")[5]
    raise SystemExit("%s found no plug-in in %s (zam-plugins): %s" % (probe, REVERB, answer.strip()))


def reverb_patch(path, type_id):
    """The patch at path with the reverb between its Pan and the output,
    which moves right to make room (the drag over the Gains misses both)."""
    text = open(path, encoding="latin-1").read()
    pan = re.search(r'<Nodlet id="(UID_\d+)" type="com.tarvik.Pan"', text).group(1)
    out = re.search(r'<Nodlet id="(UID_\d+)" type="AudioDuplex_0"', text).group(1)
    text = re.sub(r'(type="AudioDuplex_0" processingMode="process">\n\t+<Geometry x=")(\d+)"',
                  lambda m: '%s%d"' % (m.group(1), int(m.group(2)) + 160), text)
    for channel in (0, 1):
        text = text.replace('<Link producerId="%s" producerChannel="%d" listenerId="%s" listenerChannel="%d"/>'
                            % (pan, channel, out, channel),
                            '<Link producerId="%s" producerChannel="%d" listenerId="UID_900" listenerChannel="%d"/>\n'
                            '\t\t<Link producerId="UID_900" producerChannel="%d" listenerId="%s" listenerChannel="%d"/>'
                            % (pan, channel, channel, channel, out, channel))
    module = ('\t\t<Nodlet id="UID_900" type="%s" displayName="ZamVerb" processingMode="process">\n'
              '\t\t\t<Geometry x="680" y="100" w="120" h="60"/>\n'
              '\t\t\t<ChannelConfig numSampleIn="2" numSampleOut="2" numMidiIn="0" numMidiOut="0" numFreqIn="0" '
              'numFreqOut="0" numMagIn="0" numMagOut="0" numDiscIn="0" numDiscOut="0"/>\n'
              '\t\t</Nodlet>\n' % type_id)
    first_link = text.index("\t\t<Link ")
    open(path, "w", encoding="latin-1").write(text[:first_link] + module + text[first_link:])


class Pings(threading.Thread):
    """Pings the window every 50 ms on a display connection of its own
    until stopped; keeps the longest wait for an answer, the edit (edit())
    its ping was sent in, and the waits over 500 ms."""

    def __init__(self, window, edit):
        super().__init__(daemon=True)
        self.window, self.edit = window, edit
        self.stopped = threading.Event()
        self.worst, self.worst_edit, self.late = 0.0, "none", 0
        self.by_edit = {}  # edit: its longest wait
        self.waits = []  # (when sent, wait, edit) of every ping

    def note(self, wait, edit, at):
        self.waits.append((at, wait, edit))
        if wait > 0.5:
            self.late += 1
        if wait > self.worst:
            self.worst, self.worst_edit = wait, edit
        self.by_edit[edit] = max(wait, self.by_edit.get(edit, 0.0))

    def summary(self):
        return "longest ping answer %.0f ms (at %s), %d over 500 ms (longest by edit: %s)" % (
            1000.0 * self.worst, self.worst_edit, self.late,
            ", ".join("%s %.0f ms" % (e, 1000.0 * w) for e, w in sorted(self.by_edit.items())))

    def run(self):
        x = removal.X()
        sent = {}
        next_ping = time.monotonic()
        while not self.stopped.is_set():
            if time.monotonic() >= next_ping:
                sent[x.send_ping(self.window)] = (time.monotonic(), self.edit())
                next_ping += 0.05
            x.wait(0.005)
            now = time.monotonic()
            for stamp in x.answers():
                if stamp in sent:
                    at, edit = sent.pop(stamp)
                    self.note(now - at, edit, at)
        now = time.monotonic()
        for at, edit in sent.values():
            self.note(now - at, edit, at)

    def medians(self):
        """Each edit's longest wait in each cycle (a cycle begins at each
        paste), and their median over the cycles, in ms."""
        cycles = []
        previous = None
        for _, wait, edit in sorted(self.waits, key=lambda w: w[0]):
            if edit == "paste" and previous != "paste":
                cycles.append({})
            previous = edit
            if cycles:
                cycles[-1][edit] = max(wait, cycles[-1].get(edit, 0.0))
        parts = []
        for edit, _ in TRIES_EDITS:
            worst = sorted(1000.0 * c[edit] for c in cycles if edit in c)
            if worst:
                parts.append("%s %.0f ms (%s)" % (edit, worst[len(worst) // 2], " ".join("%.0f" % w for w in worst)))
        return "median of the cycles' longest waits: " + ", ".join(parts)

    def write(self, path):
        """Every ping's wait, one a line: seconds from the first ping, the
        wait in ms and the edit it was sent in."""
        start = min((at for at, _, _ in self.waits), default=0.0)
        with open(path, "w") as f:
            for at, wait, edit in sorted(self.waits):
                f.write("%.3f %.0f %s\n" % (at - start, 1000.0 * wait, edit))


def late_cycles(jack_log):
    """How late (ms) each cycle was that the dummy driver's log tells of
    ("XRun = <us> usec"). The server runs in sync mode: it waits for the
    program's block, so a block the program is late with shows here, not
    as zeros in the recording."""
    text = open(jack_log, errors="replace").read()
    return [int(m.group(1)) / 1000.0 for m in re.finditer(r"XRun = (\d+) usec", text)]


def zero_runs(samples):
    """(start, length) of each run of at least PERIOD exact zeros."""
    runs = []
    run = 0
    for k, v in enumerate(samples):
        if v == 0:
            run += 1
            continue
        if run >= PERIOD:
            runs.append((k - run, run))
        run = 0
    if run >= PERIOD:
        runs.append((len(samples) - run, run))
    return runs


def soak_patch(app, out, n, reverb):
    """The run's step name, its patch and the folders searched for VST 2.x
    plug-ins (only a link to the reverb with it, else none)."""
    step = "soak-reverb" if reverb else "soak"
    patch = os.path.join(out, "%s-%d.nodlet" % (step, n))
    gains_patch(patch, n)
    if not reverb:
        return step, patch, ""
    reverb_patch(patch, reverb_type(app))
    vst_folders = os.path.join(out, "reverb-vst")
    os.makedirs(vst_folders, exist_ok=True)
    link = os.path.join(vst_folders, os.path.basename(REVERB))
    if not os.path.lexists(link):
        os.symlink(REVERB, link)
    return step, patch, vst_folders


def edit_at(keys, t):
    """The edit a moment t (seconds into the recording) fell in: (cycle,
    edit, seconds since its key), cycle 0 and "before the edits" before the
    first. An edit begins 50 ms before its key is sent (xdotool's own start)."""
    edit = (0, "before the edits", t)
    for at, what, cycle in keys:
        if at <= t + 0.05:
            edit = (cycle, what, t - at)
    return edit


def where(keys, t):
    """An event at t (seconds into the recording) by its edit: "c<cycle>
    <edit> +<seconds after the key>"."""
    cycle, edit, after = edit_at(keys, t)
    return "%s %+.2f s" % (edit, after) if not cycle else "c%d %s %+.2f s" % (cycle, edit, after)


def log_times(log, text):
    """The host clock seconds of the program's log lines that hold text
    (each line: level, thread, microseconds, text)."""
    times = []
    for line in open(log, encoding="latin-1"):
        if text in line:
            fields = line.split(":", 3)
            try:
                times.append(int(fields[2]) / 1e6)
            except (IndexError, ValueError):
                pass
    return times


def vmstat(names):
    """The kernel's counters of those names (machine-wide)."""
    counts = {}
    for line in open("/proc/vmstat"):
        name, value = line.split()
        if name in names:
            counts[name] = int(value)
    return counts


# Compaction stalls and huge pages made by faults and by khugepaged: a
# thread that touches memory fresh from an edit may wait for either.
VMSTAT = ("compact_stall", "compact_fail", "thp_fault_alloc", "thp_collapse_alloc", "pgmajfault")


def threads(pid):
    """Each thread of the process: (tid, name, scheduling policy, real-time
    priority), from /proc."""
    rows = []
    policies = {0: "OTHER", 1: "FIFO", 2: "RR", 3: "BATCH", 5: "IDLE", 6: "DEADLINE"}
    for tid in sorted(os.listdir("/proc/%d/task" % pid), key=int):
        try:
            stat = open("/proc/%d/task/%s/stat" % (pid, tid)).read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        rows.append((int(tid), name, policies.get(int(fields[38]), fields[38]), int(fields[37])))
    return rows


def silence_parts(wav, keys):
    """For each channel of the recording its silent runs and the edits they
    fell in, and the length recorded."""
    parts = []
    placed = {}
    try:
        channels = held.read_channels(wav)
        for name, samples in zip(("left", "right"), channels):
            runs = zero_runs(samples)
            placed[name] = [(begin / RATE, length / RATE) for begin, length in runs]
            longest = max((length for _, length in runs), default=0)
            where = {}
            for begin, _ in runs:
                edit = edit_at(keys, begin / RATE)[1]
                where[edit] = where.get(edit, 0) + 1
            parts.append("%s: %d silent runs, %.1f ms in all, longest %.1f ms (%s)" % (
                name, len(runs), 1000.0 * sum(length for _, length in runs) / RATE, 1000.0 * longest / RATE,
                ", ".join("%d at %s" % (c, e) for e, c in sorted(where.items())) or "none"))
        parts.append("recorded %.1f s" % (len(channels[0]) / RATE))
    except (OSError, EOFError, SystemExit) as e:
        parts.append("no recording (%s)" % e)
    return parts, placed


def write_events(folder, t_rec, keys, placed, late_at, failed_at, waits):
    """Writes every edit, silent run, late cycle and FAILED line of the
    recording, in time order, to events.txt (seconds into the recording,
    what, where; with waits, a late cycle's waits for a core); the summary
    of the late cycles and the FAILED lines by edit, for the result's line.
    A FAILED line's time is when the log got it (the block posts it; the
    main thread writes it)."""
    rows = [(at, "key %s" % what, "c%d" % cycle) for at, what, cycle in keys]
    for channel, runs in placed.items():
        rows += [(at, "silent %s %.1f ms" % (channel, 1000.0 * length), where(keys, at)) for at, length in runs]
    waited = {}  # late cycle: the longest wait in it
    for at, late in late_at:
        found = waits_of.in_cycle(waits, at + t_rec, late / 1000.0) if waits is not None else []
        if found:
            waited[at] = max(found)
        rows.append((at, "late cycle %.1f ms" % late, where(keys, at) + "".join(
            "; " + waits_of.describe(w) for w in found)))
    rows += [(at, "GraphTryLock() FAILED", where(keys, at)) for at in failed_at]
    with open(os.path.join(folder, "events.txt"), "w") as f:
        f.write("# the recording from host clock %.6f s\n" % t_rec)
        for at, what, place in sorted(rows):
            f.write("%.3f %s: %s\n" % (at, what, place))

    def by_edit(times):
        counts = {}
        for at in times:
            edit = edit_at(keys, at)[1]
            counts[edit] = counts.get(edit, 0) + 1
        return ", ".join("%d at %s" % (c, e) for e, c in sorted(counts.items())) or "none"

    line = "late cycles by edit: %s (%s); FAILED lines by edit: %s" % (
        by_edit([at for at, _ in late_at]),
        ", ".join("%.1f ms at %s" % (late, where(keys, at)) for at, late in late_at) or "none",
        by_edit(failed_at))
    if waits is None:
        return line
    # Which thread waited longest in each late cycle of 5 ms or more, and behind what.
    counts = {}
    for at, late in late_at:
        if late >= 5.0:
            w = waited.get(at)
            who = "%s behind %s" % (w[2].split("/")[0], re.sub(r"/\d+$", "", w[4].split(" ")[0])) if w else "no wait found"
            counts[who] = counts.get(who, 0) + 1
    return line + "; the late cycles of 5 ms or more by their longest wait for a core: " + (
        ", ".join("%d %s" % (c, who) for who, c in sorted(counts.items(), key=lambda i: -i[1])) or "none")


def soak(app, out, label, seconds, n, jack_log):
    reverb = os.environ.get("SOAK_REVERB") == "1"
    step, patch, vst_folders = soak_patch(app, out, n, reverb)
    cpus = os.environ.get("SOAK_CPUS", "")
    prefix = ["taskset", "-c", cpus] if cpus else []
    folder, log, proc = removal.start_program(app, out, label, n, step, patch, prefix, vst_folders)
    pid = proc.pid
    x = removal.X()
    window = held.main_window(x, log, pid)
    held.drag_select(window)
    removal.settle(x, pid, window, 1.0)
    tries = os.environ.get("SOAK_TRIES") == "1"
    edits = TRIES_EDITS if tries else EDITS
    xdo("key", "ctrl+c" if tries else "ctrl+x")
    removal.settle(x, pid, window, 2.0)
    subprocess.run(["import", "-window", "root", folder + "/cut.png"], capture_output=True)
    failed_before = open(log, encoding="latin-1").read().count("GraphTryLock() FAILED")
    ports = sorted(p for p in subprocess.run(["jack_lsp"], capture_output=True, text=True).stdout.split()
                   if re.match(r"^Nodlet:out_[01]$", p))
    if not ports:
        raise SystemExit("the program has no output ports on the server (not playing through JACK)")
    wav = folder + "/recording.wav"
    xruns_before = held.xrun_lines(jack_log)
    lates_before = len(late_cycles(jack_log))
    stamped_before = len(held.stamped_lines(jack_log))
    rec = subprocess.Popen(held.server_cpus() + ["jack_rec", "-f", wav, "-d", str(seconds + 5), "-b", "16"] + ports,
                           stdout=open(folder + "/jack_rec.out", "w"), stderr=subprocess.STDOUT)
    loads = [subprocess.Popen(prefix + ["sh", "-c", "while :; do :; done"])
             for _ in range(int(os.environ.get("SOAK_LOAD", "0")))]
    load_start = open("/proc/loadavg").read().split()[:3]
    time.sleep(1.0)
    t_rec = time.monotonic() - 1.0
    waits = waits_of.Waits(folder, [pid, rec.pid, waits_of.server_pid(os.environ.get("JACK_DEFAULT_SERVER", ""))],
                           seconds + 4) if os.environ.get("SOAK_WAITS") == "1" else None
    keys = []  # (seconds into the recording, edit)
    load_seen = [float(load_start[0])]
    pings = Pings(window, lambda: keys[-1][1] if keys else "before the edits")
    vm_start = vmstat(VMSTAT)
    pings.start()
    t_end = t_rec + seconds
    cycle = 0
    period = 2.0 * len(edits)
    while time.monotonic() + period <= t_end:
        t_cycle = time.monotonic()
        for i, (name, key) in enumerate(edits):
            while time.monotonic() < t_cycle + 2.0 * i:
                time.sleep(0.01)
            keys.append((time.monotonic() - t_rec, name, cycle + 1))
            xdo("key", key)
            if name == "group":
                held.answer_dialog(pid, window, 0.3)
        if cycle == 0:
            subprocess.run(["import", "-window", "root", folder + "/cycle.png"], capture_output=True)
            with open(os.path.join(folder, "threads.txt"), "w") as f:
                for row in threads(pid):
                    f.write("%d %s %s %d\n" % row)
        load_seen.append(float(open("/proc/loadavg").read().split()[0]))
        cycle += 1
        while time.monotonic() < t_cycle + period:
            time.sleep(0.01)
    pings.stopped.set()
    pings.join()
    pings.write(os.path.join(folder, "pings.txt"))
    try:
        rec.wait(seconds + 30)
    except subprocess.TimeoutExpired:
        rec.kill()
    load_end = open("/proc/loadavg").read().split()[:3]
    for p in loads:
        p.kill()
        p.wait()
    vm_end = vmstat(VMSTAT)
    xruns = held.xrun_lines(jack_log) - xruns_before
    lates = late_cycles(jack_log)[lates_before:]
    late_at = [(at - t_rec, int(m.group(1)) / 1000.0) for at, text in held.stamped_lines(jack_log)[stamped_before:]
               if at is not None for m in [re.search(r"XRun = (\d+) usec", text)] if m]
    # The next run of the same server name writes over its log.
    shutil.copy(jack_log, os.path.join(folder, "jackd.log"))
    failed = open(log, encoding="latin-1").read().count("GraphTryLock() FAILED") - failed_before
    failed_at = [t - t_rec for t in log_times(log, "GraphTryLock() FAILED")[failed_before:]]
    subprocess.run(["import", "-window", "root", folder + "/end.png"], capture_output=True)
    removal.stop(proc)

    parts, placed = silence_parts(wav, keys)
    events = write_events(folder, t_rec, keys, placed, late_at, failed_at, waits.read() if waits else None)
    setting = "server %s, program on cores %s beside %d busy loops, load %s to %s, 1-minute load %.2f-%.2f" % (
        "SCHED_FIFO 70" if os.environ.get("SOAK_REALTIME") == "1" else "without real-time priority",
        cpus or "any", len(loads), "/".join(load_start), "/".join(load_end), min(load_seen), max(load_seen))
    line = "%s soak%s N=%d (%s): %d cycles of paste, undo, redo, group, undo%s; %s; %d GraphTryLock() FAILED lines; " \
           "xruns %d (the worst cycle %.1f ms late); %s; %s; %s; kernel: %s; exit %s" % (
               label, " reverb" if reverb else "", n, setting, cycle, ", undo" if tries else "", "; ".join(parts),
               failed, xruns, max(lates, default=0.0), events, pings.summary(), pings.medians(),
               ", ".join("%s %d" % (k, vm_end.get(k, 0) - vm_start.get(k, 0)) for k in VMSTAT), proc.returncode)
    print(line, flush=True)
    with open(os.path.join(out, "results.txt"), "a") as f:
        f.write(line + "\n")


def inner(args):
    app, out, label, seconds, n, jack_log = args[0], args[1], args[2], int(args[3]), int(args[4]), args[5]
    soak(app, out, label, seconds, n, jack_log)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inner":
        inner(sys.argv[2:])
        return
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    app, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = sys.argv[3] if len(sys.argv) > 3 else "240"
    n = sys.argv[4] if len(sys.argv) > 4 else "500"
    label = os.environ.get("LABEL") or os.path.basename(os.path.dirname(os.path.dirname(app))) or "app"
    os.makedirs(out, exist_ok=True)
    if os.environ.get("SOAK_PRIVATE_SHM") == "1":
        # Once, in a mount namespace of the run's own with its own /dev/shm.
        os.environ["SOAK_PRIVATE_SHM"] = "in place"
        os.execvp("unshare", ["unshare", "-m", "sh", "-c", 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"',
                              "sh", sys.executable] + sys.argv)
    sys.exit(held.on_own_server(__file__, "nodlet-soak", out, [app, out, label, seconds, n],
                                realtime=os.environ.get("SOAK_REALTIME") == "1"))

if __name__ == "__main__":
    main()
