#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// PostgreSQL's COPY text form: fields separated by tabs, rows by '\n',
// NULL as \N, and a backslash, tab, newline or carriage return inside a
// field escaped with a backslash.

// Appends one field's text, escaped.
void AppendCopyField(std::string& row, std::string_view text);
inline void AppendCopyNull(std::string& row) {
  row += "\\N";
}

// The fields of one row (without its '\n'), unescaped; nothing for NULL.
std::vector<std::optional<std::string>> SplitCopyRow(std::string_view row);

}  // namespace kestrovan
