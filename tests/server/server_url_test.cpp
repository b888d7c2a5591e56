// Archive URLs, the server's words in messages, COPY's text form: without a
// server. And the batch decoder's answers before any server is reached.
#include "server/server_url.h"

#include <gtest/gtest.h>

#include "cli/decode_program.h"
#include "server/copy_text.h"
#include "server/pg_connection.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::ProgramResult;

TEST(ServerUrlTest, PasswordsAreFoundAndNeverShown) {
  struct Case {
    const char* url;
    bool password;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://kestrovan@archive.example.org/mission", false,
       "postgresql://kestrovan@archive.example.org/mission"},
      {"postgresql://kestrovan:s3cret@archive.example.org/mission", true,
       "postgresql://kestrovan@archive.example.org/mission"},
      {"postgres://:s3cret@host:5433/m?sslmode=require", true,
       "postgres://@host:5433/m?sslmode=require"},
      {"postgresql://host/m?password=s3cret&sslmode=verify-full", true,
       "postgresql://host/m?sslmode=verify-full"},
      {"postgresql://host/m?sslmode=require&password=s3cret", true,
       "postgresql://host/m?sslmode=require"},
      {"postgresql:///mission", false, "postgresql:///mission"},
      {"postgresql://u@[::1]:5432/m", false, "postgresql://u@[::1]:5432/m"},
      {"postgresql://u:p@w@host/m", true, "postgresql://u@host/m"},
      // As libpq reads them: a '?' in the password, a parameter's name in %XX,
      // the SSL key's password.
      {"postgresql://u:s3cret?x@host/m", true, "postgresql://u@host/m"},
      {"postgresql://host/m?passwor%64=s3cret&sslmode=require", true,
       "postgresql://host/m?sslmode=require"},
      {"postgresql://host/m?sslmode=require&sslpassword=s3cret", true,
       "postgresql://host/m?sslmode=require"},
      {"postgresql://host?application_name=a@b", false, "postgresql://host?application_name=a@b"},
      {"postgresql://u@[::1/?x]:5432,h2/m?password=s3cret", true,
       "postgresql://u@[::1/?x]:5432,h2/m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_TRUE(IsServerUrl(c.url));
    EXPECT_EQ(UrlHoldsPassword(c.url), c.password);
    EXPECT_EQ(UrlForDisplay(c.url), c.shown);
    EXPECT_EQ(UrlForDisplay(c.url).find("s3cret"), std::string::npos);
  }
  for (const char* notUrl : {"mission.sqlite", "postgresql:/x", "./postgresql://x", "-"}) {
    EXPECT_FALSE(IsServerUrl(notUrl)) << notUrl;
  }
}

TEST(ServerUrlTest, TheServersWordsAreCutToTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server "
       "running on that host and accepting TCP/IP connections?\n",
       "connection refused"},
      {"FATAL:  database \"mission\" does not exist\n", "database \"mission\" does not exist"},
      {"ERROR:  permission denied for table frames\n", "permission denied for table frames"},
      {"server closed the connection unexpectedly\n\tThis probably means ...",
       "server closed the connection unexpectedly"},
      {"", "no answer from the server"},
      {"SSL SYSCALL error: EOF detected", "SSL SYSCALL error: EOF detected"},
  };
  for (const auto& [message, reason] : cases) EXPECT_EQ(PgReason(message), reason) << message;
}

TEST(ServerUrlTest, CopyFieldsSurviveTheirEscapes) {
  std::string row;
  AppendCopyField(row, "a\tb\\c\nd\re");
  row += '\t';
  AppendCopyNull(row);
  row += '\t';
  AppendCopyField(row, "");
  row += '\t';
  AppendCopyField(row, "\\N");
  const auto fields = SplitCopyRow(row);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], "a\tb\\c\nd\re");
  EXPECT_EQ(fields[1], std::nullopt);
  EXPECT_EQ(fields[2], "");
  EXPECT_EQ(fields[3], "\\N");
}

TEST(ServerUrlTest, ABadUrlIsToldWithoutThePasswordBeforeAnythingIsRead) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("pass.txt"), std::string(testing::kExampleFrame) + "\n");
  // Nothing listens on port 1: the message names the server and the reason.
  const ProgramResult unreachable =
      Decode({"--archive", "postgresql://kestrovan@127.0.0.1:1/mission", "--no-report",
              dir.File("pass.txt")});
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_EQ(unreachable.err,
            "kestrovan-decode: cannot reach archive postgresql://kestrovan@127.0.0.1:1/mission: "
            "connection refused\n");
  // A password in the URL would be in the process list and the history.
  for (const char* url : {"postgresql://kestrovan:s3cret@127.0.0.1:1/mission",
                          "postgresql://127.0.0.1:1/mission?password=s3cret"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--archive", url, "--no-report", dir.File("pass.txt")},
          std::vector<std::string>{"--no-report", "--csv", "-", url},
          std::vector<std::string>{"--passes", "-", url}}) {
      const ProgramResult r = Decode(args);
      EXPECT_EQ(r.exitCode, 2) << url;
      EXPECT_NE(r.err.find("must not hold a password"), std::string::npos) << r.err;
      EXPECT_EQ((r.out + r.err).find("s3cret"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "") << "refused before anything is written";
    }
  }
  // A server has no folder for a report next to it.
  const ProgramResult report = Decode({"--csv", "-", "postgresql://127.0.0.1:1/mission"});
  EXPECT_EQ(report.exitCode, 2);
  EXPECT_NE(report.err.find("no folder to put the report next to"), std::string::npos)
      << report.err;
}

}  // namespace
}  // namespace kestrovan
