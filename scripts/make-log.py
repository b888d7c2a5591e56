#!/usr/bin/env python3
"""Writes Kestrovan-1 ground-station logs: the realistic sample, or large
synthetic logs for tests and benchmarks.

  make-log.py sample > examples/ground-station-log.txt
  make-log.py synthetic --frames 1000000 > big.txt
"""
import argparse
import math
import random
import sys

MARKER = "kestrovan.org "


def le(value, size):
    """Hex pairs of `value`, low byte first."""
    return "".join("%02X" % ((value >> (8 * i)) & 0xFF) for i in range(size))


def be(value, size):
    return "".join("%02X" % ((value >> (8 * (size - 1 - i))) & 0xFF) for i in range(size))


def clamp(v, lo, hi):
    return max(lo, min(hi, int(round(v))))


def frame_hex(bus_time, well, a, b, s, h1, h2, h4, page, median, red, green, blue):
    return (le(bus_time, 3) + le(a, 2) + le(b, 2) + "%02X" % s + be(h1, 2) + le(h2, 2) +
            le(h4, 2) + le(page, 2) + le(median, 2) + "%02X" % well + le(red, 2) +
            le(green, 2) + le(blue, 2))


def realistic_frame(rng, bus_time, well, sunlit):
    """Raw words chosen so that the calibrated values are plausible."""
    slot = well % 4
    current = rng.uniform(180, 420) if sunlit else rng.uniform(0, 4)
    temperature = rng.uniform(18, 42) if sunlit else rng.uniform(-25, -5)
    a = clamp((current + 1.8) / 0.95, 0, 0xFFFF)
    b = clamp((temperature + 15.5) / 0.0556, 0, 0xFFFF)
    health0 = [0x1F, 37, 0x4B, 2][slot]  # port status, startup counter, SC id, phase
    h1 = [clamp((21.5 + rng.uniform(-1, 1) + 15.58) / 0.0555, 0, 0xFFFF),
          clamp(rng.uniform(40, 160), 0, 0xFFFF),
          clamp(rng.uniform(80, 140) / 0.00513, 0, 0xFFFF),
          clamp((1242.064 - rng.uniform(3.6, 3.9)) / 0.026, 0, 0xFFFF)][slot]
    h2 = [clamp(rng.uniform(7.6, 8.2) / 0.0117, 0, 0xFFFF),
          clamp(rng.uniform(4.9, 5.1) / 0.0119, 0, 0xFFFF),
          clamp(rng.uniform(3.25, 3.35) / 0.0119, 0, 0xFFFF),
          clamp(rng.uniform(4.95, 5.05) / 0.0059, 0, 0xFFFF)][slot]
    h4 = [clamp(rng.uniform(0, 30), 0, 0xFFFF), clamp(rng.uniform(5, 12), 0, 0xFFFF),
          rng.randrange(0, 64), rng.randrange(0, 8)][slot]
    page = rng.randrange(0, 0x40)
    median = clamp((rng.uniform(15, 25) + 15.7473) / 0.0554, 0, 0xFFFF)
    light = 1 if sunlit else 0
    red, green, blue = (rng.randrange(200, 900) * light, rng.randrange(300, 1200) * light,
                        rng.randrange(100, 700) * light)
    return frame_hex(bus_time, well, a, b, health0, h1, h2, h4, page, median, red, green, blue)


def clock(seconds):
    seconds %= 86400
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def sample(out):
    rng = random.Random(20090530)
    out.write("# Kestrovan-1 ground station log, station DK0KSV (JO62), 435.275 MHz\r\n")
    out.write("# receiver: FT-847 + TNC, 1200 bd AFSK; one frame a line as received\r\n")
    bus_time = 1_203_340
    well = 17
    utc = 10 * 3600 + 14 * 60
    passes = [(40, True), (42, True), (38, False)]
    for number, (frames, sunlit) in enumerate(passes, start=1):
        out.write("\r\n# pass %d, AOS 2009-05-30 %s UTC\r\n" % (number, clock(utc)))
        for i in range(frames):
            if i == 7:
                out.write("%s DK0KSV>BEACON: QSL via bureau, 73\r\n" % clock(utc))
            if i == 23:
                out.write("%s CRC error, frame dropped\r\n" % clock(utc))
            out.write("%s %s%s\r\n" % (clock(utc), MARKER,
                                       realistic_frame(rng, bus_time, well, sunlit)))
            step = 10 + rng.choice([0, 0, 0, 1, -1])
            bus_time += step
            utc += step
            well = (well + 1) % 256
        out.write("# LOS %s UTC\r\n" % clock(utc))
        gap = 5900 + rng.randrange(0, 400)  # about one orbit to the next pass
        bus_time += gap
        utc += gap


def synthetic(out, frames, seed):
    rng = random.Random(seed)
    lines = []
    for n in range(frames):
        a, b = rng.randrange(0x10000), rng.randrange(0x10000)
        words = [rng.randrange(0x10000) for _ in range(8)]
        lines.append(MARKER + frame_hex(n * 10 % (1 << 24), n % 256, a, b, rng.randrange(256),
                                        *words) + "\r\n")
        if len(lines) == 10000:
            out.write("".join(lines))
            lines = []
    out.write("".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="kind", required=True)
    sub.add_parser("sample")
    syn = sub.add_parser("synthetic")
    syn.add_argument("--frames", type=int, required=True)
    syn.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    out = open(sys.stdout.fileno(), "w", encoding="latin-1", newline="", closefd=False)
    if args.kind == "sample":
        sample(out)
    else:
        synthetic(out, args.frames, args.seed)
    out.flush()


if __name__ == "__main__":
    main()
