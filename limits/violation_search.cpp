/*
 * Finds the nearest frame before or after a given one whose worst level is not Within. It checks
 * single bytes up to a multiple of eight, skips whole eight-frame words that are all zero, then
 * checks single bytes again. It relies on Within being the zero byte, as the static_assert pins.
 */
#include "limits/violation_search.h"

#include <cstdint>
#include <cstring>

namespace kestrovan {

namespace {

static_assert(sizeof(Level) == 1 && static_cast<int>(Level::Within) == 0);

// Eight levels at once: any non-zero byte is a frame beyond yellow.
bool AnyInWord(const Level* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word != 0;
}

}  // namespace

std::optional<std::size_t> NextViolation(std::span<const Level> worst, std::size_t from) {
  // `from` itself is never a candidate; from 5, bytes 6 and 7 are checked alone, then words from
  // 8.
  std::size_t i = from + 1;
  const std::size_t size = worst.size();
  while (i < size && i % 8 != 0) {
    if (worst[i] != Level::Within) return i;
    ++i;
  }
  while (i + 8 <= size && !AnyInWord(worst.data() + i)) i += 8;
  for (; i < size; ++i) {
    if (worst[i] != Level::Within) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> PreviousViolation(std::span<const Level> worst, std::size_t from) {
  // A `from` past the end is clamped, so passing the size searches the whole column backward.
  std::size_t i = std::min(from, worst.size());  // the candidates are below i
  while (i > 0 && i % 8 != 0) {
    if (worst[i - 1] != Level::Within) return i - 1;
    --i;
  }
  while (i >= 8 && !AnyInWord(worst.data() + i - 8)) i -= 8;
  for (; i > 0; --i) {
    if (worst[i - 1] != Level::Within) return i - 1;
  }
  return std::nullopt;
}

}  // namespace kestrovan
