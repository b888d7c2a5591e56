// The batch decoder against the logs users really have: truncated, binary,
// huge, oddly named, unreadable. It must finish, say what went wrong and with
// which file, and never touch the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "cli/decode_program.h"
#include "report/tlm_report.h"
#include "support/synthetic_log.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::DecodeAsUser;
using testing::FileFingerprint;
using testing::kExampleFrame;
using testing::ProgramResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using testing::WriteSyntheticLog;

// Held as a std::string so the cases can join it with + and cut it with substr.
const std::string kFrame = kExampleFrame;

// A fixed seed gives the same bytes on every run. About one byte in four is forced to NUL, and the
// rest take the low bits of a second draw.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? 0 : random());
  return bytes;
}

// Each pair is the log's content and the frame count expected for it. Any of \n, \r or \r\n ends a
// line, and a last frame without a line end still counts. Binary noise around frames is skipped,
// and a frame line cut after 14 characters behind other text still counts as one. Every case runs
// in a fresh folder, writes log.tlm beside the log, and must leave the log's bytes unchanged.
TEST(BadLogs, OddContentDecodesWhatIsThereAndSucceeds) {
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"# no frames in this log\r\nAPRS>BEACON\r\n", 0},
      {RandomBytes(1 << 20, 1), 0},
      {RandomBytes(4096, 2) + "\n" + kFrame + "\n" + RandomBytes(4096, 3) + kFrame, 2},
      {kFrame, 1},
      {kFrame + "\r" + kFrame + "\r" + kFrame + "\r", 3},
      {kFrame + "\n" + kFrame + "\n", 2},
      {kFrame + "\r\n" + kFrame + "\n" + kFrame + "\r" + kFrame, 4},
      {"x " + kFrame.substr(0, 14) + "\r\n", 1},
  };
  for (const auto& [content, frames] : cases) {
    TempDir dir;
    WriteFile(dir.File("log.txt"), content);
    const ProgramResult r = Decode({dir.File("log.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(frames) + " frames saved to " + dir.File("log.tlm") + "\n");
    EXPECT_EQ(ReadFile(dir.File("log.txt")), content);
  }
}

// "--report -" sends the report to standard output. A frame line over 65536 characters is cut to
// that length there, followed by CRLF, and the cut is counted on standard error.
TEST(BadLogs, OverlongFrameLinesAreCutAndReported) {
  TempDir dir;
  const std::string tail(100 * 1024, 'F');
  WriteFile(dir.File("log.txt"), kFrame + tail + "\r\n" + kFrame + "\r\n");
  const ProgramResult r = Decode({"--report", "-", dir.File("log.txt")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("1 frame lines were longer than 65536 characters"), std::string::npos)
      << r.err;
  // kFrame begins with the marker, so the 65536 characters of the cut line plus its two line-end
  // characters start at the first marker found.
  const std::string firstLine = r.out.substr(r.out.find("kestrovan.org"), 65536 + 2);
  EXPECT_EQ(firstLine, (kFrame + tail).substr(0, 65536) + "\r\n");
}

// Writes `count` copies of `line` in large pieces.
void WriteRepeated(const std::string& path, const std::string& prefix, const std::string& line,
                   std::size_t count, const std::string& suffix) {
  std::ofstream out(path, std::ios::binary);
  out << prefix;
  std::string piece;
  // The piece holds at most 4096 copies, so memory stays small however large count is.
  for (std::size_t i = 0; i < 4096 && i < count; ++i) piece += line;
  for (std::size_t done = 0; done < count; done += 4096) {
    // Each write sends min(4096, the copies left) copies from the piece. For count 10 000 that
    // gives writes of 4096, 4096 and 1808 copies.
    out.write(piece.data(), static_cast<std::streamsize>(std::min<std::size_t>(4096, count - done) *
                                                         line.size()));
  }
  out << suffix;
}

// 20 000 000 copies of ten digits make one line of 200 000 000 characters. Without the marker, no
// frame is found. With the marker last, a frame with no content follows, and its report shows
// BusTime 0. With the marker first, the line is cut and decodes as one overlong frame.
TEST(LargeLogs, OneLineOf200MegabytesWithAndWithoutTheMarker) {
  TempDir dir;
  WriteRepeated(dir.File("plain.txt"), "", "0123456789", 20'000'000, "\n");
  const ProgramResult plain = Decode({"--no-report", dir.File("plain.txt")});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, "0 frames decoded\n");

  // The marker at the very end of the line, then after a 200 MB prefix.
  WriteRepeated(dir.File("end.txt"), "", "0123456789", 20'000'000, "kestrovan.org ");
  const ProgramResult atEnd = Decode({"--report", "-", dir.File("end.txt")});
  EXPECT_EQ(atEnd.exitCode, 0);
  EXPECT_NE(atEnd.out.find("kestrovan.org \r\nBusTime           : 0 sec"), std::string::npos);

  WriteRepeated(dir.File("marker.txt"), "kestrovan.org 3C0000", "0123456789", 20'000'000, "\n");
  const ProgramResult marker = Decode({"--no-report", dir.File("marker.txt")});
  EXPECT_EQ(marker.exitCode, 0);
  EXPECT_EQ(marker.out, "1 frames decoded\n");
  EXPECT_NE(marker.err.find("1 frame lines were longer"), std::string::npos);
}

// Ten million CRLF frame lines must all decode, and standard error must stay empty.
TEST(LargeLogs, TenMillionFrameLines) {
  TempDir dir;
  WriteRepeated(dir.File("huge.txt"), "", kFrame + "\r\n", 10'000'000, "");
  const ProgramResult r = Decode({"--no-report", dir.File("huge.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "10000000 frames decoded\n");
  EXPECT_EQ(r.err, "");  // no progress line when standard error is not a terminal
}

TEST(LargeLogs, AMillionFramesGiveTheReportTheReviewedBuildWrote) {
  // The fingerprints of the reports that the reviewed build before the
  // one-pipeline rework wrote for this log, in the C and a German locale.
  TempDir dir;
  WriteSyntheticLog(dir.File("million.txt"), 1'000'000);
  struct Case {
    std::string locale;
    std::uint64_t fingerprint;
  };
  // Each locale has its own recorded fingerprint of the whole report file; the locale text is
  // handed to Decode as its second argument.
  for (const Case& c : {Case{"LC_ALL=C", 16617900445167365136ull},
                        Case{"LC_ALL=de_DE.UTF-8", 11333672278978111928ull}}) {
    SCOPED_TRACE(c.locale);
    const ProgramResult r =
        Decode({"--report", dir.File("million.tlm"), dir.File("million.txt")}, {c.locale});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FileFingerprint(dir.File("million.tlm")), c.fingerprint);
  }
}

// The report takes the log's name up to its first dot, so "Überflug Köln.2009.05.30.txt" gives
// "Überflug Köln.tlm". The dot in the folder name "pass logs.v2" is kept as it is.
TEST(OddPaths, BlanksNonAsciiLettersAndSeveralDots) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("pass logs.v2"));
  const std::string log = dir.File("pass logs.v2/Überflug Köln.2009.05.30.txt");
  WriteFile(log, kFrame + "\r\n");
  const ProgramResult r = Decode({log});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string report = dir.File("pass logs.v2/Überflug Köln.tlm");
  EXPECT_EQ(r.out, "1 frames saved to " + report + "\n");
  EXPECT_TRUE(std::filesystem::exists(report));
}

// The report is named after the link and placed beside it, and the file the link points to keeps
// its bytes.
TEST(OddPaths, LogThroughASymbolicLinkStaysAsItWas) {
  TempDir dir;
  WriteFile(dir.File("real.txt"), kFrame + "\r\n");
  std::filesystem::create_symlink(dir.File("real.txt"), dir.File("link.txt"));
  const ProgramResult r = Decode({dir.File("link.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.File("real.txt")), kFrame + "\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.File("link.tlm")));
}

TEST(BadLogs, ALogThatFailsOnReadIsNamedAndExitsWithOne) {
  TempDir dir;
  // /proc/self/mem passes for a regular file, but reading it from offset 0
  // fails with EIO, as a bad disk sector does.
  std::filesystem::create_symlink("/proc/self/mem", dir.File("pass.txt"));
  // The message names the path as given, which is the link, with the system's reason, and nothing
  // reaches standard output.
  const ProgramResult r = Decode({dir.File("pass.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "kestrovan-decode: cannot read log " + dir.File("pass.txt") + ": Input/output error\n");
  EXPECT_EQ(r.out, "");
}

TEST(Permissions, UnreadableLogAndReadOnlyFolderNameFileAndReason) {
  TempDir dir;
  // The folder is opened first so that only the file's own mode 0 can refuse the read.
  chmod(dir.Path().c_str(), 0755);
  WriteFile(dir.File("secret.txt"), kFrame + "\r\n");
  chmod(dir.File("secret.txt").c_str(), 0);
  const ProgramResult unreadable = DecodeAsUser({dir.File("secret.txt")});
  EXPECT_EQ(unreadable.exitCode, 1);
  EXPECT_EQ(unreadable.err, "kestrovan-decode: cannot read log " + dir.File("secret.txt") +
                                ": Permission denied\n");

  WriteFile(dir.File("pass.txt"), kFrame + "\r\n");
  chmod(dir.File("pass.txt").c_str(), 0644);
  // With the folder read-only, the log can still be read but no report can be created in it; the
  // log must stay unchanged.
  chmod(dir.Path().c_str(), 0555);
  const ProgramResult readOnly = DecodeAsUser({dir.File("pass.txt")});
  EXPECT_EQ(readOnly.exitCode, 1);
  EXPECT_EQ(readOnly.err,
            "kestrovan-decode: cannot write " + dir.File("pass.tlm") + ": Permission denied\n");
  EXPECT_EQ(readOnly.out, "");
  EXPECT_EQ(ReadFile(dir.File("pass.txt")), kFrame + "\r\n");
}

// Files the user keeps from the decoder by their permissions, in a folder the
// user may write (so a new file could be renamed over them): each is refused
// with the reason, and stays as it was, bytes and mode.
TEST(Permissions, AnOutputTheUserCannotReadOrWriteIsLeftAsItWas) {
  if (!testing::CanDecodeAsUser()) GTEST_SKIP() << "running as root without setpriv(1)";
  struct Case {
    const char* what;
    const char* file;
    mode_t mode;
    std::vector<std::string> options;
    std::string message;  // after "kestrovan-decode: ", with DIR for the folder
  };
  // pass.tlm is the default report path, and an existing file there is read to check that it is a
  // TLM report before it is replaced, so a write-only one is refused as "not replaced". The
  // read-only outputs named by option are refused on write.
  const Case cases[] = {
      {"a pass.tlm the user cannot read",
       "pass.tlm",
       0200,
       {},
       "DIR/pass.tlm exists and cannot be read to check it is a TLM report (Permission denied); "
       "not replaced"},
      {"a report made read-only",
       "out.tlm",
       0444,
       {"--report", "DIR/out.tlm"},
       "cannot write DIR/out.tlm: Permission denied"},
      {"a CSV made read-only",
       "out.csv",
       0444,
       {"--no-report", "--csv", "DIR/out.csv"},
       "cannot write DIR/out.csv: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Replaces the first DIR with this case's folder, so options and messages are written once for
    // any folder.
    const auto expand = [&dir](std::string s) {
      if (const auto at = s.find("DIR"); at != std::string::npos)
        s.replace(at, 3, dir.Path().string());
      return s;
    };
    // The folder is writable by all, so the refusal must come from the file's own mode and not
    // from the folder.
    chmod(dir.Path().c_str(), 0777);
    WriteFile(dir.File("pass.txt"), kFrame + "\r\n");
    chmod(dir.File("pass.txt").c_str(), 0644);
    // Its owner's, as the user's own files are.
    const std::string kept = dir.File(c.file);
    // The content starts with ReportHeader, so the file would pass the report check if it could be
    // read; the refusal for pass.tlm then rests only on its mode.
    const std::string content = ReportHeader() + "kept by its owner\r\n";
    WriteFile(kept, content);
    if (geteuid() == 0) {
      // Run as root, the kept file is handed to another owner, so the decoding user does not own
      // it.
      ASSERT_EQ(chown(kept.c_str(), 65534, 65534), 0);
    }
    chmod(kept.c_str(), c.mode);
    std::vector<std::string> args;
    for (const std::string& o : c.options) args.push_back(expand(o));
    args.push_back(dir.File("pass.txt"));
    const ProgramResult r = DecodeAsUser(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "kestrovan-decode: " + expand(c.message) + "\n");
    // The mode must be unchanged as well as the bytes.
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(c.mode));
    chmod(kept.c_str(), 0600);  // for the test to read it
    EXPECT_EQ(ReadFile(kept), content);
  }
}

}  // namespace
}  // namespace kestrovan
