/*
 * Turns a Level or a Side into the word used in texts; any value outside the named enumerators
 * falls through to "within" or "unexpected".
 */
#include "limits/limit_set.h"

namespace kestrovan {

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Yellow:
      return "yellow";
    case Level::Red:
      return "red";
    case Level::Within:
      break;
  }
  return "within";
}

std::string_view SideName(Side side) {
  switch (side) {
    case Side::Low:
      return "low";
    case Side::High:
      return "high";
    case Side::Unexpected:
      break;
  }
  return "unexpected";
}

}  // namespace kestrovan
