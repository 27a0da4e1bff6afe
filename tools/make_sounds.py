#!/usr/bin/env python3
"""Synthesises the game's placeholder sound effects as 16-bit mono PCM WAV files."""
import argparse
import math
import os
import random
import struct
import wave

# Half of CD rate: every sound here lies well under 11 kHz, and the surf loop, the longest,
# is a large part of the browser download. The players take the rate from each file.
RATE = 22050


def tone(freq, seconds, shape="sine", attack=0.005, decay=None, volume=1.0, slide_to=None):
    """One note; `decay` is the exponential fall time constant (None: flat), `slide_to` a final
    frequency for a glide."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if slide_to is None else freq + (slide_to - freq) * (i / max(1, n - 1))
        phase += 2.0 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "bell":  # a few partials for a brighter, rounder note
            v = math.sin(phase) + 0.35 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
            v /= 1.47
        elif shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        else:
            raise ValueError(shape)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay is not None:
            env *= math.exp(-t / decay)
        out.append(v * env * volume)
    return out


def noise(seconds, seed, cutoff_start=4000.0, cutoff_end=None, attack=0.01, decay=None,
          swell=False, volume=1.0):
    """Low-passed white noise: whooshes and splashes. `swell` rises and falls like a wave."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        t = i / RATE
        frac = i / max(1, n - 1)
        cut = cutoff_start if cutoff_end is None else cutoff_start + (cutoff_end - cutoff_start) * frac
        alpha = 1.0 - math.exp(-2.0 * math.pi * cut / RATE)
        y += alpha * (rng.uniform(-1.0, 1.0) - y)
        if swell:
            env = math.sin(math.pi * frac) ** 1.5
        else:
            env = min(1.0, t / attack) if attack > 0 else 1.0
            if decay is not None:
                env *= math.exp(-t / decay)
        out.append(y * env * volume)
    return out


def mix(*layers):
    """Sums (offset seconds, samples) layers."""
    length = max(int(off * RATE) + len(s) for off, s in layers)
    out = [0.0] * length
    for off, s in layers:
        start = int(off * RATE)
        for i, v in enumerate(s):
            out[start + i] += v
    return out


def finish(samples, peak=0.7, loop=False):
    """Normalises to `peak` and fades both ends over 5 ms so no clip starts or ends with a click
    (a loop's ends meet each other instead)."""
    top = max(1e-9, max(abs(v) for v in samples))
    fade = 0 if loop else int(0.005 * RATE)
    n = len(samples)
    out = []
    for i, v in enumerate(samples):
        g = min(1.0, i / fade, (n - 1 - i) / fade) if fade else 1.0
        out.append(v / top * peak * g)
    return out


def start_red():
    return tone(660, 0.25, "bell", decay=0.12)


def start_green():
    return mix((0, tone(1320, 0.5, "bell", decay=0.22)), (0, tone(990, 0.5, "sine", decay=0.2, volume=0.5)))


def gold():
    return mix((0, tone(988, 0.09, "bell", decay=0.05)), (0.08, tone(1319, 0.35, "bell", decay=0.12)))


def wave_normal():
    return noise(0.6, seed=11, cutoff_start=600, cutoff_end=2500, swell=True)


def wave_perfect():
    sparkle = [(0.25 + k * 0.08, tone(f, 0.3, "bell", decay=0.1, volume=0.55))
               for k, f in enumerate((1047, 1319, 1568, 2093))]
    return mix((0, noise(0.7, seed=12, cutoff_start=700, cutoff_end=3500, swell=True)), *sparkle)


def flydown():
    return mix((0, noise(0.55, seed=13, cutoff_start=5000, cutoff_end=500, attack=0.004, decay=0.15)),
               (0, tone(110, 0.3, "sine", decay=0.08, slide_to=70, volume=0.9)))


def success():
    notes = [(0.00, 523), (0.14, 659), (0.28, 784), (0.42, 1047)]
    layers = [(t, tone(f, 0.22, "bell", decay=0.1, volume=0.9)) for t, f in notes]
    chord = [(0.60, tone(f, 0.9, "triangle", attack=0.02, decay=0.35, volume=0.55))
             for f in (523, 659, 784, 1047)]
    return mix(*layers, *chord)


def against_wood():
    knock = mix((0, tone(220, 0.18, "sine", decay=0.03)), (0, tone(470, 0.18, "sine", decay=0.02, volume=0.6)),
                (0, noise(0.03, seed=14, cutoff_start=3000, attack=0.001, decay=0.008, volume=0.8)))
    return mix((0, knock), (0.11, [v * 0.6 for v in knock]))


def against_bounce():
    return tone(260, 0.35, "sine", attack=0.004, decay=0.15, slide_to=620)


def dead():
    wah = mix(*[(k * 0.25, tone(f, 0.3, "triangle", attack=0.02, decay=0.2, slide_to=f * 0.9))
                for k, f in enumerate((392, 370, 349))])
    fall = (0.75, tone(330, 0.5, "triangle", attack=0.02, decay=0.3, slide_to=110))
    crash = (0.0, noise(0.45, seed=15, cutoff_start=4000, cutoff_end=300, attack=0.002, decay=0.12, volume=0.8))
    return mix((0, wah), fall, crash)


def surf_loop(seconds=6.0, fade=0.5):
    """The sea under everything: a low rumble with two slow swells of surf a loop, made to
    repeat without a seam (its last half second is blended into its start)."""
    total = seconds + fade
    rumble = noise(total, seed=21, cutoff_start=350, attack=0)
    surf = noise(total, seed=22, cutoff_start=1400, attack=0)
    out = []
    for i in range(int(total * RATE)):
        t = i / RATE
        swell = math.sin(math.pi * t / (seconds / 2)) ** 2  # two swells a loop, period-exact
        out.append(0.6 * rumble[i] + surf[i] * (0.25 + 0.75 * swell))
    n, f = int(seconds * RATE), int(fade * RATE)
    head = out[:n]
    for i in range(f):
        w = i / f
        head[i] = head[i] * w + out[n + i] * (1.0 - w)
    return head


def continue_sting():
    """A short falling "oh no" for the wiped-out card."""
    notes = [(0.0, 587, 0.16), (0.16, 494, 0.16), (0.32, 392, 0.45)]
    return mix(*[(t, tone(f, d, "triangle", attack=0.01, decay=d * 0.6, slide_to=f * 0.97))
                 for t, f, d in notes])


def bump():
    """A dull thud for a knock on a rock, a bomb's piece or a rival: short, so one per knock."""
    thud = tone(140, 0.22, "sine", attack=0.002, decay=0.05, slide_to=80)
    slap = noise(0.12, seed=31, cutoff_start=2500, cutoff_end=600, attack=0.001, decay=0.03,
                 volume=0.7)
    return mix((0, thud), (0, slap))


def splash():
    """Water thrown up by a crash landing."""
    return mix((0, noise(0.5, seed=32, cutoff_start=4500, cutoff_end=700, attack=0.003,
                         decay=0.13)),
               (0.02, noise(0.35, seed=33, cutoff_start=1200, attack=0.01, decay=0.1,
                            volume=0.6)))


SOUNDS = {
    "start_red": start_red,
    "start_green": start_green,
    "gold": gold,
    "wave_normal": wave_normal,
    "wave_perfect": wave_perfect,
    "flydown": flydown,
    "success": success,
    "against_wood": against_wood,
    "against_bounce": against_bounce,
    "dead": dead,
    "surf_loop": surf_loop,
    "continue_sting": continue_sting,
    "bump": bump,
    "splash": splash,
}
# Played over and over: no fade at the ends, which would dip at every repeat.
LOOPS = {"surf_loop"}


def write_wav(path, samples):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples))
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Write the placeholder sound effects (16-bit PCM, mono, %d Hz): %s."
        % (RATE, ", ".join(SOUNDS)))
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sounds"),
                        help="output folder (default: assets/sounds)")
    parser.add_argument("names", nargs="*", help="only these sounds (default: all)")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in SOUNDS]
    if unknown:
        parser.error("unknown sound(s): %s" % ", ".join(unknown))
    os.makedirs(args.out, exist_ok=True)
    for name in args.names or SOUNDS:
        samples = finish(SOUNDS[name](), loop=name in LOOPS)
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples)
        print("%s  %.2f s" % (os.path.relpath(path), len(samples) / RATE))


if __name__ == "__main__":
    main()
