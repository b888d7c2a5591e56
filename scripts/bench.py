#!/usr/bin/env python3
"""Prints speed and peak memory of kestrovan-decode on large logs.

  scripts/bench.py [--build DIR] [--frames N] [--floor-only] [--limits-only]
  scripts/bench.py --upgrade N

Targets: the batch decoder within 64 MB and the window within 300 MB of
memory on any input; the batch decoder within twice the I/O floor in CPU time
(reading the log and writing a file of the report's size); the window from
Open to chart drawn within 15 ms of CPU beyond a log without frames, for 999
frames, and for 200,000 frames (whose whole report it writes) about the batch
decoder's CPU time for the same report; with 999 frames, a wheel zoom or pan
step of the chart within 16 ms of work, its repaint included. The mission
archive: an import of 200,000 frames at 100,000 frames a second or more,
within 6 times the CPU of a plain decode of the log, under 100 MB of memory
whatever the log's size (--import-scaling: the CPU a frame at 3,000,000
frames within 1.25 times that at 100,000; --upgrade N: the first import into
an archive of schema version 1 of N frames, which upgrades it, beside the same
import into one already current); an archive of a million frames under 400 bytes a
frame, made by a first import whose peak disk (archive, WAL and journal) is
at most about 1.2 times the archive, and a query of one channel over all of it under 0.5 s. With
--mission (an archive, or "make" for a new one of --archive-frames frames from
scripts/make-archive.py), what the window reads of a mission archive: open and
summary, the archive order, a channel's column, a deep position, the change
check, with CPU and peak memory; and the window on it (archive-window): with
four channels plotted, wheel zoom, drag pan and frame steps along each axis
in CPU and wall milliseconds (target: under 16 ms), and the memory above the
empty window (target: under 100 MB). Limits (--limits-only for just these): a
200,000-frame log checked against limits on all 30 channels costs at most 10 %
of CPU over the same run without them (report, CSV, and no output but the
violations); with --limits-archive N, the same for a mission archive of N
frames given as the log, and the window's F8 on it (limits-window, target
under 50 ms), and the levels judged again after 1,000 frames are appended.
With --mission, also the pass table (kestrovan-decode
--passes) under 1 s, and the Passes window on it (open under 1 s, a station
filter under 500 ms, ten passes of four channels compared under 200 ms). With --server, the archive on a
PostgreSQL server on this machine (a throwaway cluster of pg_virtualenv when
none is named by PGHOST): frames a second of one import (target 50,000) and
of four stations importing overlapping passes at once, an upload of a
station's archive file of --archive-frames frames (target: 10^6 frames under
60 s), and the bytes a frame takes on the server. The figures are for
reading, not asserted anywhere.
"""
import argparse
import datetime
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MARKER = b"kestrovan.org "
FRAME = MARKER + b"3C00000000000003006400000000000000000501000001FF00\r\n"


def run(argv):
    """Runs argv; returns (seconds, peak resident MB, exit code)."""
    # GNU time measures the peak; a child forked from Python would count
    # Python's own memory, held until the exec.
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        with open(os.devnull, "wb") as null:
            code = subprocess.call(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name] + argv,
                                   stdout=null, stderr=null)
        seconds = time.monotonic() - start
        return seconds, int(peak.read().split()[-1]) / 1024, code


def cpu_seconds(argv, stdout=None):
    """Runs argv; returns its CPU time (user + system) in seconds."""
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, stdout=stdout or null, stderr=null)
        _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return usage.ru_utime + usage.ru_stime


def io_floor_ratio(decode, log, tmp):
    """The batch decoder's CPU time with a report beside the I/O floor: reading
    the log and writing a file of the report's size, in the same run."""
    report = os.path.join(tmp, "floor-report.tlm")
    best_decode = min(cpu_seconds([decode, "--report", report, log]) for _ in range(3))
    size = os.path.getsize(report)
    zeros = os.path.join(tmp, "floor-zeros")
    best_floor = min(cpu_seconds(["cat", log]) +
                     cpu_seconds(["sh", "-c", "head -c %d /dev/zero > %s" % (size, zeros)])
                     for _ in range(3))
    os.remove(zeros)
    os.remove(report)
    return best_decode, best_floor


def floor_figure(decode, tmp):
    """Prints the CPU time against the I/O floor, on a 200,000-frame log; the log's path."""
    floor_log = os.path.join(tmp, "floor.txt")
    with open(floor_log, "wb") as out:
        subprocess.run([sys.executable, os.path.join(HERE, "make-log.py"), "synthetic",
                        "--frames", "200000"], stdout=out, check=True)
    decode_cpu, floor_cpu = io_floor_ratio(decode, floor_log, tmp)
    print("batch decoder, 200000 frames with report: %.3f s CPU; I/O floor %.3f s CPU; "
          "ratio %.2f" % (decode_cpu, floor_cpu, decode_cpu / floor_cpu))
    return floor_log


def write_repeated(path, prefix, piece, count, suffix):
    with open(path, "wb") as out:
        out.write(prefix)
        block = piece * 4096
        for done in range(0, count, 4096):
            out.write(block if count - done >= 4096 else piece * (count - done))
        out.write(suffix)


def write_stamped_log(path, count, seed, bus_time_rising=False,
                      start=datetime.datetime(2026, 12, 1)):
    """A log of `count` distinct frames, each line stamped 10 s after the last
    from `start`. Its frames are random digits, or (`bus_time_rising`) frames
    whose bus time (the first three bytes, low byte first) rises 10 s a line as
    a station's log has it, wrapping at 2^24 s, the rest random."""
    rng = random.Random(seed)
    with open(path, "w", newline="") as out:
        out.write("# pass, AOS 2026-12-01 00:00:00 UTC\r\n")
        lines = []
        for i in range(count):
            stamp = (start + datetime.timedelta(seconds=10 * i)).strftime("%Y-%m-%dT%H:%M:%SZ")
            if bus_time_rising:
                bus_time = 10 * i % (1 << 24)
                frame = "%02X%02X%02X%044X" % (bus_time & 0xFF, bus_time >> 8 & 0xFF,
                                               bus_time >> 16, rng.getrandbits(176))
            else:
                frame = "%050X" % rng.getrandbits(200)
            lines.append("%s kestrovan.org %s\r\n" % (stamp, frame))
            if len(lines) == 10000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))


def import_with_peak_disk(decode, archive, log):
    """Imports log into archive; returns (wall seconds, peak resident MB, exit code, rusage,
    peak bytes of the archive and its WAL and journal together, looked at every 5 ms)."""
    files = [archive + s for s in ("", "-wal", "-shm", "-journal")]
    with tempfile.NamedTemporaryFile("r") as peak_file, open(os.devnull, "wb") as null:
        start = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-q", "-f", "%M", "-o", peak_file.name,
                                 decode, "--archive", archive, "--no-report", log],
                                stdout=null, stderr=null)
        disk = 0
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            size = 0
            for f in files:
                try:
                    size += os.path.getsize(f)
                except OSError:  # a journal deleted between two looks
                    pass
            disk = max(disk, size)
            if pid != 0:
                break
            time.sleep(0.005)
        wall = time.monotonic() - start
        peak = int(peak_file.read().split()[-1]) / 1024
    return wall, peak, os.waitstatus_to_exitcode(status), usage, disk


def archive_figures(decode, tmp, million):
    """Import speed, memory and size of the mission archive, and one query over it."""
    log = os.path.join(tmp, "archive-200k.txt")
    write_stamped_log(log, 200_000, 1)
    plain = min(cpu_seconds([decode, "--no-report", "--csv", os.devnull, log]) for _ in range(3))
    best_cpu, best_wall = None, None
    for _ in range(3):
        archive = os.path.join(tmp, "archive-200k.sqlite")
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(archive + suffix):
                os.remove(archive + suffix)
        start = time.monotonic()
        cpu = cpu_seconds([decode, "--archive", archive, "--no-report", log])
        wall = time.monotonic() - start
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
        best_wall = wall if best_wall is None else min(best_wall, wall)
    os.remove(archive)
    _, peak, _ = run([decode, "--archive", archive, "--no-report", log])
    print("archive import, 200000 frames: %.2f s (%.0f frames/s), %.2f s CPU (%.0f frames/s of "
          "CPU), %.1fx the CPU of a plain decode (%.2f s); peak %.1f MB"
          % (best_wall, 200_000 / best_wall, best_cpu, 200_000 / best_cpu, best_cpu / plain, plain,
             peak))

    big_log = os.path.join(tmp, "archive-million.txt")
    write_stamped_log(big_log, million, 2)
    mission = os.path.join(tmp, "mission.sqlite")
    seconds, peak, code, _, disk = import_with_peak_disk(decode, mission, big_log)
    os.remove(big_log)
    size = sum(os.path.getsize(mission + s) for s in ("", "-wal") if os.path.exists(mission + s))
    print("archive of %d frames: import %.1f s, peak %.1f MB%s; %d bytes, %.0f bytes a frame "
          "(receptions included)" % (million, seconds, peak, "" if code == 0 else " (exit %d)" % code,
                                     size, size / million))
    # The free disk a first import needs (target: about 1.2x the archive at most).
    print("  peak disk of that first import (archive, WAL and journal): %d bytes, %.2fx the "
          "archive" % (disk, disk / size))
    merged = os.path.join(tmp, "merged.sqlite")
    seconds, peak, code = run([decode, "--archive", merged, "--no-report", mission])
    print("  merged into an empty archive: %.1f s, peak %.1f MB%s"
          % (seconds, peak, "" if code == 0 else " (exit %d)" % code))
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(merged + suffix):
            os.remove(merged + suffix)
    sqlite = "/usr/bin/sqlite3"
    if not os.access(sqlite, os.X_OK):
        print("  (no sqlite3 program: apt-get install sqlite3 for the query figure)")
        return
    for name, sql in [("scan", "SELECT sum(length(received_utc)), sum(battery_voltage) FROM frames"),
                      ("every row out", "SELECT received_utc, battery_voltage FROM frames")]:
        best = min(cpu_seconds([sqlite, "-batch", mission, sql]) for _ in range(3))
        print("  SELECT received_utc, battery_voltage FROM frames, %s: %.2f s CPU" % (name, best))
    os.remove(mission)


def write_version1_archive(path, count):
    """An archive of schema version 1 holding `count` frames of one log, one
    reception each: the frozen version-1 fixture (its tables and channel rows)
    with the frames put in by Python's sqlite3, as an archive of a station
    that has not upgraded since would hold them."""
    import sqlite3
    shutil.copyfile(os.path.join(HERE, "..", "tests", "fixtures", "archive-v1.sqlite"), path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=OFF")
    db.execute("PRAGMA synchronous=OFF")
    db.execute("DELETE FROM receptions")
    db.execute("DELETE FROM frames")
    db.execute("DELETE FROM logs")
    db.execute("INSERT INTO logs VALUES (1, 'old.txt', 'DL1ABC', '2026-06-01T00:00:00Z', ?, ?, 0)",
               (count, count))
    # A frame as a station logs it: the bus time (its first three bytes, low
    # byte first) rising 10 s a line, one of four multiplexer slots, and the
    # values of its slot's channels. Made inside SQLite: row by row from
    # Python a million frames take minutes.
    columns = [r[1] for r in db.execute("PRAGMA table_info(frames)")][5:]
    values = ", ".join("CASE WHEN i %% 4 = %d THEN (random() %% 5000) / 100.0 END" % (c % 4)
                       for c in range(len(columns)))
    db.execute("WITH RECURSIVE n(i, bt) AS (SELECT 0, 0 UNION ALL SELECT i + 1, 10 * (i + 1) %% 16777216 "
               "FROM n WHERE i < ?) "
               "INSERT INTO frames SELECT i + 1, "
               "printf('%%02X%%02X%%02X', bt & 255, bt >> 8 & 255, bt >> 16) || hex(randomblob(22)), "
               "bt, i %% 4, strftime('%%Y-%%m-%%dT%%H:%%M:%%SZ', '2026-01-01', '+' || (10 * i) || ' seconds'), "
               "%s FROM n" % values, (count - 1,))
    db.execute("INSERT INTO receptions SELECT id, 1, id, received_utc FROM frames")
    db.commit()
    # Archives of that version that hold frames are in WAL mode.
    db.execute("PRAGMA journal_mode=WAL")
    db.close()


def upgrade_figures(decode, tmp, count):
    """The first import into an archive of schema version 1 (which upgrades it)
    against the same import into an archive of the same frames already
    current: CPU, wall seconds and peak disk (archive, WAL and journal)."""
    old = os.path.join(tmp, "version1.sqlite")
    made = time.monotonic()
    write_version1_archive(old, count)
    print("archive of schema version 1, %d frames: %d bytes (made in %.0f s)"
          % (count, os.path.getsize(old), time.monotonic() - made))
    log, other = os.path.join(tmp, "upgrade-log.txt"), os.path.join(tmp, "upgrade-other.txt")
    write_stamped_log(log, 10_000, 5, bus_time_rising=True)
    write_stamped_log(other, 10_000, 6, bus_time_rising=True)
    upgraded, current = os.path.join(tmp, "upgraded.sqlite"), os.path.join(tmp, "current.sqlite")
    shutil.copyfile(old, upgraded)
    shutil.copyfile(old, current)
    os.remove(old)
    # The current archive: the same frames, upgraded by a first import of
    # another log, so that both timed imports add the same 10,000 frames to an
    # archive of the same size.
    subprocess.run([decode, "--archive", current, "--no-report", other], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for name, archive in (("upgrading it", upgraded), ("already current", current)):
        before = os.path.getsize(archive)
        wall, _, code, usage, disk = import_with_peak_disk(decode, archive, log)
        print("  import of 10000 frames, %s: %.2f s CPU (%.2f user, %.2f system), %.2f s wall, "
              "peak disk %d MB (%.2fx the archive before)%s"
              % (name, usage.ru_utime + usage.ru_stime, usage.ru_utime, usage.ru_stime, wall,
                 disk // 1_000_000, disk / before, "" if code == 0 else " (exit %d)" % code))
        sys.stdout.flush()
        for suffix in ("", "-wal", "-shm", "-journal"):
            if os.path.exists(archive + suffix):
                os.remove(archive + suffix)
    os.remove(log)
    os.remove(other)


def import_scaling(decode, tmp, sizes):
    """CPU per imported frame as the log grows, frames a second, peak memory and peak disk:
    for logs as stations write them (each frame's bus time rising with its line's time) and
    for frames of random digits, the worst case of the frames' index."""
    for kind, rising in (("bus time rising", True), ("random frames", False)):
        print("logs of %s:" % kind)
        sys.stdout.flush()
        import_scaling_of(decode, tmp, sizes, rising)


def import_scaling_of(decode, tmp, sizes, bus_time_rising):
    first = None
    for count in sizes:
        log = os.path.join(tmp, "scaling-%d.txt" % count)
        write_stamped_log(log, count, 3, bus_time_rising)
        archive = os.path.join(tmp, "scaling-%d.sqlite" % count)
        files = [archive + s for s in ("", "-wal", "-shm", "-journal")]
        wall, peak, code, usage, disk = import_with_peak_disk(decode, archive, log)
        size = os.path.getsize(archive)
        cpu = usage.ru_utime + usage.ru_stime
        per_frame = cpu / count * 1e6
        first = first or per_frame
        print("  import of %d frames: %.2f us CPU a frame (%.2f user, %.2f system; %.2fx that of "
              "the first size), %.0f frames/s, peak %.1f MB, peak disk %.2fx the archive (%d MB)%s"
              % (count, per_frame, usage.ru_utime / count * 1e6, usage.ru_stime / count * 1e6,
                 per_frame / first, count / wall, peak, disk / size, size // 1_000_000,
                 "" if code == 0 else " (failed)"))
        sys.stdout.flush()
        for f in files + [log]:
            if os.path.exists(f):
                os.remove(f)


def pass_table_figure(decode, mission):
    """The pass table of a mission archive (kestrovan-decode --passes), best of three."""
    with tempfile.TemporaryDirectory() as tmp:
        table = os.path.join(tmp, "passes.csv")
        best = min(cpu_seconds([decode, "--passes", table, mission]) for _ in range(3))
        start = time.monotonic()
        subprocess.run([decode, "--passes", table, mission], check=True,
                       stdout=subprocess.DEVNULL)
        wall = time.monotonic() - start
        with open(table) as rows_file:
            rows = rows_file.read().splitlines()[1:]
    stations = {row.split(",")[1] for row in rows}
    print("pass table of %s: %d passes of %d stations in %.2f s of CPU, %.2f s wall "
          "(target: under 1 s)" % (os.path.basename(mission), len(rows), len(stations), best, wall))


def mission_read_figures(build, mission, frames, tmp):
    """What the window reads of a mission archive, step by step (archive-read),
    and its pass table."""
    program = os.path.join(build, "bin", "archive-read")
    if mission == "make":
        mission = os.path.join(tmp, "mission-read.sqlite")
        start = time.monotonic()
        subprocess.run([sys.executable, os.path.join(HERE, "make-archive.py"), "--frames",
                        str(frames), "--decoder", os.path.join(build, "bin", "kestrovan-decode"),
                        mission], check=True, stdout=subprocess.DEVNULL)
        print("mission archive of %d frames made in %.0f s (scripts/make-archive.py)"
              % (frames, time.monotonic() - start))
    pass_table_figure(os.path.join(build, "bin", "kestrovan-decode"), mission)
    if not os.access(program, os.X_OK):
        print("(build archive-read for the mission archive's read figures)")
        return
    print("window's reads of %s (best of a few; target: stepping under 2 ms):" % mission)
    sys.stdout.flush()
    subprocess.run([program, mission], check=True)
    seconds, peak, code = run([program, mission])
    print("  the whole run: %.2f s, peak %.1f MB%s" % (seconds, peak,
                                                    "" if code == 0 else " (exit %d)" % code))
    window = os.path.join(build, "bin", "archive-window")
    if os.access(window, os.X_OK):
        print("the window on it (targets: open and draw under 1 s of CPU, another channel "
              "under 500 ms; with four channels plotted every zoom, pan and frame step under "
              "16 ms and under 100 MB above the empty window; CPU and wall time, as the "
              "machine's other load stretches the wall clock):")
        sys.stdout.flush()
        subprocess.run([window, mission], check=True)
    passes = os.path.join(build, "bin", "passes-window")
    if os.access(passes, os.X_OK):
        print("the Passes window on it (targets: open under 1 s, a station filter under "
              "500 ms, 10 passes x 4 channels compared under 200 ms):")
        sys.stdout.flush()
        subprocess.run([passes, mission], check=True)
    stations = os.path.join(build, "bin", "stations-window")
    if os.access(stations, os.X_OK):
        print("the Stations window on it (target: a station filter applied under 500 ms):")
        sys.stdout.flush()
        subprocess.run([stations, mission], check=True)


def limits_file(path):
    """The sample limits, and a wide red range on every other channel, so that
    every channel of every frame is checked."""
    sample = open(os.path.join(HERE, "..", "examples", "limits.toml")).read()
    named = {"battery_voltage": 16, "median_crd_temp": 25, "bus_voltage": 19, "bus_pow_port_stat": 8}
    with open(path, "w") as out:
        out.write(sample)
        for channel in range(30):
            if channel not in named.values():
                out.write("\n[%d]\nred = [-1e9, 1e9]\n" % channel)


def best_cpu(argv, rounds=7):
    return min(cpu_seconds(argv) for _ in range(rounds))


def limits_figures(decode, tmp, archive_frames):
    """CPU time with and without --limits on the same runs."""
    limits = os.path.join(tmp, "limits.toml")
    limits_file(limits)
    log = os.path.join(tmp, "limits-200k.txt")
    with open(log, "wb") as out:
        subprocess.run([sys.executable, os.path.join(HERE, "make-log.py"), "synthetic",
                        "--frames", "200000"], stdout=out, check=True)
    checked = ["--limits", limits, "--violations", os.devnull]
    runs = [
        ("200000 frames, report", log, ["--report", os.devnull]),
        ("200000 frames, CSV", log, ["--no-report", "--csv", os.devnull]),
        ("200000 frames, no output", log, ["--no-report"]),
    ]
    if archive_frames:
        archive = os.path.join(tmp, "limits-mission.sqlite")
        subprocess.run([sys.executable, os.path.join(HERE, "make-archive.py"), "--frames",
                        str(archive_frames), archive], check=True, stdout=subprocess.DEVNULL)
        runs.append(("%d-frame archive, no output" % archive_frames, archive, ["--no-report"]))
    print("limits: CPU seconds without and with --limits (all 30 channels) --violations /dev/null"
          " (target: at most +10 %)")
    print("%-36s %9s %9s %8s" % ("case", "without", "with", "extra"))
    for name, source, options in runs:
        plain = best_cpu([decode] + options + [source])
        with_limits = best_cpu([decode] + options + checked + [source])
        print("%-36s %9.3f %9.3f %7.1f%%" % (name, plain, with_limits,
                                             100 * (with_limits - plain) / plain))
    window = os.path.join(os.path.dirname(decode), "limits-window")
    if archive_frames and os.access(window, os.X_OK):
        print("the window on the %d-frame archive with these limits (target: F8 under 50 ms):"
              % archive_frames)
        sys.stdout.flush()
        # A pass of 1,000 frames received after the archive's last ones,
        # imported while the window has it open: the levels judged again.
        appended = os.path.join(tmp, "limits-append.txt")
        lines = subprocess.run([sys.executable, os.path.join(HERE, "make-log.py"), "synthetic",
                                "--frames", "1000", "--seed", "4242"], check=True,
                               capture_output=True, text=True).stdout.splitlines()
        with open(appended, "w") as out:
            for i, line in enumerate(lines):
                out.write("2030-01-01T00:%02d:%02dZ %s\n" % (2 * i // 60, 2 * i % 60, line))
        subprocess.run([window, archive, limits, decode, appended], check=True)
    sys.stdout.flush()


def psql(sql, database="postgres"):
    """One value of a query through psql, on the server libpq's environment names."""
    return subprocess.run(["psql", "-X", "-At", "-d", database, "-c", sql], check=True,
                          capture_output=True, text=True).stdout.strip()


def server_reachable():
    try:
        psql("SELECT 1")
        return True
    except (OSError, subprocess.CalledProcessError):
        return False


def server_cpu_seconds():
    """The CPU the local server has used: its postmaster's own and that of the backends it
    reaped (an importer's backend ends with its connection). None when the server is not
    this machine's or not readable."""
    try:
        data = psql("SHOW data_directory")
        with open(os.path.join(data, "postmaster.pid")) as pid_file:
            pid = int(pid_file.readline())
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return sum(int(f) for f in fields[11:15]) / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, subprocess.CalledProcessError):
        return None


def fresh_database(name):
    psql("DROP DATABASE IF EXISTS %s" % name)
    psql("CREATE DATABASE %s" % name)
    return "postgresql:///%s" % name


def write_overlapping_logs(tmp, stations, share, seed):
    """`stations` logs of `share` frames from one pool, each overlapping the next by half."""
    rng = random.Random(seed)
    pool = ["%050X" % rng.getrandbits(200) for _ in range(share * (stations + 1) // 2)]
    start = datetime.datetime(2026, 12, 1)
    logs = []
    for s in range(stations):
        path = os.path.join(tmp, "station%d.txt" % s)
        with open(path, "w", newline="") as out:
            out.write("# pass, AOS 2026-12-01 00:00:00 UTC\r\n")
            first = s * share // 2
            for k in range(first, first + share):
                stamp = (start + datetime.timedelta(seconds=10 * k + s)).strftime("%Y-%m-%dT%H:%M:%SZ")
                out.write("%s kestrovan.org %s\r\n" % (stamp, pool[k]))
        logs.append(path)
    return logs, len(pool)


def write_half_known_log(path, count, known_seed, new_seed):
    """A log of `count` lines alternating a frame of write_stamped_log(.., known_seed)'s log
    with a new one, stamped apart from both; a new frame comes first, so that the log's head
    is its own and it is not taken for the known log."""
    known = random.Random(known_seed)
    fresh = random.Random(new_seed)
    start = datetime.datetime(2026, 11, 1)
    with open(path, "w", newline="") as out:
        out.write("# pass, AOS 2026-11-01 00:00:00 UTC\r\n")
        for i in range(count):
            frame = "%050X" % (fresh if i % 2 == 0 else known).getrandbits(200)
            stamp = (start + datetime.timedelta(seconds=10 * i)).strftime("%Y-%m-%dT%H:%M:%SZ")
            out.write("%s kestrovan.org %s\r\n" % (stamp, frame))


def timed_server_import(decode, url, log):
    """Wall seconds, the server's CPU seconds (None when unreadable) and the exit code."""
    server_before = server_cpu_seconds()
    start = time.monotonic()
    code = subprocess.run([decode, "--archive", url, "--no-report", log],
                          stdout=subprocess.DEVNULL).returncode
    wall = time.monotonic() - start
    time.sleep(0.5)  # the backend ends after the client
    server_after = server_cpu_seconds()
    server = None if server_before is None or server_after is None else server_after - server_before
    return wall, server, code


def server_big_figures(decode, tmp, big_frames):
    """Imports of new and of half-known frames into a server archive already holding
    `big_frames` frames: what the lookups of a log's frames among the archive's cost."""
    url = fresh_database("kestrovan_big")
    big_seed = 11
    big_log = os.path.join(tmp, "server-big.txt")
    write_stamped_log(big_log, big_frames, big_seed)
    wall, server, code = timed_server_import(decode, url, big_log)
    os.remove(big_log)
    print("  filling an archive of %d frames: %.1f s, the server's CPU %s%s"
          % (big_frames, wall, "?" if server is None else "%.1f s" % server,
             "" if code == 0 else " (exit %d)" % code))
    print("  imports into it (wall s, the server's CPU s):")
    seed = 100
    for count in (20_000, 100_000):
        for kind in ("new", "half-known"):
            seed += 1
            log = os.path.join(tmp, "server-into-big.txt")
            if kind == "new":
                write_stamped_log(log, count, seed)
            else:
                write_half_known_log(log, count, big_seed, seed)
            wall, server, code = timed_server_import(decode, url, log)
            print("    %6d %-10s frames: %6.2f s wall, %s server CPU%s"
                  % (count, kind, wall, "?" if server is None else "%6.2f s" % server,
                     "" if code == 0 else " (exit %d)" % code))
    window = os.path.join(os.path.dirname(decode), "archive-window")
    if os.access(window, os.X_OK):
        # Passes received after every frame of the archive, as a station's
        # next pass: the window's view grows by them.
        logs = []
        for k in range(5):
            logs.append(os.path.join(tmp, "next-pass-%d.txt" % k))
            write_stamped_log(logs[-1], 100, 500 + k,
                              start=datetime.datetime(2030, 1, 1) + datetime.timedelta(hours=k))
        # Reading the archive order walks its index alone only where the
        # visibility map says a page's rows are visible to all; rows inserted
        # since autovacuum's last pass are looked up in the table too. So the
        # window first on the archive as just filled, then as autovacuum
        # leaves a settled one (a VACUUM here stands for it).
        for settled in (False, True):
            if settled:
                psql("VACUUM (ANALYZE) frames", "kestrovan_big")
            print("  the window on it%s (targets: open and draw under 2 s, another channel under "
                  "1 s, another station's import seen within 1 s of its commit):"
                  % (", vacuumed" if settled else ", just filled"))
            sys.stdout.flush()
            half = logs[:2] if not settled else logs[2:]
            subprocess.run([window, url, decode] + half, check=True)
    psql("DROP DATABASE IF EXISTS kestrovan_big")


def server_figures(decode, tmp, frames, upload_frames, big_frames=0, big_only=False):
    """Imports and an upload into a server archive on this machine."""
    if not server_reachable():
        if os.environ.get("KESTROVAN_BENCH_CLUSTER") is None and shutil.which("pg_virtualenv"):
            # A throwaway cluster for the figures, dropped after them.
            env = dict(os.environ, KESTROVAN_BENCH_CLUSTER="1")
            subprocess.run(["pg_virtualenv", sys.executable, os.path.abspath(__file__),
                            "--server-only", "--build", os.path.dirname(os.path.dirname(decode)),
                            "--server-frames", str(frames), "--archive-frames",
                            str(upload_frames), "--server-big", str(big_frames)]
                           + (["--server-big-only"] if big_only else []),
                           env=env, check=True)
        else:
            print("server archive: skipped, no PostgreSQL server reachable and no pg_virtualenv "
                  "(apt-get install postgresql)")
        return
    if big_frames:
        print("server archive of %d frames:" % big_frames)
        server_big_figures(decode, tmp, big_frames)
        if big_only:
            return
    log = os.path.join(tmp, "server-import.txt")
    write_stamped_log(log, frames, 3)
    best = None
    for attempt in range(3):
        url = fresh_database("kestrovan_bench")
        server_before = server_cpu_seconds()
        start = time.monotonic()
        cpu = cpu_seconds([decode, "--archive", url, "--no-report", log])
        wall = time.monotonic() - start
        time.sleep(0.5)  # the backend ends after the client
        server_after = server_cpu_seconds()
        server = None if server_before is None or server_after is None else server_after - server_before
        best = (wall, cpu, server) if best is None or wall < best[0] else best
    _, peak, _ = run([decode, "--archive", fresh_database("kestrovan_bench"), "--no-report", log])
    print("server archive, one import of %d frames: %.2f s (%.0f frames/s; target 50000), "
          "%.2f s CPU in kestrovan-decode, peak %.1f MB"
          % (frames, best[0], frames / best[0], best[1], peak))
    if best[2] is not None:
        print("  the server's CPU for it: %.2f s (%.0f frames a CPU second; on a loaded machine "
              "the wall time waits for the CPU)" % (best[2], frames / best[2]))
    size = int(psql("SELECT pg_total_relation_size('frames') + pg_total_relation_size('receptions') "
                    "+ pg_total_relation_size('logs')", "kestrovan_bench"))
    print("  %.0f bytes a frame on the server, indexes and receptions included" % (size / frames))

    logs, distinct = write_overlapping_logs(tmp, 4, frames // 2, 4)
    url = fresh_database("kestrovan_bench")
    start = time.monotonic()
    procs = [subprocess.Popen([decode, "--archive", url, "--station", "ST%d" % i, "--no-report", path],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
             for i, path in enumerate(logs)]
    codes = [proc.wait() for proc in procs]
    wall = time.monotonic() - start
    stored = int(psql("SELECT count(*) FROM frames", "kestrovan_bench"))
    receptions = int(psql("SELECT count(*) FROM receptions", "kestrovan_bench"))
    print("  four stations at once, %d frames each, overlapping by half: %.2f s (%.0f frame lines/s "
          "together), exit %s; %d frames stored of %d distinct, %d receptions of %d"
          % (frames // 2, wall, 2 * frames / wall, codes, stored, distinct, receptions, 2 * frames))

    big_log = os.path.join(tmp, "server-station.txt")
    write_stamped_log(big_log, upload_frames, 5)
    station = os.path.join(tmp, "station.sqlite")
    subprocess.run([decode, "--archive", station, "--station", "DL1ABC", "--no-report", big_log],
                   stdout=subprocess.DEVNULL, check=True)
    os.remove(big_log)
    url = fresh_database("kestrovan_bench")
    server_before = server_cpu_seconds()
    seconds, peak, code = run([decode, "--archive", url, "--no-report", station])
    time.sleep(0.5)
    server_after = server_cpu_seconds()
    print("  upload of a station archive of %d frames: %.1f s (target under 60 s for 10^6), peak "
          "%.1f MB%s" % (upload_frames, seconds, peak, "" if code == 0 else " (exit %d)" % code))
    if server_before is not None and server_after is not None:
        print("  the server's CPU for the upload: %.1f s" % (server_after - server_before))
    seconds, _, code = run([decode, "--archive", url, "--no-report", station])
    print("  the same upload again (nothing new): %.1f s%s"
          % (seconds, "" if code == 0 else " (exit %d)" % code))
    psql("DROP DATABASE IF EXISTS kestrovan_bench")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--frames", type=int, default=1_000_000)
    parser.add_argument("--archive-frames", type=int, default=1_000_000,
                        help="frames of the archive whose size and query time are measured")
    parser.add_argument("--archive-only", action="store_true", help="only the archive's figures")
    parser.add_argument("--import-scaling", metavar="N,N...",
                        help="only the import's CPU a frame, speed, peak memory and disk at these "
                             "log sizes (100000,3000000 for the goal: the last within 1.25x the first)")
    parser.add_argument("--upgrade", type=int, metavar="N",
                        help="only the first import into an archive of schema version 1 of N "
                             "frames (1000000 for the goal), which upgrades it, against the same "
                             "import into one already current")
    parser.add_argument("--mission", help="an archive to time the window's reads on, or 'make'")
    parser.add_argument("--mission-only", action="store_true",
                        help="only the figures of --mission")
    parser.add_argument("--limits-only", action="store_true",
                        help="only the cost of checking limits")
    parser.add_argument("--limits-archive", type=int, default=0,
                        help="with --limits-only, also an archive of this many frames as the log")
    parser.add_argument("--floor-only", action="store_true",
                        help="only the batch decoder's CPU time against the I/O floor")
    parser.add_argument("--server", action="store_true",
                        help="also the archive on a PostgreSQL server on this machine")
    parser.add_argument("--server-only", action="store_true",
                        help="only the figures of --server")
    parser.add_argument("--server-frames", type=int, default=200_000,
                        help="frames of the server's import figures")
    parser.add_argument("--server-big", type=int, default=0, metavar="N",
                        help="with --server, also imports of 20,000 and 100,000 new and half-known "
                             "frames into a server archive of N frames (10^6 takes minutes), and "
                             "the window on it (archive-window): open, another channel, and how "
                             "soon another station's import is seen")
    parser.add_argument("--server-big-only", action="store_true",
                        help="of the server's figures, only those of --server-big")
    args = parser.parse_args()
    decode = os.path.join(args.build, "bin", "kestrovan-decode")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("needs GNU time: apt-get install time")
    if not os.access(decode, os.X_OK):
        sys.exit("build the project first (scripts/build build): %s is missing" % decode)

    window = os.path.join(args.build, "bin", "window-load")
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_TMP")) as tmp:
        if args.upgrade:
            upgrade_figures(decode, tmp, args.upgrade)
            return
        if args.import_scaling:
            import_scaling(decode, tmp, [int(n) for n in args.import_scaling.split(",")])
            return
        if args.mission:
            mission_read_figures(args.build, args.mission, args.archive_frames, tmp)
            if args.mission_only:
                return
        if args.floor_only:
            floor_figure(decode, tmp)
            return
        if args.limits_only:
            limits_figures(decode, tmp, args.limits_archive)
            return
        if args.server or args.server_only:
            server_figures(decode, tmp, args.server_frames, args.archive_frames, args.server_big,
                           args.server_big_only)
            if args.server_only:
                return
        archive_figures(decode, tmp, args.archive_frames)
        if args.archive_only:
            return
        frames = os.path.join(tmp, "frames.txt")
        with open(frames, "wb") as out:
            subprocess.run([sys.executable, os.path.join(HERE, "make-log.py"), "synthetic",
                            "--frames", str(args.frames)], stdout=out, check=True)
        long_line = os.path.join(tmp, "long-line.txt")
        write_repeated(long_line, MARKER, b"0123456789ABCDEF", 200 * 1024 * 1024 // 16, b"\r\n")
        overlong = os.path.join(tmp, "overlong.txt")
        write_repeated(overlong, b"", FRAME[:-2] + b"F" * 100_000 + b"\r\n", 1200, b"")
        ten_million = os.path.join(tmp, "ten-million.txt")
        write_repeated(ten_million, b"", FRAME, 10_000_000, b"")

        # A report file that exists already: written beside it and renamed over it.
        report_file = os.path.join(tmp, "replaced.tlm")
        open(report_file, "wb").close()
        cases = [
            ("%d frames, report" % args.frames, frames, ["--report", os.devnull]),
            ("%d frames, report file replaced" % args.frames, frames, ["--report", report_file]),
            ("%d frames, CSV" % args.frames, frames, ["--no-report", "--csv", os.devnull]),
            ("one 200 MB frame line, report", long_line, ["--report", os.devnull]),
            ("10 million frame lines, no report", ten_million, ["--no-report"]),
        ]
        if os.access(window, os.X_OK):
            cases += [
                ("window: %d frames" % args.frames, frames, None),
                ("window: one 200 MB frame line", long_line, None),
                ("window: 1200 frame lines of 100 kB", overlong, None),
                ("window: 10 million frame lines", ten_million, None),
            ]
        floor_log = floor_figure(decode, tmp)
        if os.access(window, os.X_OK):
            frames_999 = os.path.join(tmp, "999.txt")
            with open(frames_999, "wb") as out:
                subprocess.run([sys.executable, os.path.join(HERE, "make-log.py"), "synthetic",
                                "--frames", "999"], stdout=out, check=True)
            empty = os.path.join(tmp, "empty.txt")
            open(empty, "wb").close()
            timings = subprocess.run([window, "--time", frames_999, empty], check=True,
                                     capture_output=True, text=True).stdout.strip()
            print("window, open to chart drawn: %s" % timings)
            # Beyond its 999 frames the window writes the report of the whole
            # log: the same bytes, and about the same time, as the batch decoder.
            timings = subprocess.run([window, "--time", floor_log, empty], check=True,
                                     capture_output=True, text=True).stdout.strip()
            print("window, 200000 frames with report, open to chart drawn: %s "
                  "(target: at most 1.3x the batch decoder's CPU for the report, above)" % timings)
            # The window holds every frame of a log: a log of a million frames
            # opens and browses as an archive of as many does.
            million = os.path.join(tmp, "million.txt")
            with open(million, "wb") as out:
                subprocess.run([sys.executable, os.path.join(HERE, "make-log.py"), "synthetic",
                                "--frames", "1000000"], stdout=out, check=True)
            timings = subprocess.run([window, "--time", million, empty], check=True,
                                     capture_output=True, text=True).stdout.strip()
            print("window, 10^6 frames with report, open to chart drawn: %s (target: under 1 s)"
                  % timings)
            for name, log in (("empty window", empty), ("200000 frames", floor_log),
                              ("10^6 frames", million)):
                seconds, peak, code = run([window, log])
                print("  window peak memory, %s: %.1f MB (target: 200000 frames at most 150 MB "
                      "above the empty window)" % (name, peak))
            chart_program = os.path.join(args.build, "bin", "chart-zoom")
            if os.access(chart_program, os.X_OK):
                print("chart of the window over 10^6 frames of a log, zoom and pan:")
                sys.stdout.flush()
                subprocess.run([chart_program, million], stderr=subprocess.DEVNULL, check=True)
        chart = os.path.join(args.build, "bin", "chart-zoom")
        if os.access(chart, os.X_OK):
            print("chart of the window, zoom and pan (target: under 16 ms a step)")
            sys.stdout.flush()
            subprocess.run([chart, frames_999], stderr=subprocess.DEVNULL, check=True)
        print()

        print("%-36s %9s %9s %11s" % ("case", "seconds", "MB/s", "peak RSS MB"))
        for name, log, options in cases:
            argv = [window, log] if options is None else [decode] + options + [log]
            seconds, peak, code = run(argv)
            size = os.path.getsize(log) / 1e6
            print("%-36s %9.2f %9.0f %11.1f%s" % (name, seconds, size / seconds, peak,
                                                  "" if code == 0 else "  (exit %d)" % code))
    print()
    micro_benchmarks(args.build)


def micro_benchmarks(build):
    """The formatter and one frame block per second (Google Benchmark)."""
    program = os.path.join(build, "bin", "report-bench")
    if os.access(program, os.X_OK):
        subprocess.run([program, "--benchmark_min_time=0.2"], check=True)
    # The chart's decimation of a million points into 1200 columns (target:
    # well under the 16 ms of a zoom or pan step).
    program = os.path.join(build, "bin", "chart-decimation")
    if os.access(program, os.X_OK):
        subprocess.run([program, "--benchmark_min_time=0.2"], check=True)
    # The chart over a generated million-frame mission (targets: another
    # channel under 500 ms, one zoom or pan step under 16 ms).
    program = os.path.join(build, "bin", "mission-chart")
    if os.access(program, os.X_OK):
        print("chart of a mission archive, 10^6 frames")
        sys.stdout.flush()
        for channels in ("1", "3"):
            subprocess.run([program, "1000000", channels], stderr=subprocess.DEVNULL, check=True)
        # The same with limits: a third of the frames beyond them, drawn in
        # their colour and counted in the legend.
        for channels in ("1", "3"):
            subprocess.run([program, "1000000", channels, "limits"], stderr=subprocess.DEVNULL,
                           check=True)


if __name__ == "__main__":
    main()
