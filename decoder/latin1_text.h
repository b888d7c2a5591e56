#pragma once

#include <string>
#include <string_view>

namespace kestrovan {

// Logs, reports and the channel table are single-byte Latin-1 text (the
// micro sign of "µRad" is the one byte 0xB5); CSV files and the archive
// hold UTF-8. Each byte becomes its Latin-1 letter.
void AppendLatin1AsUtf8(std::string& out, std::string_view latin1);
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace kestrovan
