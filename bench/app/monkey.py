#!/usr/bin/env python3
"""Random clicks, drags, menus and keys over the running program, seeded.

    bench/app/monkey.py <Nodlet64 or Nodlet32> <output folder>
                        [--seed S] [--steps N] [--minutes M] [--replay-until K]
                        [--display :NN]

Run by hand, not by CTest. Starts the program (as program-removal.py does:
fresh HOME, XDG runtime folder and NODLET_ROOT with the tip of the day off)
on a copy of the shipped patch kept in the output folder, under a virtual
display of its own (Xvfb on --display, else a free one) with openbox, with
no JACK server (it plays on ALSA's null output, named the default device in
the fresh HOME's .asoundrc), presses Play unless it plays already, and
then makes steps of random input: clicks and double-clicks on the canvas
and in the program's other windows, drags (rubber bands, module moves,
drags from a module's pins), right-click menus with an item chosen, main
menu items by keyboard (Alt+letter, arrows, Return), shortcuts (Ctrl+C, V,
X, D, Z, Y, G, W, N, S, A, Delete, Escape), typing into the focused box, and
window closes (Alt+F4). Dialogs are answered or escaped; file dialogs are
always escaped, nothing is typed into them; the save question is cancelled
(or answered "no" after New and Open), so the program never quits of itself
unasked. Should it end with status 0 after a quit of the menus it is
started again and the steps go on.

Every step draws its input from a generator seeded with the seed and the
step's number alone, so `--seed S --steps N` makes the same run again and
`--replay-until K` stops after step K (leaving the program running for a
look, until Return is pressed on the terminal). --minutes M runs until M
minutes have passed (or N steps, whichever comes first).

After every step it watches for: the program's end (exit status, signal; a
core dump's backtrace), a wx debug alert window, a GTK/GLib critical or
"terminate called" line or a failed assertion in standard error, and a
hang: the main window not answering _NET_WM_PING for 10 s (the threads'
backtraces are taken with gdb before it is killed). The output folder
<out>/<label>-<seed>/ holds steps.txt (one line a step: number, action,
coordinates in the window), findings.txt, the program's folder (its log,
stdout, stderr), screenshots every 100 steps and at each finding. One line
of summary goes to stdout and to <out>/results.txt.
"""
import argparse
import importlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


# The program scripts beside this one: their start, stop and window helpers.
sys.path.insert(0, HERE)
removal = importlib.import_module("program-removal")
xdo = removal.xdo

MAIN_TITLE = "Tarvik Nodlet "
ALERT_TITLE = "Tarvik Nodlet"
# Dialogs that pick a file or folder: escaped, never typed into.
FILE_DIALOG = re.compile(r"(?i)file|save|open|import|export|select|choose|load|folder|director|browse|location")
WX_ALERT = re.compile(r"(?i)debug alert|assert")
STDERR_FAULT = re.compile(r"Gtk-CRITICAL|GLib-CRITICAL|GLib-GObject-CRITICAL|GdkPixbuf-CRITICAL|Pango-CRITICAL|"
                          r"terminate called|[Aa]ssert(ion)?[^\n]*failed|wxWidgets Debug|AddressSanitizer|"
                          r"runtime error:")
HANG_SECONDS = 10.0
# Where the canvas shows its origin in the main window (beside the
# module tree, below the toolbar and the find box).
CANVAS_LEFT, CANVAS_TOP = 254, 113
# The shipped patch's modules as the canvas shows them (x, y, w, h).
MODULES = []
# Main-menu letters; the Help menu is left out (its first item asks the
# network for the latest version).
MENUS = ["f", "e", "t"]
SHORTCUTS = ["ctrl+c", "ctrl+v", "ctrl+x", "ctrl+d", "ctrl+z", "ctrl+y", "ctrl+g", "ctrl+w", "ctrl+n",
             "ctrl+s", "ctrl+a", "shift+ctrl+z", "Delete", "Escape"]
TEXT = "abcdefghijklmnopqrstuvwxyz0123456789 .-"


def patch_modules(path):
    text = open(path, encoding="latin-1").read()
    found = []
    for m in re.finditer(r'<Nodlet id="UID_\d+"[^>]*>\s*<Geometry x="(-?\d+)" y="(-?\d+)" w="(\d+)" h="(\d+)"', text):
        found.append(tuple(int(v) for v in m.groups()))
    return found


def window_name(w):
    return " ".join(xdo("getwindowname", str(w)))


def geometry(w):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(w)], capture_output=True,
                         text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return int(values["WIDTH"]), int(values["HEIGHT"])
    except (KeyError, ValueError):
        return 0, 0


class Run:
    def __init__(self, app, out, seed, label):
        self.app, self.seed, self.label = app, seed, label
        self.folder = os.path.join(out, "%s-%d" % (label, seed))
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.patch = os.path.join(self.folder, "Monkey.nodlet")
        shutil.copy(os.path.join(ROOT, "resources/layouts/default.nodlet"), self.patch)
        MODULES[:] = patch_modules(self.patch)
        self.steps = open(os.path.join(self.folder, "steps.txt"), "w")
        self.findings = []
        self.starts = 0
        self.x = removal.X()
        self.proc = None
        self.window = None
        self.stderr_seen = 0
        self.dialog_age = {}
        self.last_action = ""

    # The program -------------------------------------------------------

    def start(self):
        self.starts += 1
        # A crash leaves its core in the program's folder.
        folder = os.path.join(self.folder, "program-%d-run" % self.starts)
        # No sound card: ALSA's default device is its null output.
        prefix = ["bash", "-c", 'ulimit -c unlimited; printf "pcm.!default { type null }\\nctl.!default { type hw card 0 }\\n"'
                  ' >"$HOME/.asoundrc"; cd "$0"; exec "$@"', folder]
        self.program, self.log, self.proc = removal.start_program(
            self.app, self.folder, "program", self.starts, "run", self.patch, prefix)
        self.window = self.started()
        self.stderr_seen = 0
        self.dialog_age = {}
        if "has started Playing" not in self.read(self.log):
            # The toolbar's play switch, as the main window lays it out.
            xdo("mousemove", "--window", str(self.window), "513", "39", "click", "1")
            time.sleep(1.0)
        self.note("start %d: window 0x%x, %s" % (self.starts, self.window,
                                                   "playing" if "has started Playing" in self.read(self.log)
                                                   else "not playing"))

    def started(self):
        """The main window once the log says the program has started and the
        first start's alerts (titled with the program's name alone, some
        stacked) are answered; None if it never came within some 3 minutes."""
        for _ in range(1200):
            if "OnInit end" in self.read(self.log) or self.proc.poll() is not None:
                break
            time.sleep(0.1)
        window, quiet = None, 0
        for _ in range(300):
            if self.proc.poll() is not None:
                break
            ws = self.windows()
            mains = [w for w in ws if window_name(w).startswith(MAIN_TITLE)]
            alerts = [w for w in ws if window_name(w) == ALERT_TITLE]
            window = mains[-1] if mains else window
            if alerts:
                quiet = 0
                self.press_in(alerts[-1], "Return")
            elif window:
                quiet += 1
                if quiet >= 10:
                    break
            time.sleep(0.3)
        return window

    @staticmethod
    def read(path):
        try:
            return open(path, encoding="latin-1").read()
        except OSError:
            return ""

    def note(self, line):
        self.steps.write(line + "\n")
        self.steps.flush()

    def shot(self, name):
        subprocess.run(["import", "-window", "root", os.path.join(self.folder, name + ".png")], capture_output=True)

    def windows(self):
        found = []
        for w in xdo("search", "--pid", str(self.proc.pid), "--onlyvisible", "--name", "."):
            try:
                w = int(w)
            except ValueError:
                continue
            # The toolkit's own 1x1 windows off the screen take no input.
            if min(geometry(w)) > 1:
                found.append(w)
        return sorted(set(found))

    def main_window(self):
        ws = self.windows()
        if self.window in ws:
            return self.window
        mains = [w for w in ws if window_name(w).startswith(MAIN_TITLE)]
        if mains:
            self.window = mains[-1]
        return self.window

    # Input ---------------------------------------------------------------

    def canvas_point(self, rng, w):
        width, height = geometry(w)
        if rng.random() < 0.5 and MODULES:
            x, y, mw, mh = rng.choice(MODULES)
            return CANVAS_LEFT + x + rng.randint(-10, mw + 10), CANVAS_TOP + y + rng.randint(-10, mh + 10)
        return rng.randint(5, max(6, width - 5)), rng.randint(5, max(6, height - 5))

    def pin_point(self, rng):
        # A module is drawn as a label with its pins in a row along its
        # lower (outputs) and upper (inputs) edges, from its left on.
        x, y, _, _ = rng.choice(MODULES)
        return CANVAS_LEFT + x + rng.randint(2, 30), CANVAS_TOP + y + rng.choice((-3, -1, 20, 22))

    def target(self, rng):
        """The window a step works in: the main one mostly, else another of
        the program's."""
        main = self.main_window()
        others = [w for w in self.windows() if w != main]
        # Both draws made whatever the windows are, so the step's other
        # draws stay the same in a replay.
        other, pick = rng.random() < 0.3, rng.random()
        if others and other:
            return others[int(pick * len(others))]
        return main

    def safe_for_typing(self):
        active = xdo("getactivewindow")
        if not active:
            return True
        return not FILE_DIALOG.search(window_name(active[0])) or window_name(active[0]).startswith(MAIN_TITLE)

    def act(self, step, rng):
        kinds = ["click", "double", "drag", "pin-drag", "menu", "context", "shortcut", "type", "close"]
        kind = rng.choices(kinds, weights=[18, 6, 12, 12, 10, 10, 18, 6, 3])[0]
        w = self.target(rng)
        if w is None:
            return "no window"
        ws = str(w)
        name = window_name(w)
        where = "main %r" % name if w == self.window else "window 0x%x %r" % (w, name)
        if kind in ("click", "double", "context"):
            x, y = self.canvas_point(rng, w)
            xdo("mousemove", "--window", ws, str(x), str(y))
            if kind == "click":
                xdo("click", "1")
                return "click %d,%d in %s" % (x, y, where)
            if kind == "double":
                xdo("click", "--repeat", "2", "--delay", "80", "1")
                return "double-click %d,%d in %s" % (x, y, where)
            xdo("click", "3")
            time.sleep(0.3)
            downs = rng.randint(0, 9)
            answer = rng.choice(["Return", "Return", "Escape"])
            keys = ["Down"] * downs + ([rng.choice(["Right", "Left"])] if rng.random() < 0.3 else [])
            keys += ["Down"] * (rng.randint(0, 3) if "Right" in keys else 0)
            if answer == "Return" and not self.safe_for_typing():
                answer = "Escape"
            xdo("key", "--delay", "30", *(keys + [answer]))
            return "right-click %d,%d in %s, %s %s" % (x, y, where, " ".join(keys) or "-", answer)
        if kind in ("drag", "pin-drag"):
            x1, y1 = self.pin_point(rng) if kind == "pin-drag" else self.canvas_point(rng, w)
            x2, y2 = self.pin_point(rng) if kind == "pin-drag" and rng.random() < 0.7 else self.canvas_point(rng, w)
            xdo("mousemove", "--window", ws, str(x1), str(y1))
            xdo("mousedown", "1")
            for k in range(1, 5):
                xdo("mousemove", "--window", ws, str(x1 + (x2 - x1) * k // 4), str(y1 + (y2 - y1) * k // 4))
                time.sleep(0.03)
            xdo("mouseup", "1")
            return "%s %d,%d -> %d,%d in %s" % (kind, x1, y1, x2, y2, where)
        if kind == "menu":
            letter = rng.choice(MENUS)
            keys = ["alt+" + letter] + ["Down"] * rng.randint(0, 14)
            if rng.random() < 0.2:
                keys.append(rng.choice(["Right", "Left"]))
            answer = rng.choice(["Return", "Return", "Return", "Escape"])
            xdo("windowactivate", "--sync", str(self.window))
            xdo("key", "--delay", "40", *(keys + [answer]))
            if answer == "Escape":
                xdo("key", "Escape")
            return "menu %s %s" % (" ".join(keys), answer)
        if kind == "shortcut":
            key = rng.choice(SHORTCUTS)
            xdo("key", key)
            return "key %s in active window" % key
        if kind == "type":
            text = "".join(rng.choice(TEXT) for _ in range(rng.randint(1, 8)))
            end = rng.choice(["", "Return", "Tab", "Escape"])
            if not self.safe_for_typing():
                xdo("key", "Escape")
                return "type refused (a file dialog is active): Escape"
            xdo("type", "--delay", "20", text)
            if end:
                xdo("key", end)
            return "type %r %s" % (text, end)
        # close
        if w == self.window:
            # The patch as it stood, should the close lose it.
            self.shot("close-%d" % step)
        xdo("windowactivate", "--sync", ws)
        xdo("key", "alt+F4")
        return "close %s (Alt+F4)" % where

    @staticmethod
    def press_in(w, key):
        # Without --sync: a window the window manager will not activate
        # would hold the step.
        xdo("windowactivate", str(w))
        time.sleep(0.1)
        xdo("key", key)

    def answer_dialogs(self, step, rng):
        """Escapes file dialogs and alerts, answers or escapes the others
        that stay, so no dialog holds the run."""
        main = self.main_window()
        done = []
        for w in self.windows():
            if w == main:
                continue
            name = window_name(w)
            age = self.dialog_age.get(w, 0) + 1
            self.dialog_age[w] = age
            if WX_ALERT.search(name):
                self.find(step, "debug alert window %r" % name)
                self.press_in(w, "Escape")
                done.append("escaped %r" % name)
            elif name == ALERT_TITLE:
                # The save question or a message: "no" after New and Open,
                # else cancelled.
                key = "alt+n" if self.last_action in ("ctrl+n", "ctrl+o") and rng.random() < 0.5 else "Escape"
                self.press_in(w, key)
                done.append("%s in alert" % key)
            elif FILE_DIALOG.search(name) and not name.startswith(MAIN_TITLE):
                self.press_in(w, "Escape")
                done.append("escaped file dialog %r" % name)
            elif age > 6:
                key = "Escape" if age < 12 else "alt+F4"
                self.press_in(w, key)
                done.append("%s in %r (left %d steps)" % (key, name, age))
        return done

    # Watching ------------------------------------------------------------

    def find(self, step, what):
        line = "step %d: %s" % (step, what)
        self.findings.append(line)
        with open(os.path.join(self.folder, "findings.txt"), "a") as f:
            f.write(line + "\n")
        self.note("FOUND " + what)
        self.shot("finding-%d" % step)

    def check(self, step):
        """False when the program ended (and was not started again)."""
        stderr = self.read(os.path.join(self.program, "stderr"))
        for line in stderr[self.stderr_seen:].splitlines():
            if STDERR_FAULT.search(line):
                self.find(step, "stderr: " + line.strip()[:300])
        self.stderr_seen = len(stderr)
        status = self.proc.poll()
        if status is not None:
            if status == 0:
                self.note("the program quit (status 0): started again")
                self.start()
                return True
            self.find(step, "the program ended with %s" % (
                "signal %d" % (status - 128) if status > 128 else "status %d" % status))
            self.backtrace_from_core(step)
            return False
        if not self.answers_ping(HANG_SECONDS):
            self.find(step, "hang: the main window answered no ping for %.0f s" % HANG_SECONDS)
            self.threads_backtrace(step)
            return False
        return True

    def answers_ping(self, seconds):
        window = self.main_window()
        if window is None:
            return True
        t0 = time.monotonic()
        while self.x.answers():
            pass
        stamp = self.x.send_ping(window)
        while time.monotonic() - t0 < seconds:
            self.x.wait(0.05)
            if stamp in self.x.answers():
                return True
            if self.proc.poll() is not None:
                return True
            if window not in self.windows():
                # The window went (a New, a close): ask the new one.
                window = self.main_window()
                stamp = self.x.send_ping(window) if window else stamp
        return False

    def threads_backtrace(self, step):
        out = os.path.join(self.folder, "hang-%d-backtrace.txt" % step)
        subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt"],
                       stdout=open(out, "w"), stderr=subprocess.STDOUT, timeout=180)
        self.proc.kill()
        self.proc.wait()

    def backtrace_from_core(self, step):
        cores = [f for f in os.listdir(self.program) if f == "core" or f.startswith("core.")]
        if not cores:
            return
        out = os.path.join(self.folder, "crash-%d-backtrace.txt" % step)
        subprocess.run(["gdb", self.app, os.path.join(self.program, cores[0]), "-batch", "-ex",
                        "thread apply all bt"], stdout=open(out, "w"), stderr=subprocess.STDOUT, timeout=300)

    # The run -------------------------------------------------------------

    def run(self, steps, minutes, until):
        self.start()
        self.shot("start")
        t0 = time.monotonic()
        step = 0
        alive = True
        while step < steps and (minutes is None or time.monotonic() - t0 < minutes * 60):
            step += 1
            rng = random.Random("%d-%d" % (self.seed, step))
            action = self.act(step, rng)
            self.last_action = action.split()[1] if action.startswith("key ") else ""
            time.sleep(rng.uniform(0.15, 0.4))
            answered = self.answer_dialogs(step, rng)
            self.note("%d: %s%s" % (step, action, "; " + "; ".join(answered) if answered else ""))
            if step % 100 == 0:
                self.shot("step-%d" % step)
            alive = self.check(step)
            if not alive or (until and step >= until):
                break
        minutes_run = (time.monotonic() - t0) / 60
        self.shot("end")
        if until and alive:
            print("stopped after step %d; Return ends the program" % step, flush=True)
            sys.stdin.readline()
        status = None
        if alive:
            removal.stop(self.proc)
            status = self.proc.returncode
            if status not in (0, None):
                self.find(step, "the program ended on SIGTERM with status %s" % status)
        line = "%s seed %d: %d steps in %.1f min, %d start(s), exit on SIGTERM %s, %d finding(s)%s" % (
            self.label, self.seed, step, minutes_run, self.starts, status, len(self.findings),
            "".join("\n  " + f for f in self.findings))
        return line


def on_display(display, command_args):
    """Runs this script's --inner part on an Xvfb of its own (display, else a
    free one) under openbox; its exit status."""
    work = tempfile.mkdtemp(prefix="nodlet-monkey-x-")
    if display:
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    else:
        r, wfd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
                                pass_fds=(wfd,), stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(work, "xvfb.log"), "w"))
        os.close(wfd)
        display = ":" + os.read(r, 32).decode().strip()
        os.close(r)
    env = dict(os.environ, DISPLAY=display)
    for _ in range(100):
        if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(env, XDG_CONFIG_HOME=work),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    try:
        status = subprocess.call([sys.executable, os.path.abspath(__file__), "--inner"] + command_args, env=env)
    finally:
        for p in (wm, xvfb):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(work, ignore_errors=True)
    return status


def arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--steps", type=int, default=1000000)
    parser.add_argument("--minutes", type=float)
    parser.add_argument("--replay-until", type=int, default=0)
    parser.add_argument("--display")
    return parser.parse_args(argv)


def main():
    inner = len(sys.argv) > 1 and sys.argv[1] == "--inner"
    args = arguments(sys.argv[2:] if inner else sys.argv[1:])
    app, out = os.path.abspath(args.program), os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    if not inner:
        sys.exit(on_display(args.display, sys.argv[1:]))
    # No JACK server of anyone else's: the program plays where it finds a device.
    os.environ["JACK_DEFAULT_SERVER"] = "nodlet-monkey-none-%d" % os.getpid()
    os.environ["JACK_NO_START_SERVER"] = "1"
    label = os.environ.get("LABEL") or os.path.basename(app)
    run = Run(app, out, args.seed, label)
    line = run.run(args.steps, args.minutes, args.replay_until)
    print(line, flush=True)
    with open(os.path.join(out, "results.txt"), "a") as f:
        f.write(line + "\n")
    sys.exit(1 if run.findings else 0)


if __name__ == "__main__":
    main()
