/*
 * Tests WriteWholeFile, which writes a whole byte string to a path and returns an empty result on
 * success, or an error that carries the path and a reason text. Replacing a file through a
 * symbolic link changes the link's target and keeps the target's permission bits. A write that
 * fails part way, or a read-only file, leaves the earlier contents in place and no extra names in
 * the folder. Devices such as /dev/full and /dev/null are written directly.
 */
#include "report/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The names in `dir`, to see that no file written beside a target stays.
std::vector<std::string> NamesIn(const TempDir& dir) {
  // Sorted, so the result can be compared with a fixed list whatever order the directory iteration
  // gives.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteWholeFile, ReplacingGivesTheNewBytesWithTheOldFilesPermissionsThroughLinks) {
  TempDir dir;
  WriteFile(dir.File("real.csv"), "old contents, longer than the new\n");
  // A mode other than the default for a new file, so the check below can tell the old mode was
  // carried over to the replaced file.
  chmod(dir.File("real.csv").c_str(), 0640);
  std::filesystem::create_symlink("real.csv", dir.File("link.csv"));

  // A false result means no error. The old contents are longer than the new, so any leftover tail
  // would show in the read below.
  EXPECT_FALSE(WriteWholeFile(BytePath(dir.File("link.csv")), "new\n", OutputFile::Mode::Replace));
  EXPECT_EQ(ReadFile(dir.File("real.csv")), "new\n");
  // The link itself must still be a link: the write went to its target instead of turning the link
  // into a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.csv")));
  struct stat info {};
  ASSERT_EQ(stat(dir.File("real.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Only these two names are present, so no temporary file written beside the target remains.
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"link.csv", "real.csv"}));

  // A name with nothing there yet is created.
  EXPECT_FALSE(WriteWholeFile(BytePath(dir.File("new.csv")), "made\n", OutputFile::Mode::Replace));
  EXPECT_EQ(ReadFile(dir.File("new.csv")), "made\n");
}

// A write that fails half way (here the file size limit, as a full disk
// would) names the file and its reason and leaves the previous file whole.
TEST(WriteWholeFile, AFailedReplaceLeavesThePreviousFileAsItWas) {
  TempDir dir;
  const std::string good = "the previous good export\n";
  WriteFile(dir.File("out.csv"), good);

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG ("File too large") instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // 4096 bytes is far below the 100000 bytes written, so the write stops part way.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const FileResult error = WriteWholeFile(BytePath(dir.File("out.csv")), std::string(100000, 'x'),
                                          OutputFile::Mode::Replace);
  // Restored before any ASSERT, which could return early and leave the limit and handler in place
  // for later tests.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(error);
  EXPECT_EQ(error->Path.Bytes(), dir.File("out.csv"));
  EXPECT_EQ(error->Reason, "File too large");
  EXPECT_EQ(ReadFile(dir.File("out.csv")), good);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"out.csv"});
}

TEST(WriteWholeFile, AReadOnlyFileIsNotReplaced) {
  // Root ignores permission bits, so the refusal could not happen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  WriteFile(dir.File("kept.csv"), "kept\n");
  chmod(dir.File("kept.csv").c_str(), 0444);
  const FileResult error =
      WriteWholeFile(BytePath(dir.File("kept.csv")), "new\n", OutputFile::Mode::Replace);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Reason, "Permission denied");
  EXPECT_EQ(ReadFile(dir.File("kept.csv")), "kept\n");
}

TEST(WriteWholeFile, ADeviceIsWrittenInPlace) {
  const FileResult error =
      WriteWholeFile(BytePath("/dev/full"), "anything\n", OutputFile::Mode::Replace);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Reason, "No space left on device");
  // /dev/null accepts every write, so no error comes back.
  EXPECT_FALSE(WriteWholeFile(BytePath("/dev/null"), "anything\n", OutputFile::Mode::Replace));
}

}  // namespace
}  // namespace kestrovan
