#!/usr/bin/env python3
"""Writes the Pd patch of workload W2 (bench/w2): 64 monophonic voices, each
a counter on a metro of one 16th note at 180 BPM, the note of W2's table
moved up 12 and kept within 48..90, mtof into osc~, a linear vline~ envelope
(attack 5 ms = 240 samples, release 30 ms = 1440 samples, the gate half a
step), the voices summed into dac~. After SECONDS of audio it quits, so
`pd -batch` times the whole render.

    w2-patch.py [--voices N] [--seconds S] > w2.pd
"""
import argparse

STEP_MS = 2000 / 48.0          # a 32nd note at 180 BPM and 48 kHz
NOTE_MS = 2 * STEP_MS          # notes start on every other step
GATE_MS = (2000 - 1) / 48.0    # the note-off one sample before the next step


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--voices", type=int, default=64)
    parser.add_argument("--seconds", type=float, default=60.0)
    args = parser.parse_args()

    lines = ["#N canvas 0 0 800 600 12;"]
    objects = []

    def obj(text):
        objects.append(text)
        lines.append(f"#X obj 10 {10 + 20 * len(objects)} {text};")
        return len(objects) - 1

    def msg(text):
        objects.append(text)
        lines.append(f"#X msg 10 {10 + 20 * len(objects)} {text};")
        return len(objects) - 1

    wires = []

    def wire(a, outlet, b, inlet):
        wires.append(f"#X connect {a} {outlet} {b} {inlet};")

    start = obj("loadbang")
    dsp_on = msg("\\; pd dsp 1")
    wire(start, 0, dsp_on, 0)
    stop = obj(f"delay {args.seconds * 1000.0:.6f}")
    quit_msg = msg("\\; pd quit")
    wire(start, 0, stop, 0)
    wire(stop, 0, quit_msg, 0)
    out = obj("dac~")
    total = obj("catch~ w2sum")
    wire(total, 0, out, 0)
    wire(total, 0, out, 1)

    for v in range(args.voices):
        metro = obj(f"metro {NOTE_MS:.9f}")
        wire(start, 0, metro, 0)
        counter = obj("f")
        plus = obj("+ 1")
        wrap = obj("mod 16")
        wire(metro, 0, counter, 0)
        wire(counter, 0, plus, 0)
        wire(plus, 0, wrap, 0)
        wire(wrap, 0, counter, 1)
        # The step's note, moved up 12.
        note = obj(f"expr 42 + (({v} * 7 + $i1 * 5) % 64)")
        wire(counter, 0, note, 0)
        low = obj("moses 48")
        high = obj("moses 91")
        wire(note, 0, low, 0)
        wire(low, 1, high, 0)
        gate = obj("t b f")
        wire(high, 0, gate, 0)
        pitch = obj("mtof")
        wire(gate, 1, pitch, 0)
        osc = obj("osc~")
        wire(pitch, 0, osc, 0)
        attack = msg("1 5")
        wire(gate, 0, attack, 0)
        hold = obj(f"delay {GATE_MS:.9f}")
        wire(gate, 0, hold, 0)
        release = msg("0 30")
        wire(hold, 0, release, 0)
        env = obj("vline~")
        wire(attack, 0, env, 0)
        wire(release, 0, env, 0)
        amp = obj("*~")
        wire(osc, 0, amp, 0)
        wire(env, 0, amp, 1)
        send = obj("throw~ w2sum")
        wire(amp, 0, send, 0)

    print("\n".join(lines + wires))


if __name__ == "__main__":
    main()
