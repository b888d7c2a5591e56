// Fuzz target: the receive times of a stream of lines. Whatever the lines,
// a time is one the archive can write (years 0000 to 9999), a line that
// begins with a date and time is received then, and a time of day under the
// same date line lies within half a day of the frame's before it: it never
// jumps a day on, or back, for a clock stepped back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/receive_time.h"
#include "decoder/utc_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrovan;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const UtcSeconds first = DaysFromCivil(0, 1, 1) * kSecondsPerDay;
  const UtcSeconds last = DaysFromCivil(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;
  ReceiveClock clock;
  // The frame's time before, since the last dated line (when `known`).
  UtcSeconds before = 0;
  bool known = false;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::string_view line = text.substr(from, end - from);
    from = end + 1;
    // A line holding the marker is a frame line; what stands before it is its head.
    const std::size_t marker = line.find("kestrovan.org ");
    if (marker == std::string_view::npos) {
      clock.OtherLine(line);
      if (FindIsoDate(line)) known = false;
      continue;
    }
    const std::string_view head = line.substr(0, marker);
    const LineStart start = ReadLineStart(head);
    const std::optional<UtcSeconds> time = clock.FrameLine(head);
    if (time && (*time < first || *time > last)) std::abort();
    switch (start.What) {
      case LineStart::Kind::DateTime:
        if (time != start.Seconds) std::abort();
        before = start.Seconds;
        known = true;
        break;
      case LineStart::Kind::TimeOfDay:
        if (!time) break;
        if (known && (*time - before > kSecondsPerDay / 2 || before - *time > kSecondsPerDay / 2)) {
          std::abort();
        }
        before = *time;
        known = true;
        break;
      case LineStart::Kind::Nothing:
        if (time) std::abort();
        if (FindIsoDate(head)) known = false;
        break;
    }
  }
  return 0;
}
