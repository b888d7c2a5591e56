// Fuzz target: arbitrary bytes as a limits file. Nothing crashes or hangs,
// and every refusal points at a place in the file: "FILE:LINE:COLUMN: reason",
// both numbers from 1, so that an editor can jump there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "limits/limits_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Reads a positive decimal number at the front of `text`, and the ':' after it.
bool TakeNumberAndColon(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || text[0] == '0' || digits >= text.size() || text[digits] != ':') return false;
  text.remove_prefix(digits + 1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrovan;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const LimitsRead read = ParseLimits(text, BytePath("limits.toml"));
  switch (read.Problem) {
    case LimitsProblem::None:
      Check(read.Limits.has_value());
      Check(read.Error.empty());
      break;
    case LimitsProblem::Invalid: {
      Check(!read.Limits.has_value());
      std::string_view error = read.Error;
      const std::string_view file = "limits.toml:";
      Check(error.substr(0, file.size()) == file);
      error.remove_prefix(file.size());
      Check(TakeNumberAndColon(error));  // the line
      Check(TakeNumberAndColon(error));  // the column
      Check(error.size() > 1 && error[0] == ' ' && error[1] != ' ');
      Check(error.find('\n') == std::string_view::npos);
      break;
    }
    case LimitsProblem::Unreadable:
      std::abort();  // text in memory is always read
  }
  return 0;
}
