#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrovan {

// A server's text columns hold only UTF-8 (the database refuses other
// bytes). A log's path is the bytes the system gave, which need not be:
// such a path is kept twice, readable in `logs.path` and exactly as its
// bytes in `logs.path_bytes` (bytea), NULL for a path that is UTF-8.

// `bytes` as UTF-8 text: unchanged when it is UTF-8, else every byte that
// is not part of a well-formed character becomes U+FFFD.
std::string ServerText(std::string_view bytes);

// The bytes to keep beside ServerText(bytes), as bytea's text form
// ("\x" and hex digits): nothing when `bytes` is UTF-8.
std::optional<std::string> ServerBytes(std::string_view bytes);

// The bytes of bytea's text form ("\x" and hex digits).
std::string BytesOfBytea(std::string_view text);

}  // namespace kestrovan
