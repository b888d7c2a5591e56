// A log's path in the server's text columns, which hold only UTF-8.
#include "server/server_text.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(ServerText, BytesThatAreNotUtf8AreReadableAndKeptExactly) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;  // as `path` shows it
  };
  const Case cases[] = {
      {"/srv/pass.txt", "/srv/pass.txt"},
      {"/srv/p\xC3\xA4ss \xE2\x82\xAC.txt", "/srv/p\xC3\xA4ss \xE2\x82\xAC.txt"},
      {"pass\xFF.txt", "pass" + kReplacement + ".txt"},
      {"latin1 p\xE4ss", "latin1 p" + kReplacement + "ss"},
      {"cut \xE2\x82", "cut " + kReplacement + kReplacement},  // a character cut short
      {"overlong \xC0\x80", "overlong " + kReplacement + kReplacement},
      {"surrogate \xED\xA0\x80", "surrogate " + kReplacement + kReplacement + kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ServerText(c.bytes), c.text);
    const std::optional<std::string> bytes = ServerBytes(c.bytes);
    EXPECT_EQ(bytes.has_value(), c.bytes != c.text);
    if (bytes) {
      EXPECT_EQ(bytes->substr(0, 2), "\\x");
      EXPECT_EQ(BytesOfBytea(*bytes), c.bytes);
    }
  }
  EXPECT_EQ(ServerBytes("\xFF\x01"), "\\xff01");
  EXPECT_EQ(BytesOfBytea("\\xff01"), "\xFF\x01");
}

}  // namespace
}  // namespace kestrovan
