/*
 * Reads a TOML limits file into a LimitSet. ReadLimitsFile loads the whole file and hands it to
 * ParseLimits, which parses it with toml++, maps each top-level key to a channel, and lets a
 * ChannelTableReader fill that channel's ChannelLimits from its table. Every mistake found is
 * offered to KeepFirst, and only the one standing first in the file is reported, as
 * "path:line:column: reason". When any mistake is found, none of the limits are returned. A file
 * that cannot be opened or read gives an Unreadable result carrying the system error.
 */
#include "limits/limits_file.h"

#include <fcntl.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "decoder/column_names.h"

namespace kestrovan {

namespace {

// A mistake in the file, where it stands.
struct Mistake {
  toml::source_position At;
  std::string Reason;
};

// A table's keys come in name order, not the file's: of several mistakes,
// the one that stands first in the file is told.
bool Before(const toml::source_position& a, const toml::source_position& b) {
  // Compares by line, then by column.
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}
void KeepFirst(std::optional<Mistake>& first, std::optional<Mistake> mistake) {
  // A mistake replaces the kept one only when it stands strictly earlier, so on a tie the first
  // one offered is kept.
  if (mistake && (!first || Before(mistake->At, first->At))) first = std::move(mistake);
}
toml::source_position Later(const toml::source_position& a, const toml::source_position& b) {
  return Before(a, b) ? b : a;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The channel a table names: its column name or its number.
std::optional<int> ChannelNamed(std::string_view key) {
  // Column names are tried first, so a key matching a name is never read as a number.
  const auto& names = ChannelColumnNames();
  for (int i = 0; i < kChannelCount; ++i) {
    if (names[static_cast<std::size_t>(i)] == key) return i;
  }
  int number = -1;
  // The whole key must be digits: "7" names channel 7, while "07", "7a", "-1" and numbers past the
  // channel count are refused.
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error == std::errc() && end == key.data() + key.size() && number >= 0 &&
      number < kChannelCount && !(key.size() > 1 && key[0] == '0')) {
    return number;
  }
  return std::nullopt;
}

// Reads one channel's table into `limits`; the first mistake, if any.
class ChannelTableReader {
 public:
  ChannelTableReader(std::string channel, ChannelLimits& limits)
      : channel_(std::move(channel)), limits_(limits) {}

  std::optional<Mistake> Read(const toml::table& table) {
    std::optional<Mistake> first;
    // Every key is read even after a mistake, because keys come in name order and a later key may
    // stand earlier in the file.
    for (auto&& [key, node] : table) KeepFirst(first, ReadKey(key, node));
    if (first) return first;
    // A table giving only persistence, or nothing at all, is refused.
    if (!limits_.Red.Given() && !limits_.Yellow.Given() && limits_.Expected.empty()) {
      return Mistake{table.source().begin,
                     channel_ + " gives no limits: red, yellow or expected is needed"};
    }
    // Bound order is checked only after all keys are read, since red_low and red_high may come in
    // either order.
    if (auto mistake = CheckOrder(limits_.Red, "red", redAt_)) return mistake;
    if (auto mistake = CheckOrder(limits_.Yellow, "yellow", yellowAt_)) return mistake;
    // Yellow warns before red: its range lies within red's.
    if (limits_.Yellow.Low < limits_.Red.Low || limits_.Yellow.High > limits_.Red.High) {
      return Mistake{yellowAt_, "yellow of " + channel_ + " lies outside red"};
    }
    // Checked is set only when the table holds no mistake.
    limits_.Checked = true;
    return std::nullopt;
  }

 private:
  std::optional<Mistake> ReadKey(const toml::key& key, const toml::node& node) {
    const std::string_view name = key.str();
    if (name == "red" || name == "yellow") {
      LimitRange& range = name == "red" ? limits_.Red : limits_.Yellow;
      // The form is claimed before anything else, so mixing the two forms is reported even when
      // the pair itself is malformed.
      if (auto mistake = Claim(name == "red" ? redPair_ : yellowPair_, key, node)) return mistake;
      (name == "red" ? redAt_ : yellowAt_) = node.source().begin;
      const toml::array* pair = node.as_array();
      // Integers and floats both pass, and value<double> converts an integer; TOML's nan literal
      // leaves that side open.
      if (pair == nullptr || pair->size() != 2 || !(*pair)[0].is_number() ||
          !(*pair)[1].is_number()) {
        return Mistake{node.source().begin,
                       std::string(name) + " must be [low, high], two numbers (nan for no bound)"};
      }
      range.Low = (*pair)[0].value<double>().value_or(kNoBound);
      range.High = (*pair)[1].value<double>().value_or(kNoBound);
      return std::nullopt;
    }
    if (name == "red_low" || name == "red_high" || name == "yellow_low" || name == "yellow_high") {
      const bool red = name.starts_with("red");
      if (auto mistake = Claim(red ? redPair_ : yellowPair_, key, node, true)) return mistake;
      if (!node.is_number())
        return Mistake{node.source().begin, std::string(name) + " must be a number"};
      // A wrong order of two bounds is told at the one given later.
      toml::source_position& at = red ? redAt_ : yellowAt_;
      at = Later(at, node.source().begin);
      LimitRange& range = red ? limits_.Red : limits_.Yellow;
      (name.ends_with("low") ? range.Low : range.High) = node.value<double>().value_or(kNoBound);
      return std::nullopt;
    }
    if (name == "persistence") {
      // value_exact accepts only a TOML integer, so 2.0 is refused just as 0 is.
      const auto frames = node.value_exact<std::int64_t>();
      if (!frames || *frames < 1 || *frames > 1'000'000) {
        return Mistake{node.source().begin,
                       "persistence must be a whole number of frames from 1 to 1000000"};
      }
      limits_.Persistence = static_cast<int>(*frames);
      return std::nullopt;
    }
    if (name == "expected") {
      const toml::array* values = node.as_array();
      // An empty list is refused too, since it would mean that any value is allowed.
      bool numbers = values != nullptr && !values->empty();
      if (numbers) {
        for (const toml::node& value : *values) numbers = numbers && value.is_number();
      }
      if (!numbers) {
        return Mistake{node.source().begin, "expected must be a list of numbers, e.g. [0, 1]"};
      }
      for (const toml::node& value : *values) {
        limits_.Expected.push_back(value.value<double>().value_or(kNoBound));
      }
      return std::nullopt;
    }
    // An unknown key is reported at the key itself, not at its value.
    return Mistake{key.source().begin, "unknown key " + Quoted(name) + " in " + channel_ +
                                           " (red, yellow, red_low, red_high, yellow_low, "
                                           "yellow_high, persistence, expected)"};
  }

  // `red = [..]` and `red_high = ..` in one table would say one bound twice.
  enum class Form { None, Pair, Single };
  // The two forms cannot be mixed within one level, but red_low and red_high together are
  // accepted. The form of each level is remembered across every key of the table.
  std::optional<Mistake> Claim(Form& form, const toml::key& key, const toml::node&,
                               bool single = false) {
    const Form wanted = single ? Form::Single : Form::Pair;
    if (form != Form::None && form != wanted) {
      return Mistake{key.source().begin, Quoted(key.str()) +
                                             " and the [low, high] form of the same level exclude "
                                             "each other in " +
                                             channel_};
    }
    form = wanted;
    return std::nullopt;
  }

  std::optional<Mistake> CheckOrder(const LimitRange& range, std::string_view level,
                                    toml::source_position at) const {
    // A NaN on either side compares false, so an open range is never out of order.
    if (range.Low > range.High) {
      return Mistake{
          at, std::string(level) + " of " + channel_ + ": its low bound is above its high one"};
    }
    return std::nullopt;
  }

  std::string channel_;
  ChannelLimits& limits_;
  Form redPair_ = Form::None;
  Form yellowPair_ = Form::None;
  toml::source_position redAt_{};
  toml::source_position yellowAt_{};
};

std::string LastPart(const std::string& path) {
  // Only '/' separates folders here.
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reason on one line: toml++ quotes the character it met as it is (a
// line end too), and a quoted key may hold any character.
std::string OneLine(const std::string& why) {
  std::string line;
  for (const char c : why) {
    // Any other control byte becomes \x and two hex digits, so 0x1B becomes \x1B; bytes from 0x80
    // up pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      line += "\\x";
      line += kDigits[byte >> 4];
      line += kDigits[byte & 0xF];
    } else {
      line += c;
    }
  }
  return line;
}

LimitsRead Invalid(const BytePath& path, const toml::source_position& at, const std::string& why) {
  LimitsRead read;
  read.Problem = LimitsProblem::Invalid;
  // The line and column are toml++'s, from 1.
  read.Error = path.Bytes() + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
               ": " + OneLine(why);
  return read;
}

}  // namespace

LimitsRead ParseLimits(std::string_view text, const BytePath& path) {
  toml::table document;
  try {
    // The path is given as the source name, so positions in the parse error refer to this file.
    document = toml::parse(text, path.Bytes());
  } catch (const toml::parse_error& error) {
    return Invalid(path, error.source().begin, std::string(error.description()));
  }
  LimitSet limits;
  limits.FileName = LastPart(path.Bytes());
  const auto& names = ChannelColumnNames();
  std::optional<Mistake> first;
  // TOML refuses a repeated key itself, but a name and a number can both name one channel; this
  // keeps where each channel was first given.
  std::array<std::optional<toml::source_position>, kChannelCount> named{};
  for (auto&& [key, node] : document) {
    const std::optional<int> channel = ChannelNamed(key.str());
    if (!channel) {
      KeepFirst(first,
                Mistake{key.source().begin, "unknown channel " + Quoted(key.str()) +
                                                ": a table is named by an archive column name "
                                                "(battery_voltage) or a channel number 0 to 29"});
      continue;
    }
    const auto index = static_cast<std::size_t>(*channel);
    const std::string& column = names[index];
    const toml::table* table = node.as_table();
    if (table == nullptr) {
      KeepFirst(first,
                Mistake{node.source().begin, column + " must be a table ([" + column + "])"});
      continue;
    }
    if (named[index]) {
      // The repeat is reported at whichever of the two tables stands later in the file.
      KeepFirst(first, Mistake{Later(*named[index], key.source().begin),
                               "channel " + column + " (" + std::to_string(*channel) +
                                   ") is given twice"});
      continue;
    }
    named[index] = key.source().begin;
    // The reader writes straight into the set, so a table with a mistake may leave partial limits;
    // they are discarded below.
    KeepFirst(first, ChannelTableReader(column, limits.Channels[index]).Read(*table));
  }
  // A single mistake discards the whole set.
  if (first) return Invalid(path, first->At, first->Reason);
  LimitsRead read;
  read.Limits = std::move(limits);
  return read;
}

LimitsRead ReadLimitsFile(const BytePath& path) {
  LimitsRead read;
  read.Problem = LimitsProblem::Unreadable;
  // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
  const int fd = open(path.CStr(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    read.Error = FileError{path, std::strerror(errno)}.Text();
    return read;
  }
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried rather than reported as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read.Error = FileError{path, std::strerror(errno)}.Text();
      close(fd);
      return read;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  // Parsing begins only after the whole file is read and the descriptor is closed.
  return ParseLimits(text, path);
}

}  // namespace kestrovan
