#!/usr/bin/env python3
"""Writes the sample background music under Resources/new/music: one short loop per main scene.

login.mp3, world.mp3, cityin.mp3, manor.mp3, cityout.mp3 and battle.mp3, each its own tune of
synthesised notes (a melody over a bass line, a few seconds, made to repeat), mono, 22050 Hz,
encoded at 32 kbit/s with Debian's lame: each file well under 100 KB.

The samples are computed with no randomness, so the same tune comes out every time; an MP3 encoder
of another version may write other bytes for them, so --check does not compare file bytes: it
computes the tunes again, decodes each committed MP3 with lame and fails when a file is missing,
100 KB or more, not about the tune's length, or when its loudness over time does not follow the
tune's (the decoded sound of another tune, or of silence, does not).
Run from anywhere:  python3 tools/gen_data/gen_music.py [--out Resources] [--check]
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
BITRATE = "32"
MAX_BYTES = 100 * 1024

# Semitones above A3 (220 Hz); None is a rest. Each tune: beats per minute, melody, bass (one note a
# bar of four beats), timbre (harmonic weights).
TUNES = {
    "login": (96, [0, 4, 7, 12, 11, 7, 4, 2, 0, 4, 7, 9, 7, None, 4, None], [-12, -8, -7, -5], (1.0, 0.35, 0.15)),
    "world": (84, [7, 9, 12, 14, 12, 9, 7, 4, 2, 4, 7, 9, 4, 2, 0, None], [-12, -7, -10, -5], (1.0, 0.5, 0.25, 0.1)),
    "cityin": (112, [12, 11, 9, 7, 9, 11, 12, 14, 16, 14, 12, 11, 9, None, 7, None], [-9, -5, -7, -12], (1.0, 0.2)),
    "manor": (72, [0, 2, 4, 7, 4, 2, 0, None, 2, 4, 7, 9, 7, 4, 2, None], [-12, -12, -7, -7], (1.0, 0.6, 0.3)),
    "cityout": (104, [5, None, 8, 10, 12, None, 10, 8, 5, 3, 5, None, 8, 7, 5, None], [-7, -4, -9, -7], (1.0, 0.3, 0.3, 0.2)),
    "battle": (144, [0, 0, 3, 0, 5, 3, 7, 5, 8, 7, 5, 3, 7, 5, 3, 2], [-12, -9, -7, -5], (1.0, 0.7, 0.5, 0.3, 0.2)),
}


def tune_samples(name):
    """The tune as 16-bit mono samples (a list of ints)."""
    bpm, melody, bass, harmonics = TUNES[name]
    beat = 60.0 / bpm
    # Two beats a melody note keeps the loops a few seconds long.
    note_len = int(round(beat * RATE / 2))
    total = note_len * len(melody)
    bar = total // len(bass)
    out = [0.0] * total
    norm = sum(harmonics)

    def add(start, length, semitone, level, decay):
        f = 220.0 * 2.0 ** (semitone / 12.0)
        attack = int(0.01 * RATE)
        for i in range(length):
            t = i / RATE
            env = min(1.0, i / attack) * math.exp(-decay * t)
            # Off at the note's end without a click.
            env *= min(1.0, (length - i) / attack)
            v = 0.0
            for k, w in enumerate(harmonics, start=1):
                v += w * math.sin(2.0 * math.pi * f * k * t)
            out[start + i] += level * env * v / norm

    for n, semitone in enumerate(melody):
        if semitone is not None:
            add(n * note_len, note_len, semitone, 0.45, 3.0)
    for n, semitone in enumerate(bass):
        add(n * bar, bar, semitone, 0.3, 1.2)
    return [max(-32767, min(32767, int(round(v * 32767)))) for v in out]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def read_wav(path):
    with wave.open(path, "rb") as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        data = w.readframes(frames)
    if width != 2:
        raise ValueError("%s: %d-byte samples" % (path, width))
    values = struct.unpack("<%dh" % (len(data) // 2), data)
    return list(values[::channels]), w.getframerate()


def lame(args):
    if not shutil.which("lame"):
        sys.exit("gen_music: lame is missing (apt-get install lame)")
    subprocess.run(["lame", "--quiet"] + args, check=True)


def envelope(samples, rate, block_seconds=0.02):
    n = max(1, int(rate * block_seconds))
    return [math.sqrt(sum(s * s for s in samples[i:i + n]) / n) for i in range(0, len(samples) - n + 1, n)]


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    num = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    den = math.sqrt(sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b))
    return num / den if den else 0.0


def check_one(name, path, tmp):
    if not os.path.exists(path):
        return "%s is missing" % path
    size = os.path.getsize(path)
    if size >= MAX_BYTES:
        return "%s is %d bytes, not under %d" % (path, size, MAX_BYTES)
    decoded = os.path.join(tmp, name + ".wav")
    try:
        lame(["--decode", path, decoded])
        got, rate = read_wav(decoded)
    except (subprocess.CalledProcessError, ValueError, wave.Error, EOFError) as e:
        return "%s does not decode: %s" % (path, e)
    want = tune_samples(name)
    if rate != RATE:
        return "%s plays at %d Hz, not %d" % (path, rate, RATE)
    if abs(len(got) - len(want)) > 2 * 1152:
        return "%s lasts %d samples, the tune %d" % (path, len(got), len(want))
    # The decoder keeps the encoder's delay (some 50 ms): the best of a few block shifts. The own tune
    # gives above 0.9, another tune below 0.6.
    ew, eg = envelope(want, RATE), envelope(got, rate)
    best = max(correlation(ew, eg[shift:]) for shift in range(0, 8))
    if best < 0.85:
        return "%s does not follow the tune's loudness (correlation %.3f)" % (path, best)
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "Resources"))
    ap.add_argument("--check", action="store_true", help="compare the committed music with the tunes")
    args = ap.parse_args()
    folder = os.path.join(args.out, "new", "music")
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in TUNES:
            path = os.path.join(folder, name + ".mp3")
            if args.check:
                problem = check_one(name, path, tmp)
                if problem:
                    problems.append(problem)
                continue
            os.makedirs(folder, exist_ok=True)
            source = os.path.join(tmp, name + ".wav")
            write_wav(source, tune_samples(name))
            lame(["-b", BITRATE, "-m", "m", "--resample", "22.05", source, path])
    for p in problems:
        print("gen_music: " + p, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("gen_music: %d files %s" % (len(TUNES), "match" if args.check else "written"))


if __name__ == "__main__":
    main()
