"""Which real-time thread a late cycle of the soak's server waited for, and
what held its core: loaded by program-edit-soak.py (SOAK_WAITS=1).

While the soak records, perf traces, machine-wide but filtered to the
real-time threads of the program, the server and jack_rec, every wakeup of
one of them and every switch into and out of one, with the kernel's stack
of the task it took the core from. A wakeup of a sleeping thread and its
switch-in give how long it waited for a core, on which core and behind
which task (and where that task was: a task inside the kernel keeps the
core until it offers it, e.g. at __cond_resched, or returns from the
kernel, on a kernel without preemption). Each late cycle the server logs
is then given the waits over 0.5 ms of those threads in the cycle.
"""
import os
import re
import subprocess

POLICY_FIFO = 1
HEADER = re.compile(r"^\s*(.+?)\s+(\d+)\s+\[(\d+)\]\s+([\d.]+):\s+(\S+):\s+(.*)$")
WAKEUP = re.compile(r"comm=(.*) pid=(\d+) prio=(\d+) target_cpu=(\d+)")
SWITCH = re.compile(r"prev_comm=(.*) prev_pid=(\d+) prev_prio=(\d+) prev_state=(\S+) ==> "
                    r"next_comm=(.*) next_pid=(\d+) next_prio=(\d+)")


def fifo_threads(pid):
    """The threads of the process that run at SCHED_FIFO."""
    tids = []
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            stat = open("/proc/%d/task/%s/stat" % (pid, tid)).read()
        except OSError:
            continue
        if int(stat[stat.rindex(")") + 2:].split()[38]) == POLICY_FIFO:
            tids.append(int(tid))
    return tids


def server_pid(name):
    """The process id of the JACK server of that name, or None."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            args = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
        except OSError:
            continue
        if args and os.path.basename(args[0]) == b"jackd" and name.encode() in args:
            return int(pid)
    return None


class Waits:
    """perf over the real-time threads of the given processes for seconds."""

    def __init__(self, folder, pids, seconds):
        self.data = os.path.join(folder, "waits.data")
        self.tids = sorted(t for pid in pids if pid for t in fifo_threads(pid))
        self.perf = None
        if not self.tids:
            return
        mine = lambda field: " || ".join("%s == %d" % (field, t) for t in self.tids)
        self.perf = subprocess.Popen(
            ["perf", "record", "-q", "-a", "-k", "CLOCK_MONOTONIC", "-g", "-o", self.data,
             "-e", "sched:sched_switch", "--filter", mine("next_pid") + " || " + mine("prev_pid"),
             "-e", "sched:sched_wakeup", "--filter", mine("pid"), "--", "sleep", str(seconds)],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "waits.err"), "w"))

    def read(self):
        """Every wait of a woken thread for a core: (seconds waited, host
        clock when it ran, thread "comm/tid", core, the task it took the
        core from "comm (state)", where that task was)."""
        if not self.perf:
            return []
        self.perf.wait()
        text = subprocess.run(["perf", "script", "-i", self.data, "-F", "comm,tid,cpu,time,event,trace,ip,sym"],
                              capture_output=True, text=True, errors="replace").stdout
        running, woken, waits = set(), {}, []
        tids = {str(t) for t in self.tids}
        for record in text.split("\n\n"):
            lines = record.strip("\n").split("\n")
            m = HEADER.match(lines[0]) if lines and lines[0] else None
            if not m:
                continue
            _, _, cpu, at, event, trace = m.groups()
            at = float(at)
            if event == "sched:sched_wakeup":
                w = WAKEUP.search(trace)
                if w and w.group(2) in tids and w.group(2) not in running:
                    woken.setdefault(w.group(2), (at, w.group(1)))
                continue
            s = SWITCH.search(trace)
            if not s:
                continue
            running.discard(s.group(2))
            if s.group(6) in tids:
                running.add(s.group(6))
                if s.group(6) in woken:
                    since, comm = woken.pop(s.group(6))
                    stack = [f.split()[1] for f in lines[2:6] if len(f.split()) > 1]
                    waits.append((at - since, at, "%s/%s" % (comm, s.group(6)), int(cpu),
                                  "%s (%s)" % (s.group(1), s.group(4)), " < ".join(stack)))
        os.remove(self.data)
        return waits


def in_cycle(waits, logged, length):
    """The waits over 0.5 ms that ended within the cycle the server logged
    at host clock logged, length seconds long (its "XRun = " figure), or a
    period before it."""
    return [w for w in waits if logged - length - 0.006 <= w[1] <= logged + 0.001 and w[0] > 0.0005]


def describe(wait):
    return "%s waited %.1f ms on core %d behind %s at %s" % (wait[2], 1000.0 * wait[0], wait[3], wait[4], wait[5])
