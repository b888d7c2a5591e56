/*
 * Tests RefuseToReplaceForeignFile, which returns no value when a report may be written at a path,
 * and otherwise returns a message that begins with that path. Each case builds one kind of entry
 * at pass.tlm in its own temporary folder. The cases accepted are a missing name, a dangling link,
 * an empty file, a report header, a cut-off header and a link to a report. The cases refused are
 * other text, a title ended by a bare line feed, a FIFO and a folder.
 */
#include "report/report_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "report/tlm_report.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One table row: What labels the trace, Make builds the entry at path (dir gives places for link
// targets), and Refused is the expected outcome.
struct ExistingFile {
  const char* What;
  std::function<void(const std::string& path, const TempDir& dir)> Make;
  bool Refused;
};

TEST(RefuseToReplaceForeignFile, ReplacesOnlyReportsAndNewNames) {
  const std::string header = ReportHeader();
  const ExistingFile cases[] = {
      {"nothing there", [](const std::string&, const TempDir&) {}, false},
      {"a dangling link",
       [](const std::string& path, const TempDir& dir) {
         // The link's target is never created, so the link dangles.
         std::filesystem::create_symlink(dir.File("nowhere.tlm"), path);
       },
       false},
      {"a report", [&](const std::string& path, const TempDir&) { WriteFile(path, header); },
       false},
      {"a link to a report",
       [&](const std::string& path, const TempDir& dir) {
         WriteFile(dir.File("real.tlm"), header + "frames\r\n");
         std::filesystem::create_symlink(dir.File("real.tlm"), path);
       },
       false},
      {"an empty file", [](const std::string& path, const TempDir&) { WriteFile(path, ""); },
       false},
      {"a report cut inside its title",
       [&](const std::string& path, const TempDir&) { WriteFile(path, header.substr(0, 20)); },
       false},
      {"notes", [](const std::string& path, const TempDir&) { WriteFile(path, "shopping\n"); },
       true},
      {"the title without its line end",
       [&](const std::string& path, const TempDir&) {
         // The title with "\n" in place of "\r\n", so the check must compare the line end as well
         // as the title text.
         WriteFile(path, header.substr(0, header.find('\r')) + "\n");
       },
       true},
      {"a FIFO",
       [](const std::string& path, const TempDir&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       true},
      {"a folder",
       [](const std::string& path, const TempDir&) { std::filesystem::create_directory(path); },
       true},
  };
  for (const ExistingFile& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh folder for each case, so the entries one case makes cannot affect the next.
    TempDir dir;
    const std::string path = dir.File("pass.tlm");
    c.Make(path, dir);
    const std::optional<std::string> refusal = RefuseToReplaceForeignFile(BytePath(path));
    EXPECT_EQ(refusal.has_value(), c.Refused) << refusal.value_or("");
    if (refusal) {
      // rfind with start 0 returns 0 only when the message begins with the path.
      EXPECT_EQ(refusal->rfind(path, 0), 0u) << *refusal;
    }
  }
}

TEST(RefuseToReplaceForeignFile, SaysWhyInTheUsersWords) {
  TempDir dir;
  const std::string path = dir.File("notes.tlm");
  WriteFile(path, "my notes\n");
  EXPECT_EQ(RefuseToReplaceForeignFile(BytePath(path)),
            path + " exists and is not a TLM report; not replaced");
  // An entry that is not a regular file gets a different wording: the path and a colon, not
  // "exists and is …".
  EXPECT_EQ(RefuseToReplaceForeignFile(BytePath("/dev/null")),
            "/dev/null: not a regular file; not replaced");
}

}  // namespace
}  // namespace kestrovan
