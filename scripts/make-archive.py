#!/usr/bin/env python3
"""Makes a mission archive of generated passes, for benchmarks and screenshots.

  make-archive.py --frames 1000000 mission.sqlite

Writes one log a day per station (pass headers with an ISO date, frame lines
with the time of day, a frame every 2 s), as operators keep them, and imports
them with `kestrovan-decode --archive`, so the archive is made by the program
itself. The satellite circles every 95 minutes; each of the stations sees six
or so passes a day of 8 to 12 minutes, and neighbouring stations share some
passes, so some frames are received twice. A million frames span about seven
months (615 logs, 1.1 million receptions, 320 MB); writing the logs takes
about 7 s and the import about 50 s here (29 s of CPU). Prints how long the
import took.
"""
import argparse
import datetime
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MARKER = "kestrovan.org "

ORBIT = 5700         # seconds
FRAME_STEP = 2       # seconds between frames
SUNLIT_SHARE = 0.62  # of an orbit
STATIONS = ["DK0KSV", "G4XYZ", "VK2ABC"]
# Which orbits a station sees: orbit index mod 16 within its window, so
# neighbours overlap by one orbit in 16.
ORBITS_SEEN = [(0, 6), (5, 11), (10, 17)]
LOGS_PER_IMPORT = 64


def sees(station, orbit):
    low, high = ORBITS_SEEN[station]
    return any(low <= orbit % 16 + k < high for k in (0, 16))


def pass_window(station, orbit, start):
    """AOS and LOS of a station's pass over `orbit`, from a generator of its own."""
    rng = random.Random(orbit * 7919 + station)
    aos = start + 600 + station * 180 + rng.randrange(0, 240)
    return aos, aos + rng.randrange(480, 720)


def frame_at(t, start, rng):
    """The frame sent at `t`: the battery drifts with the season, the panels
    follow sunlight and eclipse. The same `t` gives the same frame at every
    station (`rng` is the orbit's, drawn in time order)."""
    phase = ((t - start) % ORBIT) / ORBIT
    sunlit = phase < SUNLIT_SHARE
    slot_well = (t // FRAME_STEP) % 256
    slot = slot_well % 4
    noise = rng.random()
    season = math.sin(2 * math.pi * (t - start) / (365.25 * 86400))
    current = (180 + 240 * noise) if sunlit else 4 * noise
    temperature = (18 + 24 * noise) if sunlit else (-25 + 20 * noise)
    a = min(0xFFFF, int((current + 1.8) / 0.95))
    b = min(0xFFFF, max(0, int((temperature + 15.5) / 0.0556)))
    health0 = (0x1F, 37, 0x4B, 2)[slot]
    h1 = (int((21.5 + 2 * noise - 1 + 15.58) / 0.0555), int(40 + 120 * noise),
          int((80 + 60 * noise) / 0.00513), int((1242.064 - 3.6 - 0.3 * noise) / 0.026))[slot]
    h2 = (int((7.9 + 0.2 * season + 0.1 * noise) / 0.0117), int((4.9 + 0.2 * noise) / 0.0119),
          int((3.25 + 0.1 * noise) / 0.0119), int((4.95 + 0.1 * noise) / 0.0059))[slot]
    h4 = (int(30 * noise), int(5 + 7 * noise), int(64 * noise), int(8 * noise))[slot]
    light = 1 if sunlit else 0
    bus_time = (t - start + 3_600_000) % (1 << 24)
    raw = (bus_time.to_bytes(3, "little") + struct.pack("<HHB", a, b, health0) +
           struct.pack(">H", h1) +
           struct.pack("<HHHHBHHH", h2, h4, int(64 * noise), int((20 + 5 * season + 15.7473) / 0.0554),
                       slot_well, int(200 + 700 * noise) * light, int(300 + 900 * noise) * light,
                       int(100 + 600 * noise) * light))
    return raw.hex().upper()


def clock(t):
    t %= 86400
    return "%02d:%02d:%02d" % (t // 3600, t // 60 % 60, t % 60)


def write_logs(folder, frames, start):
    """Writes the logs until `frames` distinct frames are out; returns
    {station: [paths]}."""
    logs = {s: [] for s in range(len(STATIONS))}
    day_lines = {s: [] for s in range(len(STATIONS))}
    day = None
    orbit = 0
    left = frames

    def flush():
        for s, lines in day_lines.items():
            if lines:
                path = os.path.join(folder, "%s-%s.txt" % (STATIONS[s], day))
                with open(path, "w", newline="") as out:
                    out.write("".join(lines))
                logs[s].append(path)
                lines.clear()

    while left > 0:
        orbit_start = start + orbit * ORBIT
        today = time.strftime("%Y-%m-%d", time.gmtime(orbit_start))
        if today != day:
            flush()
            day = today
        windows = {}
        for s in range(len(STATIONS)):
            if sees(s, orbit):
                aos, los = pass_window(s, orbit, orbit_start)
                windows[s] = (aos - aos % FRAME_STEP, los)
        orbit += 1
        if not windows:
            continue
        # The orbit's frames, sent whether heard or not; the last orbit stops
        # when the archive has its count.
        first = min(w[0] for w in windows.values())
        last = min(max(w[1] for w in windows.values()),
                   first + FRAME_STEP * left)
        rng = random.Random(orbit)
        sent = {t: frame_at(t, start, rng) for t in range(first, last, FRAME_STEP)}
        heard = set()
        for s, (aos, los) in windows.items():
            lines = day_lines[s]
            lines.append("# %s pass, AOS %s UTC\n" %
                         (STATIONS[s], time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(aos))))
            for t in range(aos, min(los, last), FRAME_STEP):
                lines.append("%s %s%s\n" % (clock(t), MARKER, sent[t]))
                heard.add(t)
            lines.append("# LOS %s UTC\n" % clock(los))
        left -= len(heard)
    flush()
    return logs


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("archive")
    parser.add_argument("--frames", type=int, default=1_000_000)
    parser.add_argument("--start", default="2026-06-01", help="UTC date of the first pass")
    parser.add_argument("--decoder", default=os.path.join(HERE, "..", "build", "bin",
                                                         "kestrovan-decode"))
    parser.add_argument("--keep-logs", help="write the logs into this folder and keep them")
    args = parser.parse_args()
    if os.path.exists(args.archive):
        sys.exit("%s exists; give a new name" % args.archive)
    start = int(datetime.datetime.strptime(args.start, "%Y-%m-%d")
                .replace(tzinfo=datetime.timezone.utc).timestamp())
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.keep_logs or scratch
        os.makedirs(folder, exist_ok=True)
        began = time.monotonic()
        logs = write_logs(folder, args.frames, start)
        print("logs written: %d in %.1f s" % (sum(len(v) for v in logs.values()),
                                             time.monotonic() - began))
        began = time.monotonic()
        cpu = os.times()
        for s, paths in logs.items():
            for i in range(0, len(paths), LOGS_PER_IMPORT):
                subprocess.run([args.decoder, "--no-report", "--archive", args.archive,
                                "--station", STATIONS[s]] + paths[i:i + LOGS_PER_IMPORT],
                               check=True, stdout=subprocess.DEVNULL)
        after = os.times()
        print("imported %d frames in %.1f s (%.1f s CPU)" %
              (args.frames, time.monotonic() - began,
               (after.children_user - cpu.children_user) +
               (after.children_system - cpu.children_system)))


if __name__ == "__main__":
    main()
