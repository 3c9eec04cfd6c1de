#!/usr/bin/env python3
"""New, Open and Delete over a large patch in the running program, timed.

    bench/app/program-removal.py <Nodlet64> <output folder> [sizes...] [--steps=new,open,delete]

Run by hand, not by CTest. For each size N (default 2000 5000 10000) and
each step, starts the program afresh on a chain of N Gains between the
shipped patch's Pan and its audio output (written into the output folder),
playing on a private JACK dummy server (48 kHz, period 256) under a virtual
display with openbox, with fresh HOME and settings folders and the tip of
the day off, waits until it has opened the patch and idles, then:

  new     Ctrl+N (a "save?" question, if one comes, answered "don't save")
  open    Ctrl+O, the small patch (the shipped patch, no Gains) typed into
          the file dialog's location field, Return
  delete  a click on the canvas, Ctrl+A, Delete, while playing
  delete-stopped  the same once the toolbar's play switch has stopped it
  copy    a click on the canvas, Ctrl+A, then Ctrl+C timed
  paste   the same and Ctrl+C, then Ctrl+V, Ctrl+Z and Shift+Ctrl+Z, each
          timed (paste, its undo, its redo)
  paste-cycles  the same with Ctrl+Z and Shift+Ctrl+Z three times each
  group   a click on the canvas, Ctrl+A, Ctrl+G, then Return in the group
          dialog, Ctrl+Z and Shift+Ctrl+Z, each timed (group, undo, redo)

and prints one line per step: the main thread's CPU time (its run time in
/proc/<pid>/task/<pid>/schedstat, in ns; utime + stime of .../stat where the
kernel keeps no schedstat) from the key to the end of the freeze, and the
wall time until the window answers again: _NET_WM_PING is sent to the main
window every 20 ms from the key on; the freeze ends with the last ping
answered later than 100 ms after it was sent (1.5 s of prompt answers
close the watch). Whether the program still runs after the step, and its
exit status on SIGTERM, are printed too ("died" with the signal if not).
Needs jackd, Xvfb, openbox, xdotool. Lines go to stdout and to
<output folder>/results.txt; each run's log and screenshots stay in
<output folder>/<label>-<N>-<step>/. With PERF=1 in the environment, the
step's main thread is sampled by perf into perf.data there; LABEL names
the lines (default: the name of the folder two above the program, the
worktree of build/Nodlet64).
"""
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CLK = os.sysconf("SC_CLK_TCK")


def chain_patch(path, n):
    """The shipped patch with n Gains between its Pan and its output."""
    text = open(os.path.join(ROOT, "resources/layouts/default.nodlet"), encoding="latin-1").read()
    if n == 0:
        open(path, "w", encoding="latin-1").write(text)
        return
    gains = []
    for i in range(n):
        gains.append(
            '\t\t<Nodlet id="UID_%d" type="com.tarvik.Gain" processingMode="process">\n'
            '\t\t\t<Geometry x="%d" y="%d" w="120" h="60"/>\n'
            '\t\t\t<ChannelConfig numSampleIn="1" numSampleOut="1" numMidiIn="0" numMidiOut="0" numFreqIn="0" '
            'numFreqOut="0" numMagIn="0" numMagOut="0" numDiscIn="0" numDiscOut="0"/>\n'
            '\t\t</Nodlet>\n' % (1000 + i, 40 + i % 40 * 130, 300 + i // 40 * 140))
    # The Pan's left output feeds the output module: the chain goes between.
    pan = re.search(r'<Nodlet id="(UID_\d+)" type="com.tarvik.Pan"', text).group(1)
    link = re.search(r'\t\t<Link producerId="%s" producerChannel="0" listenerId="(UID_\d+)" '
                     r'listenerChannel="(\d+)"/>\n' % pan, text)
    if not link:
        raise SystemExit("the shipped patch has no link from its Pan")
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


class X:
    """Enough of Xlib to find windows by title and ping one."""

    def __init__(self):
        x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x = x
        self.d = x.XOpenDisplay(None)
        # A window gone before its ping arrives is no reason to stop.
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self.handler)
        self.root = x.XDefaultRootWindow(self.d)
        self.protocols = x.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        self.ping_atom = x.XInternAtom(self.d, b"_NET_WM_PING", 0)
        # The answer comes back to the root window (SubstructureNotify).
        x.XSelectInput(self.d, self.root, 1 << 19)
        self.fd = x.XConnectionNumber(self.d)
        self.stamp = 1

    def send_ping(self, window):
        ev = (ctypes.c_long * 24)()
        ctypes.c_int.from_address(ctypes.addressof(ev)).value = 33  # ClientMessage
        ev[4] = window
        ev[5] = self.protocols
        ctypes.c_int.from_address(ctypes.addressof(ev) + 48).value = 32
        self.stamp += 1
        ev[7], ev[8], ev[9] = self.ping_atom, self.stamp, window
        self.x.XSendEvent(self.d, window, 0, 0, ev)
        self.x.XFlush(self.d)
        return self.stamp

    def answers(self):
        """Stamps of the pings answered so far."""
        got = []
        ev = (ctypes.c_long * 24)()
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, ev)
            if ctypes.c_int.from_address(ctypes.addressof(ev)).value == 33 and ev[5] == self.protocols \
                    and ev[7] == self.ping_atom:
                got.append(ev[8])
        return got

    def wait(self, seconds):
        select.select([self.fd], [], [], seconds)


def main_cpu(pid):
    """The main thread's CPU seconds: the scheduler's run time in ns where
    the kernel keeps it (utime + stime count 10 ms ticks, too coarse for a
    step of 0.1 s), else utime + stime."""
    try:
        return int(open("/proc/%d/task/%d/schedstat" % (pid, pid)).read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        pass
    try:
        fields = open("/proc/%d/task/%d/stat" % (pid, pid)).read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLK


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def watch_freeze(x, proc, window, t0, cpu0, limit=300.0, idle=False):
    """Seconds of wall and main-thread CPU time until the window answers
    promptly again (with idle, or until the main thread idles), or None if
    the program ended."""
    pid = proc.pid
    sent = {}
    end, cpu_end = None, None
    last_answer = None
    next_ping = t0
    samples = []  # (time, main-thread CPU) every turn
    while True:
        now = time.monotonic()
        cpu_now = main_cpu(pid)
        if cpu_now is not None:
            samples.append((now, cpu_now))
            # The main thread idle for a second (under a tenth of it on the
            # CPU) ends the freeze where the idle second began, also when the
            # display answers pings late on its own (a busy X server).
            past = [sample for sample in samples if sample[0] <= now - 1.0]
            if idle and now - t0 > 1.0 and past and cpu_now - past[-1][1] < 0.1:
                return past[-1][0] - t0, past[-1][1] - cpu0
        if now >= next_ping:
            sent[x.send_ping(window)] = now
            next_ping = now + 0.02
        x.wait(0.005)
        now = time.monotonic()
        for stamp in x.answers():
            if stamp in sent:
                # The freeze lasts until the last late answer, or until the
                # first answer when none came late.
                if now - sent.pop(stamp) > 0.1 or end is None:
                    end, cpu_end = now, main_cpu(pid)
                last_answer = now
        if sent and now - min(sent.values()) > 0.1 and proc.poll() is not None:
            return None
        if last_answer and not sent and now - end > 1.5:
            return end - t0, cpu_end - cpu0
        if now - t0 > limit:
            return float("nan"), main_cpu(pid) - cpu0


def settle(x, pid, window, seconds=2.0, limit=240.0):
    """Waits until the window answers every ping promptly for the seconds."""
    t0 = time.monotonic()
    calm_since = None
    while time.monotonic() - t0 < limit:
        stamp = x.send_ping(window)
        sent = time.monotonic()
        late = True
        while time.monotonic() - sent < 0.1:
            x.wait(0.01)
            if stamp in x.answers():
                late = False
                break
        now = time.monotonic()
        if late:
            calm_since = None
            # Answers of late pings come in later: drop them.
            while x.answers():
                pass
        elif calm_since is None:
            calm_since = now
        elif now - calm_since >= seconds:
            return True
        time.sleep(0.05)
    return False


# Seconds a timed key of a sequence is watched at most (LIMIT in the
# environment).
LIMIT = float(os.environ.get("LIMIT", "300"))

# The steps timed key by key: (label, keys) in turn; "dialog" first waits
# for a dialog of the program and sends the keys to it.
SEQUENCES = {
    "copy": [("copy", ["ctrl+c"])],
    "paste": [("paste", ["ctrl+v"]), ("undo paste", ["ctrl+z"]), ("redo paste", ["shift+ctrl+z"])],
    # The same with the undo and the redo twice more: the undo of a paste
    # is short and swings from one start to the next.
    "paste-cycles": [("paste", ["ctrl+v"])] + [
        (name + suffix, keys) for suffix in ("", " 2", " 3")
        for name, keys in (("undo paste", ["ctrl+z"]), ("redo paste", ["shift+ctrl+z"]))],
    "group": [("group", ["dialog", "Return"]), ("undo group", ["ctrl+z"]), ("redo group", ["shift+ctrl+z"])],
}


def find_dialog(pid, window, tries=100):
    for _ in range(tries):
        found = [int(w) for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", ".") if int(w) != window]
        names = {w: " ".join(xdo("getwindowname", str(w))) for w in found}
        dialog = next((w for w, t in names.items() if not t.startswith("Tarvik Nodlet ")), None)
        if dialog:
            return dialog
        time.sleep(0.1)
    return None


def run_sequence(x, proc, window, label, n, step, load, out, folder):
    """Times each key of the step's sequence; one line each."""
    pid = proc.pid
    lines = []
    for name, keys in SEQUENCES[step]:
        if keys[0] == "dialog":
            dialog = find_dialog(pid, window)
            if not dialog:
                lines.append("%s %s N=%d: no dialog came" % (label, name, n))
                break
            time.sleep(0.5)
            xdo("windowactivate", "--sync", str(dialog))
            keys = keys[1:]
        perf = None
        if os.environ.get("PERF"):
            perf = subprocess.Popen(["perf", "record", "-F", "499", "-g", "-t", str(pid), "-o",
                                     "%s/perf-%s.data" % (folder, name.replace(" ", "-"))],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
        cpu0 = main_cpu(pid)
        t0 = time.monotonic()
        xdo("key", *keys)
        result = watch_freeze(x, proc, window, t0, cpu0, LIMIT, idle=True)
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait()
        if result is None:
            lines.append("%s %s N=%d: died, load %s" % (label, name, n, load))
            break
        wall, cpu = result
        lines.append("%s %s N=%d: main thread %.3f s CPU, idle after %.2f s, load %s" % (
            label, name, n, cpu, wall, load))
        subprocess.run(["import", "-window", "root", "%s/after-%s.png" % (folder, name.replace(" ", "-"))],
                       capture_output=True)
        settle(x, pid, window, 1.0)
    alive = proc.poll() is None
    stop(proc)
    lines.append("%s %s N=%d: %s, exit %s" % (label, step, n, "alive" if alive else "ended", proc.returncode))
    for line in lines:
        print(line, flush=True)
    with open(os.path.join(out, "results.txt"), "a") as f:
        f.write("".join(line + "\n" for line in lines))


def start_program(app, out, label, n, step, patch, prefix=(), vst_folders=""):
    """Starts the program on patch for one step, in a fresh folder of its own
    (home, runtime, settings with the tip of the day off), behind the prefix
    command (taskset ...), VST 2.x plug-ins searched in vst_folders alone
    (none by default): (folder, log, process)."""
    folder = os.path.join(out, "%s-%d-%s" % (label, n, step))
    shutil.rmtree(folder, ignore_errors=True)
    for d in ("home", "runtime", "root/config"):
        os.makedirs(os.path.join(folder, d))
    os.chmod(os.path.join(folder, "runtime"), 0o700)
    with open(os.path.join(folder, "root/config/com.tarvik.nodlet.prefs"), "w") as f:
        f.write("NodletPreferences 1\nint\tApplication.showTips\t0\nend\t1\n")
    env = dict(os.environ, HOME=folder + "/home", XDG_RUNTIME_DIR=folder + "/runtime", NODLET_ROOT=folder + "/root",
               NODLET_VST3_FOLDERS="", NODLET_VST_FOLDERS=vst_folders, MESA_SHADER_CACHE_DIR=folder + "/home/.cache/mesa",
               GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1", GTK_A11Y="none")
    for k in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME", "NODLET_PREFERENCES_DIR",
              "WAYLAND_DISPLAY"):
        env.pop(k, None)
    log = folder + "/root/data/Tarvik/Nodlet/nodlet_x64.log"
    proc = subprocess.Popen(list(prefix) + [app, patch], env=env, stdout=open(folder + "/stdout", "w"),
                            stderr=open(folder + "/stderr", "w"))
    return folder, log, proc


def started(log, pid):
    """Waits until the program's log says it has started and plays (some
    2 minutes at most) and for a window of its titled as the main window:
    (whether it plays, that window or None)."""
    def logged(text):
        try:
            return text in open(log, encoding="latin-1").read()
        except OSError:
            return False

    for _ in range(1200):
        if logged("has started Playing") and logged("OnInit end"):
            break
        time.sleep(0.1)
    window = None
    for _ in range(600):
        for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", "^Tarvik Nodlet"):
            window = int(w)
        if window:
            break
        time.sleep(0.2)
    return logged("has started Playing"), window


def stop(proc):
    """Ends the program as a desktop's logout does (SIGTERM), killing it
    after a minute."""
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def run_step(app, out, label, n, step, patch, small):
    folder, log, proc = start_program(app, out, label, n, step, patch)
    pid = proc.pid
    x = X()
    playing, window = started(log, pid)
    # A first start tells what its scans found, one alert at a time.
    quiet = 0
    while quiet < 10:
        # An alert's title is the program's name alone; the main window's
        # goes on (and may not yet be the window found above).
        alerts = [w for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", "^Tarvik Nodlet$")
                  if int(w) != window and " ".join(xdo("getwindowname", w)) == "Tarvik Nodlet"]
        if alerts:
            quiet = 0
            xdo("windowactivate", "--sync", alerts[-1])
            xdo("key", "Return")
        else:
            quiet += 1
        time.sleep(0.3)
    # The main window as it is now (a first one may have gone meanwhile).
    window = int(xdo("search", "--pid", str(pid), "--onlyvisible", "--name", "^Tarvik Nodlet ")[-1])
    settle(x, pid, window)
    subprocess.run(["import", "-window", "root", folder + "/before.png"], capture_output=True)
    load = open("/proc/loadavg").read().split()[0]
    if step == "delete-stopped":
        # The toolbar's play switch, as the main window lays it out.
        xdo("mousemove", "--window", str(window), "513", "39", "click", "1")
        for _ in range(100):
            if logged("has Stopped"):
                break
            time.sleep(0.1)
        playing = not logged("has Stopped")
        settle(x, pid, window, 1.0)
    if step in SEQUENCES:
        xdo("mousemove", "--window", str(window), "700", "450", "click", "1")
        time.sleep(0.5)
        xdo("key", "ctrl+a")
        settle(x, pid, window, 1.0)
        if step.startswith("paste"):
            xdo("key", "ctrl+c")
            settle(x, pid, window, 1.0)
        if step == "group":
            xdo("key", "ctrl+g")
        run_sequence(x, proc, window, label, n, step, load, out, folder)
        return
    if step.startswith("delete"):
        xdo("mousemove", "--window", str(window), "700", "450", "click", "1")
        time.sleep(0.5)
        xdo("key", "ctrl+a")
        settle(x, pid, window, 1.0)
        keys = ["Delete"]
    elif step == "new":
        keys = ["ctrl+n"]
    else:
        xdo("key", "ctrl+o")
        dialog = None
        for _ in range(100):
            found = [int(w) for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", ".")
                     if int(w) != window]
            names = {w: " ".join(xdo("getwindowname", str(w))) for w in found}
            dialog = next((w for w, t in names.items() if not t.startswith("Tarvik Nodlet")), None)
            if dialog:
                break
            time.sleep(0.1)
        time.sleep(0.5)
        xdo("key", "ctrl+l")
        time.sleep(0.3)
        xdo("type", "--delay", "5", small)
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", folder + "/dialog.png"], capture_output=True)
        keys = ["Return"]
    perf = None
    if os.environ.get("PERF"):
        # PERF=1: the step's main thread sampled into <run folder>/perf.data.
        perf = subprocess.Popen(["perf", "record", "-F", "499", "-g", "-t", str(pid), "-o", folder + "/perf.data"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
    cpu0 = main_cpu(pid)
    t0 = time.monotonic()
    xdo("key", *keys)
    result = watch_freeze(x, proc, window, t0, cpu0)
    if perf:
        perf.send_signal(signal.SIGINT)
        perf.wait()
    question = ""
    if step == "new" and result is not None:
        # A "save?" question: answer it "don't save" and time the rest.
        others = [int(w) for w in xdo("search", "--pid", str(pid), "--onlyvisible", "--name", ".") if int(w) != window]
        asks = [w for w in others if not " ".join(xdo("getwindowname", str(w))).startswith("Tarvik Nodlet ")]
        if asks:
            question = " (save question answered)"
            subprocess.run(["import", "-window", "root", folder + "/question.png"], capture_output=True)
            xdo("windowactivate", "--sync", str(asks[0]))
            cpu0 = main_cpu(pid)
            t0 = time.monotonic()
            xdo("key", "alt+n")
            result = watch_freeze(x, proc, window, t0, cpu0)
    subprocess.run(["import", "-window", "root", folder + "/after.png"], capture_output=True)
    if result is None:
        proc.wait()
        status = proc.returncode
        line = "%s %s N=%d: died (status %s) load %s%s" % (label, step, n, status, load, "" if playing else " not playing")
    else:
        wall, cpu = result
        alive = proc.poll() is None
        stop(proc)
        line = "%s %s N=%d: main thread %.2f s CPU, window answers after %.2f s%s, %s, exit %s, load %s%s" % (
            label, step, n, cpu, wall, question, "alive" if alive else "ended", proc.returncode, load,
            "" if playing else " not playing")
    print(line, flush=True)
    with open(os.path.join(out, "results.txt"), "a") as f:
        f.write(line + "\n")


def inner(args):
    app, out, label, sizes, steps = args[0], args[1], args[2], [int(s) for s in args[3].split(",")], args[4].split(",")
    small = os.path.join(out, "small.nodlet")
    chain_patch(small, 0)
    for n in sizes:
        patch = os.path.join(out, "chain-%d.nodlet" % n)
        if not os.path.exists(patch):
            chain_patch(patch, n)
        for step in steps:
            run_step(app, out, label, n, step, patch, small)


def command_line(doc, default_steps, default_sizes):
    """The program, the output folder (made), the sizes, the steps and the
    label of a run of these scripts; the usage and exit 2 without them."""
    args = [a for a in sys.argv[1:] if not a.startswith("--steps")]
    steps = default_steps
    for a in sys.argv[1:]:
        if a.startswith("--steps="):
            steps = a.split("=", 1)[1]
    if len(args) < 2:
        print(doc)
        sys.exit(2)
    app, out = os.path.abspath(args[0]), os.path.abspath(args[1])
    sizes = ",".join(args[2:]) or default_sizes
    label = os.environ.get("LABEL") or os.path.basename(os.path.dirname(os.path.dirname(app))) or "app"
    os.makedirs(out, exist_ok=True)
    return app, out, sizes, steps, label


def under_window_manager(script, prefix, args, env=None):
    """Runs the script's --inner part with args on a virtual display of its
    own under openbox, behind the prefix command (a server of its own); its
    exit status."""
    wm = tempfile.mkdtemp(prefix="nodlet-bench-wm-")
    inner_cmd = ("XDG_CONFIG_HOME=%s openbox --sm-disable >/dev/null 2>&1 & wm=$!; sleep 1; "
                 "python3 %s --inner \"$@\"; s=$?; kill $wm; exit $s" % (wm, os.path.abspath(script)))
    status = subprocess.call(prefix + [os.path.join(ROOT, "tests/widgets/harness/on-virtual-display"), "bash", "-c",
                                       inner_cmd, "run"] + args, env=env)
    shutil.rmtree(wm, ignore_errors=True)
    return status


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inner":
        inner(sys.argv[2:])
        return
    app, out, sizes, steps, label = command_line(__doc__, "new,open,delete", "2000,5000,10000")
    sys.exit(under_window_manager(__file__, [os.path.join(ROOT, "tests/app/on-jack-server"), "48000"],
                                  [app, out, label, sizes, steps]))


if __name__ == "__main__":
    main()
