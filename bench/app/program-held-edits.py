#!/usr/bin/env python3
"""What a held edit of a large patch does to the sound of the running program.

    bench/app/program-held-edits.py <Nodlet64> <output folder> [sizes...] [--steps=delete,...]

Run by hand, not by CTest. For each size N (default 5000 10000) and each
step, starts the program afresh (as program-removal.py does: Xvfb, openbox,
fresh HOME and settings, the tip of the day off) on the shipped patch with a
chain of N Gains between its Pan's left output and the audio output's first
channel; the Pan's right output still goes straight to the second channel,
the rest of the patch. The Gains lie packed below the shipped modules, so
one drag of the mouse selects them all. The patch plays on a JACK dummy
server of the script's own (48 kHz, period 256, its log kept: xruns), and
jack_rec records both output ports from a second before the step's key to
a few seconds after the window answers again. Steps:

  delete          the Gains selected, Delete
  undo-delete     the Gains deleted, then Ctrl+Z
  group           the Gains selected, Ctrl+G, Return in the group dialog
  undo-group      the Gains grouped, then Ctrl+Z
  paste           the Gains selected and copied, Ctrl+V
  undo-paste      the Gains pasted, then Ctrl+Z
  redo-paste      the Gains pasted and the paste undone, then Shift+Ctrl+Z
  refused-paste   Select All (the audio output among it), Ctrl+C, Ctrl+V: an
                  alert is answered 3 s after it shows, while the watch runs
                  (the line says whether one came)

One line per step: the main thread's CPU time and the wall time until the
window answers again (program-removal.py's measure), then for each channel
the digital silence in the recording from the key on (runs of at least one
period, 256 samples, of exact zeros; the Pulse's own zero runs are shorter):
how many and their total and longest, with where the longest starts; the
xruns the server logged from the key on; and the status line's "CPU
Overload" when a screenshot after the step shows it is not looked for (see
the screenshots). Lines go to stdout and to <output folder>/results.txt;
each run keeps its log, recording, server log and screenshots in
<output folder>/<label>-<N>-<step>/. With PERF=1 in the environment, the
main thread is sampled by perf from a second before the key until the
window answers, into perf.data there.
"""
import importlib.util
import os
import re
import signal
import subprocess
import sys
import threading
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
_spec = importlib.util.spec_from_file_location("program_removal", os.path.join(HERE, "program-removal.py"))
removal = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(removal)
xdo = removal.xdo

PERIOD = 256
RATE = 48000
# The packed Gains: 100 a row, 6 px apart, rows 2 px apart (10,000 Gains;
# fewer are spread over the same rows) from canvas y 300 up (the canvas's y
# grows upwards), above the shipped modules (y 100 to 240); in the main
# window (as openbox places it) they lie right of the palette, x 297 to 970,
# y 160 to 405, which one drag covers.
GAIN_COLUMNS = 100


def held_patch(path, n):
    """The shipped patch with n Gains, packed below it, between its Pan's
    left output and the output's first channel."""
    text = open(os.path.join(ROOT, "resources/layouts/default.nodlet"), encoding="latin-1").read()
    gains = []
    # Rows further apart for fewer Gains: every patch spans the same place,
    # so the canvas shows it alike and one drag fits every size.
    rows = max(1, 20000 // n)
    for i in range(n):
        gains.append(
            '\t\t<Nodlet id="UID_%d" type="com.tarvik.Gain" processingMode="process">\n'
            '\t\t\t<Geometry x="%d" y="%d" w="120" h="60"/>\n'
            '\t\t\t<ChannelConfig numSampleIn="1" numSampleOut="1" numMidiIn="0" numMidiOut="0" numFreqIn="0" '
            'numFreqOut="0" numMagIn="0" numMagOut="0" numDiscIn="0" numDiscOut="0"/>\n'
            '\t\t</Nodlet>\n' % (1000 + i, 100 + i % GAIN_COLUMNS * 6, 300 + i // GAIN_COLUMNS * rows))
    pan = re.search(r'<Nodlet id="(UID_\d+)" type="com.tarvik.Pan"', text).group(1)
    link = re.search(r'\t\t<Link producerId="%s" producerChannel="0" listenerId="(UID_\d+)" '
                     r'listenerChannel="(\d+)"/>\n' % pan, text)
    out, channel = link.group(1), link.group(2)
    links = ['\t\t<Link producerId="%s" producerChannel="0" listenerId="UID_1000" listenerChannel="0"/>\n' % pan]
    links += ['\t\t<Link producerId="UID_%d" producerChannel="0" listenerId="UID_%d" listenerChannel="0"/>\n'
              % (1000 + i - 1, 1000 + i) for i in range(1, n)]
    links.append('\t\t<Link producerId="UID_%d" producerChannel="0" listenerId="%s" listenerChannel="%s"/>\n'
                 % (999 + n, out, channel))
    text = text.replace(link.group(0), "".join(links))
    first_link = text.index("\t\t<Link ")
    text = text[:first_link] + "".join(gains) + text[first_link:]
    open(path, "w", encoding="latin-1").write(text)


def xrun_lines(jack_log):
    """The server's log lines of xruns so far, whatever their case (the
    dummy driver's "XRun = ... usec", a client that "was not finished")."""
    return sum(1 for line in open(jack_log, errors="replace") if "xrun" in line.lower())


def silences(samples, start):
    """Runs of at least PERIOD exact zeros from sample start on: (count,
    total, longest, where the longest starts), in samples."""
    runs = []
    run = 0
    for k in range(start, len(samples)):
        if samples[k] == 0:
            run += 1
            continue
        if run >= PERIOD:
            runs.append((run, k - run))
        run = 0
    if run >= PERIOD:
        runs.append((run, len(samples) - run))
    if not runs:
        return 0, 0, 0, 0
    longest = max(runs)
    return len(runs), sum(r for r, _ in runs), longest[0], longest[1]


def read_channels(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        width, channels = w.getsampwidth(), w.getnchannels()
    if width != 2:
        raise SystemExit("jack_rec wrote %d-byte samples" % width)
    values = memoryview(frames).cast("h")
    return [values[c::channels] for c in range(channels)]


def drag_select(window):
    """A rubber band over the packed Gains (none of the shipped modules)."""
    xdo("mousemove", "--window", str(window), "275", "135")
    xdo("mousedown", "1")
    for x, y in ((500, 200), (800, 300), (1025, 432)):
        xdo("mousemove", "--window", str(window), str(x), str(y))
        time.sleep(0.1)
    xdo("mouseup", "1")
    time.sleep(0.3)


def answer_dialog(pid, window, delay, tries=300):
    """Waits for a window of the program other than the main one and
    presses Return in it after delay seconds; false when none came within
    the tries (some 20 s for 300)."""
    for _ in range(tries):
        others = [int(w) for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", ".") if int(w) != window]
        if others:
            time.sleep(delay)
            xdo("windowactivate", "--sync", str(others[-1]))
            xdo("key", "Return")
            return True
        time.sleep(0.05)
    return False


def prepare(step, x, pid, window):
    """What comes before the timed key; answers the key."""
    if step == "refused-paste":
        xdo("key", "ctrl+a")
        removal.settle(x, pid, window, 1.0)
        xdo("key", "ctrl+c")
        removal.settle(x, pid, window, 1.0)
        return "ctrl+v"
    drag_select(window)
    removal.settle(x, pid, window, 1.0)
    first = {"delete": "Delete", "undo-delete": "Delete", "group": "ctrl+g", "undo-group": "ctrl+g",
             "paste": "ctrl+c", "undo-paste": "ctrl+c", "redo-paste": "ctrl+c"}[step]
    if step in ("delete", "group"):
        return first
    xdo("key", first)
    if first == "ctrl+g":
        answer_dialog(pid, window, 0.5)
    removal.settle(x, pid, window, 2.0)
    if step == "paste":
        return "ctrl+v"
    if step in ("undo-paste", "redo-paste"):
        xdo("key", "ctrl+v")
        removal.settle(x, pid, window, 2.0)
    if step == "redo-paste":
        xdo("key", "ctrl+z")
        removal.settle(x, pid, window, 2.0)
        return "shift+ctrl+z"
    return "ctrl+z"


def main_window(x, log, pid):
    """The program's main window once it has started, its first start's
    alerts (the program's name alone as their title, one at a time) are
    answered and it idles."""
    _, window = removal.started(log, pid)
    quiet = 0
    while quiet < 10:
        alerts = [w for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", "^Tarvik Nodlet$")
                  if int(w) != window]
        if alerts:
            quiet = 0
            xdo("windowactivate", "--sync", alerts[-1])
            xdo("key", "Return")
        else:
            quiet += 1
        time.sleep(0.3)
    window = int(xdo("search", "--pid", str(pid), "--onlyvisible", "--name", "^Tarvik Nodlet ")[-1])
    removal.settle(x, pid, window)
    # An alert of the first start's scans that came late.
    for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", "^Tarvik Nodlet$"):
        if int(w) != window:
            xdo("windowactivate", "--sync", w)
            xdo("key", "Return")
            removal.settle(x, pid, window, 1.0)
    return window


def run_step(app, out, label, n, step, patch, jack_log):
    folder, log, proc = removal.start_program(app, out, label, n, step, patch)
    pid = proc.pid
    x = removal.X()
    window = main_window(x, log, pid)
    subprocess.run(["import", "-window", "root", folder + "/start.png"], capture_output=True)
    key = prepare(step, x, pid, window)
    subprocess.run(["import", "-window", "root", folder + "/before.png"], capture_output=True)
    ports = [p for p in subprocess.run(["jack_lsp"], capture_output=True, text=True).stdout.split()
             if re.match(r"^Nodlet:out_[01]$", p)]
    wav = folder + "/recording.wav"
    xruns_before = xrun_lines(jack_log)
    seconds = 20
    with open(folder + "/ports", "w") as f:
        f.write(subprocess.run(["jack_lsp", "-c"], capture_output=True, text=True).stdout)
    rec = subprocess.Popen(["jack_rec", "-f", wav, "-d", str(seconds), "-b", "16"] + sorted(ports),
                           stdout=open(folder + "/jack_rec.out", "w"), stderr=subprocess.STDOUT)
    perf = None
    if os.environ.get("PERF"):
        perf = subprocess.Popen(["perf", "record", "-F", "999", "-g", "-t", str(pid), "-o", folder + "/perf.data"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    t_rec = time.monotonic() - 1.0
    cpu0 = removal.main_cpu(pid)
    t0 = time.monotonic()
    xdo("key", key)
    alert = None
    if step == "refused-paste":
        # The watch pings from the key on while the alert is looked for
        # beside it: a paste that shows none (the device already playing
        # is not offered, so the paste makes a placeholder quietly) must not
        # count the search's 20 s as a freeze.
        alert = []
        looking = threading.Thread(target=lambda: alert.append(answer_dialog(pid, window, 3.0, 150)))
        looking.start()
    elif step == "group":
        answer_dialog(pid, window, 0.3)
    result = removal.watch_freeze(x, proc, window, t0, cpu0)
    if perf:
        perf.send_signal(signal.SIGINT)
        perf.wait()
    if alert is not None:
        looking.join()
    time.sleep(3.0)
    xruns = xrun_lines(jack_log) - xruns_before
    subprocess.run(["import", "-window", "root", folder + "/after.png"], capture_output=True)
    # Stopped early, jack_rec leaves its file without a header.
    try:
        rec.wait(seconds + 10)
    except subprocess.TimeoutExpired:
        rec.kill()
    removal.stop(proc)
    key_at = int((t0 - t_rec) * RATE)
    parts = []
    try:
        channels = read_channels(wav)
        for name, samples in zip(("left (chain)", "right (rest)"), channels):
            count, total, longest, where = silences(samples, max(0, key_at - RATE // 2))
            parts.append("%s: %d silences, %.1f ms in all, longest %.1f ms at %+.2f s" % (
                name, count, 1000.0 * total / RATE, 1000.0 * longest / RATE, (where - key_at) / RATE))
        parts.append("recorded %.1f s" % (len(channels[0]) / RATE))
    except (OSError, EOFError, wave.Error, SystemExit) as e:
        parts.append("no recording (%s)" % e)
    wall, cpu = result if result else (float("nan"), float("nan"))
    if alert is not None:
        parts.append("alert answered" if alert and alert[0] else "no alert")
    line = "%s %s N=%d: main thread %.2f s CPU, window answers after %.2f s; %s; xruns %d; exit %s" % (
        label, step, n, cpu, wall, "; ".join(parts), xruns, proc.returncode)
    print(line, flush=True)
    with open(os.path.join(out, "results.txt"), "a") as f:
        f.write(line + "\n")


def inner(args):
    app, out, label, sizes, steps, jack_log = args[0], args[1], args[2], args[3].split(","), args[4].split(","), args[5]
    for n in [int(s) for s in sizes]:
        patch = os.path.join(out, "held-%d.nodlet" % n)
        if not os.path.exists(patch):
            held_patch(patch, n)
        for step in steps:
            run_step(app, out, label, n, step, patch, jack_log)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inner":
        inner(sys.argv[2:])
        return
    app, out, sizes, steps, label = removal.command_line(
        __doc__, "delete,undo-delete,group,undo-group,paste,undo-paste,redo-paste,refused-paste", "5000,10000")
    sys.exit(on_own_server(__file__, "nodlet-held", out, [app, out, label, sizes, steps]))


def server_cpus():
    """The command before the server and the recorder: taskset to the cores
    NODLET_BENCH_SERVER_CPUS names (e.g. 8,9), or nothing (any core)."""
    cpus = os.environ.get("NODLET_BENCH_SERVER_CPUS")
    return ["taskset", "-c", cpus] if cpus else []


def stamp_lines(pipe, path):
    """Writes each line read from pipe to the file at path as it comes,
    after the host clock's seconds (CLOCK_MONOTONIC, as time.monotonic()
    and the program's log give it) and a space."""
    with open(path, "w") as f:
        for raw in iter(pipe.readline, b""):
            f.write("%.6f %s" % (time.monotonic(), raw.decode("latin-1")))
            f.flush()


def stamped_lines(jack_log):
    """(host clock seconds, text) of each line stamp_lines wrote."""
    lines = []
    for line in open(jack_log, errors="replace"):
        at, _, text = line.partition(" ")
        try:
            lines.append((float(at), text.rstrip("\n")))
        except ValueError:
            lines.append((None, line.rstrip("\n")))
    return lines


def on_own_server(script, name, out, args, realtime=False):
    """Runs the script's --inner part with args and the server's log last
    under a window manager, beside a JACK dummy server of its own whose log
    goes to out (48 kHz, period 256); its exit status. realtime: the server
    runs its clients' audio threads at real-time priority (SCHED_FIFO 70),
    as a user's server does. The server's name: NODLET_BENCH_SERVER when
    set, else name and the script's process id. Each line of the log
    begins with the host clock's seconds when the server wrote it."""
    server = os.environ.get("NODLET_BENCH_SERVER") or "%s-%d" % (name, os.getpid())
    jack_log = os.path.join(out, "jackd-%s.log" % server)
    priority = ["-R", "-P", "70"] if realtime else ["--no-realtime"]
    # Line-buffered through a pipe, each line stamped as it comes (the
    # server's own lines carry no time).
    jack = subprocess.Popen(server_cpus() + ["stdbuf", "-oL", "-eL", "jackd"] + priority + ["--sync", "-t", "2000", "-n", server, "-d",
                            "dummy", "-r", str(RATE), "-p", str(PERIOD)], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    stamper = threading.Thread(target=stamp_lines, args=(jack.stdout, jack_log), daemon=True)
    stamper.start()
    env = dict(os.environ, JACK_DEFAULT_SERVER=server)
    for _ in range(200):
        waited = subprocess.run(["jack_wait", "-c"], env=env, capture_output=True, text=True).stdout.split()
        if "running" in waited:
            break
        time.sleep(0.1)
    status = removal.under_window_manager(script, [], args + [jack_log], env=env)
    jack.send_signal(signal.SIGTERM)
    try:
        jack.wait(20)
    except subprocess.TimeoutExpired:
        # A server still notifying a client that is gone never ends of itself.
        jack.kill()
        jack.wait()
    stamper.join(10)
    return status


if __name__ == "__main__":
    main()
