// archive-read ARCHIVE: what the window reads of a mission archive, timed
// one step at a time: open and summary, the archive order, one channel's
// column, the receive-time and BusTime columns, the frame at a deep
// position (by the order, and by SQL's OFFSET for comparison), a receive
// time's position, the stations of a frame, the change check. Prints
// milliseconds of wall time per step, then the process's CPU time and peak
// resident memory. scripts/bench.py runs it on a generated archive.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "archive/archive_order.h"
#include "archive/archive_summary.h"
#include "archive/mission_archive.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `step` `repeat` times and prints the best time in milliseconds.
void Time(const char* name, int repeat, const std::function<std::string()>& step) {
  double best = 1e300;
  std::string said;
  for (int i = 0; i < repeat; ++i) {
    const auto start = Clock::now();
    said = step();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("  %-46s %9.3f ms   %s\n", name, best, said.c_str());
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace kestrovan;
  if (argc != 2) {
    std::fprintf(stderr, "usage: archive-read ARCHIVE\n");
    return 2;
  }
  const BytePath path(argv[1]);
  MissionArchive archive;
  ArchiveOrder order;
  constexpr int kBatteryVoltage = 16;
  try {
    Time("open and summary", 1, [&] {
      if (const FileResult error = archive.Open(path, MissionArchive::Access::ReadOnly)) {
        throw std::runtime_error(error->Text());
      }
      return ArchiveSummaryText(path, SummariseArchive(archive));
    });
    Time("summary again (SQL)", 3,
         [&] { return std::to_string(SummariseArchive(archive).Frames); });
    Time("archive order (ids and receive times)", 3, [&] {
      order.Load(archive);
      return std::to_string(order.Size()) + " frames";
    });
    Time("summary from the order", 3,
         [&] { return ArchiveSummaryText(path, SummariseArchive(archive, order)); });
    const std::uint64_t size = order.Size();
    const std::uint64_t deep = size * 9 / 10;
    Time("battery voltage column, whole archive", 3, [&] {
      return std::to_string(archive.ChannelColumn(kBatteryVoltage, 0, size).size()) + " values";
    });
    Time("BusTime column, whole archive", 3,
         [&] { return std::to_string(archive.BusTimeColumn(0, size).size()) + " values"; });
    Time("receive-time column, whole archive", 3,
         [&] { return std::to_string(order.ReceiveSeconds(0, size).size()) + " values"; });
    Time("frame at 9/10 by the order", 100, [&] {
      const auto frame = order.FrameAt(archive, deep);
      return frame ? frame->ReceivedUtc.value_or("no time") : "none";
    });
    Time("frame at 9/10 by OFFSET (Frames)", 3, [&] {
      const auto frames = archive.Frames(deep, 1);
      return frames.empty() ? "none" : frames[0].ReceivedUtc.value_or("no time");
    });
    Time("battery voltage of the last 100 frames, by id", 10, [&] {
      return std::to_string(order.ChannelValues(archive, kBatteryVoltage, size - 100, 100).size()) +
             " values";
    });
    Time("stations of the frame at 9/10", 100,
         [&] { return std::to_string(order.ReceptionsAt(archive, deep).size()) + " receptions"; });
    Time("position nearest a receive time", 100, [&] {
      const auto time = order.ReceivedAt(deep);
      const auto position = order.PositionNearest(time ? *time + 7 : 0);
      return position ? std::to_string(*position) : "none";
    });
    Time("data_version check", 100, [&] { return archive.Changed() ? "changed" : "unchanged"; });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "archive-read: %s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  CPU %.2f s, peak resident %.1f MB\n",
              Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
              static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}
