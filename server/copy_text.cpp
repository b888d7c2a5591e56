/*
 * Escapes single fields and splits rows of PostgreSQL's COPY text form; AppendCopyField adds no
 * tab or line end, so callers place separators themselves.
 */
#include "server/copy_text.h"

namespace kestrovan {

void AppendCopyField(std::string& row, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\':
        row += "\\\\";
        break;
      case '\t':
        row += "\\t";
        break;
      case '\n':
        row += "\\n";
        break;
      case '\r':
        row += "\\r";
        break;
      default:
        row += c;
    }
  }
}

std::vector<std::optional<std::string>> SplitCopyRow(std::string_view row) {
  std::vector<std::optional<std::string>> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = row.find('\t', start);
    const std::string_view field =
        row.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    // Only a field of exactly \N is NULL; an escaped backslash before N decodes to the text \N.
    if (field == "\\N") {
      fields.emplace_back();
    } else {
      std::string text;
      text.reserve(field.size());
      for (std::size_t i = 0; i < field.size(); ++i) {
        // A lone backslash at a field's end is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
          text += field[i];
          continue;
        }
        switch (const char next = field[++i]) {
          case 't':
            text += '\t';
            break;
          case 'n':
            text += '\n';
            break;
          case 'r':
            text += '\r';
            break;
          case 'b':
            text += '\b';
            break;
          case 'f':
            text += '\f';
            break;
          case 'v':
            text += '\v';
            break;
          default:
            text += next;
        }
      }
      fields.emplace_back(std::move(text));
    }
    // A row without tabs gives one field, and an empty row gives one empty field.
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace kestrovan
