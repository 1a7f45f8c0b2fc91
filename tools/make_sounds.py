#!/usr/bin/env python3
"""Synthesises the game's sounds into content/sounds/ as small 16-bit mono WAV files.

Run from the repository root:  python3 tools/make_sounds.py
The output is the same on every run (no randomness), so the files only change with this script.
"""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def note(freq, seconds, volume=0.5, attack=0.005, decay=None, shape="sine"):
    n = int(RATE * seconds)
    decay = seconds if decay is None else decay
    out = []
    for i in range(n):
        t = i / RATE
        phase = 2 * math.pi * freq * t
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.5
        elif shape == "triangle":
            v = 2 / math.pi * math.asin(math.sin(phase))
        else:
            v = math.sin(phase)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-4.0 * t / decay)
        out.append(v * env * volume)
    return out


def sweep(f0, f1, seconds, volume=0.5):
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * t / seconds
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.01) * (1 - t / seconds)
        out.append(math.sin(phase) * env * volume)
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def mix(length_s, *voices):
    """voices: (start seconds, samples)."""
    n = int(RATE * length_s)
    out = [0.0] * n
    for start, samples in voices:
        s = int(start * RATE)
        for i, v in enumerate(samples):
            if s + i < n:
                out[s + i] += v
    return out


def write(name, samples):
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(
            struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000)) for v in samples)
        w.writeframes(frames)
    print(path, len(samples) / RATE, "s")


def hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("tap.wav", note(880, 0.06, 0.4, decay=0.03, shape="triangle"))
    write("ui_click.wav", note(1320, 0.04, 0.35, decay=0.02, shape="square"))
    write("capsule.wav", seq(note(hz(3), 0.05, 0.4, decay=0.08), note(hz(10), 0.1, 0.4, decay=0.1)))
    write("fever.wav", seq(*[note(hz(s), 0.09, 0.35, decay=0.12, shape="square")
                             for s in (0, 4, 7, 12, 16, 19)]))
    write("win.wav", mix(0.9, (0.0, note(hz(3), 0.6, 0.3)), (0.12, note(hz(7), 0.6, 0.3)),
                         (0.24, note(hz(10), 0.6, 0.3)), (0.36, note(hz(15), 0.5, 0.3))))
    write("fail.wav", sweep(440, 150, 0.55, 0.45))
    # A two-bar loop at 120 beats per minute: bass on the beats, a melody in eighths.
    beat = 0.5
    melody = (0, 3, 7, 10, 7, 3, 5, 7, 0, 3, 7, 12, 10, 7, 5, 3)
    bass = (-24, -24, -17, -17, -19, -19, -21, -21)
    voices = [(i * beat / 2, note(hz(s), beat / 2, 0.16, decay=0.3, shape="triangle"))
              for i, s in enumerate(melody)]
    voices += [(i * beat, note(hz(s), beat, 0.22, decay=0.6)) for i, s in enumerate(bass)]
    write("music_loop.wav", mix(len(bass) * beat, *voices))


if __name__ == "__main__":
    main()
