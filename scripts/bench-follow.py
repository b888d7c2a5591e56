#!/usr/bin/env python3
"""Follows a pass as it is received, in both programs, and prints the figures.

  scripts/bench-follow.py [--build DIR] [--seconds 60] [--rate 5] [--idle 10]

A writer appends frame lines (some in two pieces) to a log at RATE lines a
second for SECONDS seconds while `kestrovan-decode --follow` and the window
(`window-load --follow`) follow it. Then nothing is written for IDLE seconds,
and the CPU each program used meanwhile is printed as a share of one core.
Last, both reports are compared byte for byte with a batch decode of the
final log.
"""
import argparse
import filecmp
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MARKER = "kestrovan.org "


def cpu_ticks(pid):
    """User + system clock ticks a process has used so far."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def frame_line(n, rng):
    words = "".join("%02X" % rng.randrange(256) for _ in range(22))
    bus_time = n * 10
    return "10:%02d:%02d RX> %s%02X%02X%02X%s%02X%s\r\n" % (
        n // 60 % 60, n % 60, MARKER, bus_time & 0xFF, bus_time >> 8 & 0xFF, bus_time >> 16 & 0xFF,
        words[:30], n % 256, words[30:42])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--rate", type=float, default=5)
    parser.add_argument("--idle", type=float, default=10)
    args = parser.parse_args()
    decode = os.path.join(args.build, "bin", "kestrovan-decode")
    window = os.path.join(args.build, "bin", "window-load")
    rng = random.Random(5)

    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "pass.txt")
        with open(log, "w", newline="") as out:
            out.write("# pass, AOS 10:14:00 UTC\r\n")
        followers = {
            "kestrovan-decode --follow": subprocess.Popen(
                [decode, "--follow", "--report", os.path.join(tmp, "batch.tlm"), log],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
        }
        if os.access(window, os.X_OK):
            lasts = int(1 + args.seconds + 2 + args.idle + 3)
            followers["window, Follow Log"] = subprocess.Popen(
                [window, "--follow", log, str(lasts)], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        time.sleep(1)

        count = int(args.seconds * args.rate)
        start = time.monotonic()
        for n in range(count):
            line = frame_line(n, rng)
            with open(log, "a", newline="") as out:
                if n % 4 == 3:  # the logger writes this one in two pieces
                    out.write(line[:30])
                    out.flush()
                    time.sleep(0.05)
                out.write(line[30:] if n % 4 == 3 else line)
            time.sleep(max(0, start + (n + 1) / args.rate - time.monotonic()))
        print("wrote %d frame lines in %.0f s" % (count, time.monotonic() - start))

        time.sleep(2)
        before = {name: cpu_ticks(p.pid) for name, p in followers.items()}
        time.sleep(args.idle)
        ticks = os.sysconf("SC_CLK_TCK")
        for name, p in followers.items():
            used = (cpu_ticks(p.pid) - before[name]) / ticks
            print("%-28s idle: %.2f %% of a core" % (name, 100 * used / args.idle))

        for name, p in followers.items():
            if name.startswith("kestrovan-decode"):
                p.send_signal(signal.SIGTERM)
            p.wait(timeout=60)
        fresh = os.path.join(tmp, "fresh.tlm")
        subprocess.run([decode, "--report", fresh, log], check=True, stdout=subprocess.DEVNULL)
        results = {"kestrovan-decode --follow": os.path.join(tmp, "batch.tlm")}
        if "window, Follow Log" in followers:
            results["window, Follow Log"] = os.path.join(tmp, "pass.tlm")
        for name, report in results.items():
            same = os.path.exists(report) and filecmp.cmp(report, fresh, shallow=False)
            print("%-28s report %s a batch decode of the final log" %
                  (name, "equals" if same else "DIFFERS FROM"))


if __name__ == "__main__":
    sys.exit(main())
