#pragma once

#include <string_view>

namespace kestrovan {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Text columns of the archive hold only such text:
// Python's sqlite3 module, among others, cannot read anything else as text.
bool IsValidUtf8(std::string_view text);

}  // namespace kestrovan
