// End-to-end tests of kestrovan-decode: the real program, real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/decode_program.h"
#include "report/csv.h"
#include "report/tlm_report.h"
#include "support/background_program.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::DecodeWithInput;
using testing::kExampleFrame;
using testing::ProgramResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Folder of fixture logs and their expected reports; a test copies a log out of it before
// decoding, so a report derived beside the log lands in the test's own folder.
const std::string kFixtures = KESTROVAN_FIXTURES;

// Each test gets its own TempDir member, and dir.File builds paths inside it, so default report
// names derived from a log stay isolated from other tests.
class BatchDecoderTest : public ::testing::Test {
 protected:
  // A copy of a fixture log in a fresh folder, so reports land there.
  std::string CopyFixture(const std::string& name) {
    const std::string path = dir.File(name);
    // With default options std::filesystem::copy_file throws if the destination already exists, so
    // each fixture name can be copied only once per test.
    std::filesystem::copy_file(kFixtures + "/" + name, path);
    return path;
  }
  TempDir dir;
};

TEST_F(BatchDecoderTest, ReportOfAnUnseenLogMatchesTheReviewedReportByteForByte) {
  // The copy has the fixture's name, so any report derived from it would be written in the test
  // folder rather than among the fixtures.
  const std::string log = CopyFixture("mixed-log.txt");
  const std::string before = ReadFile(log);
  const ProgramResult r = Decode({"--report", dir.File("out.tlm"), log});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The count of 7 comes from the fixture's content; the summary goes to standard output because
  // the report goes to a file.
  EXPECT_EQ(r.out, "7 frames saved to " + dir.File("out.tlm") + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("out.tlm")), ReadFile(kFixtures + "/mixed-log.expected.tlm"));
  // Decoding must leave the log byte-for-byte as it was.
  EXPECT_EQ(ReadFile(log), before);
}

TEST_F(BatchDecoderTest, WritesTheReportNextToTheLogByDefault) {
  std::filesystem::create_directory(dir.File("my.logs"));
  const std::string log = dir.File("my.logs/pass.2009.txt");
  // CRLF line endings are accepted in logs.
  WriteFile(log, std::string(kExampleFrame) + "\r\n");
  const ProgramResult r = Decode({log});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string report = dir.File("my.logs/pass.tlm");
  EXPECT_EQ(r.out, "1 frames saved to " + report + "\n");
  // Only the header is compared here; the frame block is checked in other tests.
  EXPECT_EQ(ReadFile(report).substr(0, ReportHeader().size()), ReportHeader());
}

TEST_F(BatchDecoderTest, ReportToStandardOutputOrNone) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  // With the report on standard output, the summary moves to standard error so it does not corrupt
  // the report stream.
  const ProgramResult toStdout = Decode({"--report", "-", log});
  EXPECT_EQ(toStdout.exitCode, 0);
  EXPECT_EQ(toStdout.out,
            ReportHeader() + FrameBlock(DecodeFrame(kExampleFrame), DefaultChannels(), '.'));
  EXPECT_EQ(toStdout.err, "1 frames saved to standard output\n");

  const ProgramResult none = Decode({"--no-report", log});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "1 frames decoded\n");
  // --no-report suppresses the default report entirely; no pass.tlm is created beside the log.
  EXPECT_FALSE(std::filesystem::exists(dir.File("pass.tlm")));
}

TEST_F(BatchDecoderTest, DecodesEveryFrameOfALogBeyondTheWindowsLimit) {
  std::string log;
  for (int i = 0; i < 2500; ++i) log += std::string(kExampleFrame) + "\n";
  WriteFile(dir.File("long.txt"), log);
  const ProgramResult r = Decode({"--csv", dir.File("long.csv"), dir.File("long.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "2500 frames saved to " + dir.File("long.tlm") + "\n");
  const std::string csv = ReadFile(dir.File("long.csv"));
  // One header line plus one line per frame: 1 + 2500 = 2501 newlines.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2501);
  // The leading "\r\n" confirms CRLF row endings, and matching "2500," at the start of a row shows
  // the last frame is present.
  EXPECT_NE(csv.find("\r\n2500,60,,,1,"), std::string::npos);  // no receive time, no station
}

// The CSV tells when each frame was received, as its line says, and by the
// station given; a log without times or station leaves both cells empty.
TEST_F(BatchDecoderTest, CsvGivesEachFramesReceiveTimeAndTheStationGiven) {
  const std::string frame = kExampleFrame;
  // Four lines: a comment, a timed frame, an untimed frame, and a timed frame; the untimed middle
  // line is expected to get an empty time cell rather than inherit the previous time.
  WriteFile(dir.File("pass.txt"), "# pass 7, AOS 2026-12-01 10:14:00 UTC\n10:14:00 " + frame +
                                      "\n" + frame + "\n10:14:20 " + frame + "\n");
  struct Case {
    std::vector<std::string> station;
    std::vector<std::string> cells;  // Received (UTC) and Stations of each row
  };
  // The --station value is applied to every row, including the one without a time.
  const Case cases[] = {
      {{}, {"2026-12-01T10:14:00Z,", ",", "2026-12-01T10:14:20Z,"}},
      {{"--station", "G4XYZ"},
       {"2026-12-01T10:14:00Z,G4XYZ", ",G4XYZ", "2026-12-01T10:14:20Z,G4XYZ"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.station;
    // --no-report and "--csv -" make standard output hold only the CSV, so it can be compared
    // whole.
    args.insert(args.end(), {"--no-report", "--csv", "-", dir.File("pass.txt")});
    const ProgramResult r = Decode(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected = CsvHeader(DefaultChannels());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      const std::string row = CsvRow(i + 1, DecodeFrame(frame));
      // "N,60," then the two cells, then the rest of the row.
      const std::size_t afterBusTime = row.find(",60,") + 4;
      // Splice example: a row without receipt begins "1,60,,,1,"; afterBusTime is 1+4=5, so
      // "1,60," + cells + row.substr(6), which is ",1,…". The +1 drops the comma between the two
      // empty cells, because each entry in cells already carries its own separator.
      expected += row.substr(0, afterBusTime) + c.cells[i] + row.substr(afterBusTime + 1);
    }
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(BatchDecoderTest, ReportUsesTheLocalesDecimalSeparator) {
  // The probe itself switches the test process's numeric locale; the test is skipped when the
  // locale is not installed.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
  // Restores the C locale in the test process so that expected strings built with '.' in later
  // tests are unaffected; only the decoder's run gets the German setting, through the LC_ALL entry
  // passed to Decode.
  std::setlocale(LC_NUMERIC, "C");
  WriteFile(dir.File("pass.txt"), std::string(kExampleFrame) + "\n");
  const ProgramResult r =
      Decode({"--report", "-", "--csv", dir.File("pass.csv"), dir.File("pass.txt")},
             {"LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The report is for people, so it uses the locale's comma.
  EXPECT_NE(r.out.find("Solar Panel 2     : -0,61 mA\r\n"), std::string::npos);
  // The CSV is for other programs: always ".".
  EXPECT_NE(ReadFile(dir.File("pass.csv")).find(",-0.61,"), std::string::npos);
}

TEST_F(BatchDecoderTest, DoubleDashEndsTheOptionsSoALogMayStartWithADash) {
  WriteFile(dir.File("-pass.txt"), std::string(kExampleFrame) + "\n");
  // The log is named as it stands, relative to the working folder.
  const std::filesystem::path before = std::filesystem::current_path();
  // The relative name "-pass.txt" must resolve inside the test folder, so the working folder is
  // changed only around the run.
  std::filesystem::current_path(dir.Path());
  const ProgramResult r = Decode({"--no-report", "--", "-pass.txt"});
  // Restored before any check, so later tests that rely on the process's working folder see the
  // original one.
  std::filesystem::current_path(before);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1 frames decoded\n");
}

struct FailureCase {
  const char* name;
  // The function receives the case's fresh TempDir, creates whatever files the case needs in it,
  // and returns arguments in which "DIR" stands for that folder's path.
  std::function<std::vector<std::string>(TempDir&)> args;  // makes the files, gives the arguments
  std::string message;  // what standard error must hold, with DIR for the folder
};

TEST(BatchDecoderFailures, EveryFailureNamesTheFileAndReasonAndExitsWithOne) {
  const std::string frame = std::string(kExampleFrame) + "\r\n";
  const FailureCase cases[] = {
      {"missing log", [](TempDir&) { return std::vector<std::string>{"DIR/none.txt"}; },
       "cannot read log DIR/none.txt: No such file or directory"},
      {"folder",
       [](TempDir& d) {
         std::filesystem::create_directory(d.File("logs"));
         return std::vector<std::string>{"DIR/logs"};
       },
       "cannot read log DIR/logs: Is a directory"},
      {"device", [](TempDir&) { return std::vector<std::string>{"/dev/zero"}; },
       "cannot read log /dev/zero: not a regular file"},
      {"pipe",
       [](TempDir& d) {
         // No writer ever opens this FIFO, so a blocking open for reading would wait indefinitely;
         // the expected message shows the FIFO is refused instead.
         mkfifo(d.File("pipe.txt").c_str(), 0600);
         return std::vector<std::string>{"DIR/pipe.txt"};
       },
       "cannot read log DIR/pipe.txt: not a regular file"},
      {"full disk",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         // Opening /dev/full succeeds, but writing to it fails with ENOSPC, which exercises the
         // write-error path.
         return std::vector<std::string>{"--report", "/dev/full", "DIR/pass.txt"};
       },
       "cannot write /dev/full: No space left on device"},
      {"report is a folder",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         std::filesystem::create_directory(d.File("pass.tlm"));
         return std::vector<std::string>{"--report", "DIR/pass.tlm", "DIR/pass.txt"};
       },
       "cannot write DIR/pass.tlm: Is a directory"},
      {"derived report is a folder",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         std::filesystem::create_directory(d.File("pass.tlm"));
         return std::vector<std::string>{"DIR/pass.txt"};
       },
       "DIR/pass.tlm: not a regular file; not replaced"},
      {"log named .tlm",
       [&frame](TempDir& d) {
         // The log's own name ends in .tlm, so the derived report path "pass.tlm" is the log
         // itself.
         WriteFile(d.File("pass.tlm"), frame);
         return std::vector<std::string>{"DIR/pass.tlm"};
       },
       "cannot write DIR/pass.tlm: it is the log itself"},
      {"report is the log",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         return std::vector<std::string>{"--report", "DIR/pass.txt", "DIR/pass.txt"};
       },
       "cannot write DIR/pass.txt: it is the log itself"},
      {"report hard-linked to the log",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         // The same file under a different name: refusal must compare file identity, not path
         // strings.
         std::filesystem::create_hard_link(d.File("pass.txt"), d.File("pass.tlm"));
         return std::vector<std::string>{"DIR/pass.txt"};
       },
       "cannot write DIR/pass.tlm: it is the log itself"},
      {"csv through a link to the log",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         // A symbolic link to the log must be recognised as the log as well.
         std::filesystem::create_symlink(d.File("pass.txt"), d.File("link.csv"));
         return std::vector<std::string>{"--no-report", "--csv", "DIR/link.csv", "DIR/pass.txt"};
       },
       "cannot write DIR/link.csv: it is the log itself"},
      {"pass table is the log",
       [&frame](TempDir& d) {
         WriteFile(d.File("pass.txt"), frame);
         // --passes is another output; it is held to the same refusal rule.
         return std::vector<std::string>{"--passes", "DIR/pass.txt", "DIR/pass.txt"};
       },
       "cannot write DIR/pass.txt: it is the log itself"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps files made by one case from affecting the next.
    TempDir d;
    std::vector<std::string> args = c.args(d);
    const auto expand = [&d](std::string s) {
      // Only the first "DIR" is replaced; each argument and each message contains it at most once.
      if (const auto at = s.find("DIR"); at != std::string::npos)
        s.replace(at, 3, d.Path().string());
      return s;
    };
    std::map<std::string, std::string> before;
    for (std::string& a : args) {
      a = expand(a);
      // Regular files named among the arguments are saved before the run. Missing paths, folders,
      // FIFOs and devices are skipped, both because they have no content to compare and because
      // reading a FIFO would block.
      if (std::filesystem::is_regular_file(a)) before[a] = ReadFile(a);
    }
    const ProgramResult r = Decode(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "kestrovan-decode: " + expand(c.message) + "\n");
    // No success summary may appear on a failed run.
    EXPECT_EQ(r.out.find("saved"), std::string::npos);
    // A failed run must not alter any existing file it was given.
    for (const auto& [path, content] : before) EXPECT_EQ(ReadFile(path), content) << path;
  }
}

TEST_F(BatchDecoderTest, LongOptionsTakeTheirFileAfterAnEqualsSign) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  // The "=" form works for both options in the same run.
  const ProgramResult r =
      Decode({"--report=" + dir.File("r.tlm"), "--csv=" + dir.File("c.csv"), log});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1 frames saved to " + dir.File("r.tlm") + "\n");
  EXPECT_EQ(ReadFile(dir.File("r.tlm")),
            ReportHeader() + FrameBlock(DecodeFrame(kExampleFrame), DefaultChannels(), '.'));
  EXPECT_EQ(ReadFile(dir.File("c.csv")),
            CsvHeader(DefaultChannels()) + CsvRow(1, DecodeFrame(kExampleFrame)));
}

TEST_F(BatchDecoderTest, ReadsTheLogFromStandardInput) {
  // The "# pass" comment line is skipped, so exactly one frame is decoded.
  WriteFile(dir.File("pass.txt"), std::string("# pass\r\n") + kExampleFrame + "\r\n");
  // The log "-" is read from standard input, fed from pass.txt; with "--report -" the summary
  // moves to standard error, as it does for a named log.
  const ProgramResult toStdout = DecodeWithInput({"--report", "-", "-"}, dir.File("pass.txt"));
  EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out,
            ReportHeader() + FrameBlock(DecodeFrame(kExampleFrame), DefaultChannels(), '.'));
  EXPECT_EQ(toStdout.err, "1 frames saved to standard output\n");

  const ProgramResult csvOnly =
      DecodeWithInput({"--no-report", "--csv", "-", "-"}, dir.File("pass.txt"));
  EXPECT_EQ(csvOnly.exitCode, 0) << csvOnly.err;
  EXPECT_EQ(csvOnly.out, CsvHeader(DefaultChannels()) + CsvRow(1, DecodeFrame(kExampleFrame)));
}

TEST_F(BatchDecoderTest, TwoOutputsIntoOneFileAreRefusedBeforeAnythingIsWritten) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  WriteFile(dir.File("kept.txt"), "kept");
  std::filesystem::create_symlink(dir.File("kept.txt"), dir.File("link.csv"));
  struct Case {
    std::vector<std::string> args;
    std::string file;  // named in the message
  };
  const Case cases[] = {
      {{"--report", dir.File("out.txt"), "--csv", dir.File("out.txt"), log}, dir.File("out.txt")},
      {{"--report", dir.File("kept.txt"), "--csv", dir.File("link.csv"), log},
       dir.File("link.csv")},
      {{"--csv", dir.File("./pass.tlm"), log}, dir.File("./pass.tlm")},  // the default report
  };
  for (const Case& c : cases) {
    // Labels a failing expectation with the case's arguments.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ProgramResult r = Decode(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kestrovan-decode: the report and the CSV cannot both be written to " +
                         c.file + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pass.tlm")));
    EXPECT_EQ(ReadFile(dir.File("kept.txt")), "kept");
  }
}

TEST_F(BatchDecoderTest, ADerivedReportPathReplacesOnlyAReport) {
  // The derived name is cut at the first dot: "notes.2024.txt" becomes "notes.tlm", which collides
  // with the user's notes file.
  const std::string log = dir.File("notes.2024.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  const std::string notes = dir.File("notes.tlm");
  WriteFile(notes, "my notes\n");
  const std::string refusal =
      "kestrovan-decode: " + notes + " exists and is not a TLM report; not replaced\n";

  const ProgramResult reportOnly = Decode({log});
  EXPECT_EQ(reportOnly.exitCode, 1);
  EXPECT_EQ(reportOnly.err, refusal);
  // With the report refused, no summary is printed.
  EXPECT_EQ(reportOnly.out, "");
  EXPECT_EQ(ReadFile(notes), "my notes\n");

  // The CSV is still written; the run fails all the same.
  const ProgramResult withCsv = Decode({"--csv", dir.File("notes.csv"), log});
  EXPECT_EQ(withCsv.exitCode, 1);
  EXPECT_EQ(withCsv.err, refusal);
  EXPECT_EQ(ReadFile(dir.File("notes.csv")),
            CsvHeader(DefaultChannels()) + CsvRow(1, DecodeFrame(kExampleFrame)));
  EXPECT_EQ(ReadFile(notes), "my notes\n");

  // Named by the user, the file is overwritten.
  const ProgramResult named = Decode({"--report", notes, log});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(ReadFile(notes),
            ReportHeader() + FrameBlock(DecodeFrame(kExampleFrame), DefaultChannels(), '.'));

  // Now a report, it is replaced by the next run.
  WriteFile(log, std::string(kExampleFrame) + "\n" + kExampleFrame + "\n");
  const ProgramResult again = Decode({log});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "2 frames saved to " + notes + "\n");

  // A FIFO there is refused at once, not waited on.
  std::filesystem::remove(notes);
  // Asserted because the rest of the test needs a FIFO at the derived path.
  ASSERT_EQ(mkfifo(notes.c_str(), 0600), 0);
  const ProgramResult fifo = Decode({log});
  EXPECT_EQ(fifo.exitCode, 1);
  EXPECT_EQ(fifo.err, "kestrovan-decode: " + notes + ": not a regular file; not replaced\n");
}

TEST_F(BatchDecoderTest, ALogWithoutFrameLinesIsNotAnErrorButIsSaid) {
  // A file holding only a comment line.
  WriteFile(dir.File("notes.txt"), "# nothing received today\r\n");
  const ProgramResult r = Decode({dir.File("notes.txt")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "kestrovan-decode: " + dir.File("notes.txt") + " holds no frame lines\n");
  EXPECT_EQ(r.out, "0 frames saved to " + dir.File("notes.tlm") + "\n");
  // The report is still written, containing only its header.
  EXPECT_EQ(ReadFile(dir.File("notes.tlm")), ReportHeader());
}

TEST_F(BatchDecoderTest, RawAddsEachChannelsRawIntegerToTheCsv) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\r\n");
  const ProgramResult r = Decode({"--no-report", "--raw", "--csv", "-", log});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const FrameRecord frame = DecodeFrame(kExampleFrame);
  EXPECT_EQ(r.out, CsvHeader(DefaultChannels(), CsvColumns::ValuesAndRaw) +
                       CsvRow(1, frame, CsvColumns::ValuesAndRaw));
}

TEST(BatchDecoderUsage, BadUsageShowsTheUsageAndExitsWithTwo) {
  // Each case must exit 2 and print the usage to standard error. The cases cover: no log, an
  // option missing its file, an unknown option, two logs, conflicting report options, two outputs
  // on standard output, empty file names in both forms, a near-miss option name, and standard
  // input with no report destination given.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--report"},
      {"--bogus", "a.txt"},
      {"a.txt", "b.txt"},
      {"--report", "x.tlm", "--no-report", "a.txt"},
      {"--report", "-", "--csv", "-", "a.txt"},
      {"--report", "", "a.txt"},
      {"--csv", "", "a.txt"},
      {"--report=", "a.txt"},
      {"--csv=", "a.txt"},
      {"--reports=x.tlm", "a.txt"},
      {"-"},  // standard input has no name to put the report beside
      {"--csv", "x.csv", "-"},
      {"--raw", "a.txt"}};  // raw columns without a CSV to put them in
  for (const auto& args : cases) {
    const ProgramResult r = Decode(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("Usage: kestrovan-decode"), std::string::npos);
  }
  const ProgramResult help = Decode({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // rfind with position 0 tests that the help text begins with the usage line; help goes to
  // standard output and exits 0.
  EXPECT_EQ(help.out.rfind("Usage: kestrovan-decode", 0), 0u);
  EXPECT_EQ(Decode({"--version"}).out, "kestrovan-decode 0.13 BETA\n");
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

// Where an output lands when its name is a link, a FIFO or a device, and
// what the run leaves beside it.
TEST_F(BatchDecoderTest, OutputsGoThroughLinksKeepPermissionsAndLeaveNoFileOfTheirOwn) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  const std::string block = FrameBlock(DecodeFrame(kExampleFrame), DefaultChannels(), '.');
  std::filesystem::create_directory(dir.File("reports"));
  WriteFile(dir.File("reports/real.tlm"), ReportHeader() + "old\r\n");
  chmod(dir.File("reports/real.tlm").c_str(), 0604);
  // Relative link targets resolve against the link's own folder, which is the test folder.
  std::filesystem::create_symlink("reports/real.tlm", dir.File("link.tlm"));
  // A dangling link: the CSV is expected to be created at its target, reports/new.csv.
  std::filesystem::create_symlink("reports/new.csv", dir.File("dangling.csv"));
  const ProgramResult r =
      Decode({"--report", dir.File("link.tlm"), "--csv", dir.File("dangling.csv"), log});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The links must survive; the outputs go through them instead of replacing them.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.tlm")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.csv")));
  EXPECT_EQ(ReadFile(dir.File("reports/real.tlm")), ReportHeader() + block);
  EXPECT_EQ(std::filesystem::status(dir.File("reports/real.tlm")).permissions(),
            std::filesystem::perms(0604));
  EXPECT_EQ(ReadFile(dir.File("reports/new.csv")),
            CsvHeader(DefaultChannels()) + CsvRow(1, DecodeFrame(kExampleFrame)));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("reports")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Exactly two names in the folder: the run leaves no extra file beside its targets.
  EXPECT_EQ(names, (std::vector<std::string>{"new.csv", "real.tlm"}));

  // Both outputs to /dev/null: a device is not one file.
  const ProgramResult nowhere = Decode({"--report", "/dev/null", "--csv", "/dev/null", log});
  EXPECT_EQ(nowhere.exitCode, 0) << nowhere.err;

  // A FIFO is written directly, for the reader at its other end.
  ASSERT_EQ(mkfifo(dir.File("fifo.tlm").c_str(), 0600), 0);
  std::string fromFifo;
  // Opening a FIFO for reading blocks until a writer opens it, and Decode runs in this thread, so
  // the reader must be on its own thread or the decoder's write would have no reader.
  std::thread reader([&] { fromFifo = ReadFile(dir.File("fifo.tlm")); });
  const ProgramResult toFifo = Decode({"--report", dir.File("fifo.tlm"), log});
  // Should the decoder never have opened it, the reader is let go.
  const int release = open(dir.File("fifo.tlm").c_str(), O_WRONLY | O_NONBLOCK);
  // The non-blocking open for writing fails with ENXIO when no reader holds the FIFO open, as
  // happens once the reader has finished; then there is nothing to close.
  if (release >= 0) close(release);
  reader.join();
  EXPECT_EQ(toFifo.exitCode, 0) << toFifo.err;
  EXPECT_EQ(fromFifo, ReportHeader() + block);
}

TEST_F(BatchDecoderTest, AnOutputThatIsTheLogIsRefusedAlsoThroughADanglingLinkOrStandardInput) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  // The report through a dangling link whose target is the CSV.
  std::filesystem::create_symlink(dir.File("out.csv"), dir.File("link.tlm"));
  const ProgramResult viaLink =
      Decode({"--report", dir.File("link.tlm"), "--csv", dir.File("out.csv"), log});
  EXPECT_EQ(viaLink.exitCode, 2);
  // The refusal comes before any output file is created.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));

  // The report is the file standard input reads.
  const ProgramResult overInput = DecodeWithInput({"--report", log, "-"}, log);
  EXPECT_EQ(overInput.exitCode, 2);
  EXPECT_EQ(overInput.err, "kestrovan-decode: cannot write " + log +
                               ": it is the log itself, read from standard input\n");
  EXPECT_EQ(ReadFile(log), std::string(kExampleFrame) + "\n");
}

TEST_F(BatchDecoderTest, APipeNamedByTheShellIsReadAsStandardInput) {
  const std::string frame = std::string(kExampleFrame) + "\r\n";
  int ends[2];
  // O_CLOEXEC keeps both ends out of the child by default; only the read end is handed over,
  // through extraFd.
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // kestrovan-decode --no-report --csv - <(cat pass.txt)
  testing::Launch launch;
  // The child is told to read /dev/fd/N, which is how a shell's process substitution names a pipe.
  launch.args = {"--no-report", "--csv", "-", "/dev/fd/" + std::to_string(ends[0])};
  launch.extraFd = ends[0];
  testing::BackgroundProgram decoder(KESTROVAN_DECODE_PROGRAM, dir, launch);
  // The parent's copy of the read end is no longer needed once the child has its own.
  close(ends[0]);
  ASSERT_EQ(write(ends[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  // Closing the only write end gives the decoder end-of-file; left open, the decoder would wait
  // for more input.
  close(ends[1]);
  // EndsWithin gives the exit code and bounds the wait to ten seconds.
  EXPECT_EQ(decoder.EndsWithin(std::chrono::seconds(10)), 0) << decoder.Err();
  EXPECT_EQ(decoder.Out(), CsvHeader(DefaultChannels()) + CsvRow(1, DecodeFrame(kExampleFrame)));
}

TEST_F(BatchDecoderTest, AClosingLineThatCannotBeWrittenFailsTheRun) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  testing::Launch launch;
  launch.args = {"--report", dir.File("pass.tlm"), log};
  // The child's standard output is /dev/full, so the closing summary line cannot be written and
  // the run must fail even though the report file was written.
  launch.stdoutFd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  testing::BackgroundProgram decoder(KESTROVAN_DECODE_PROGRAM, dir, launch);
  // The parent's copy is closed once the child holds its own.
  close(launch.stdoutFd);
  EXPECT_EQ(decoder.EndsWithin(std::chrono::seconds(10)), 1);
  EXPECT_EQ(decoder.Err(),
            "kestrovan-decode: cannot write standard output: No space left on device\n");
}

TEST_F(BatchDecoderTest, AnOverlongLineAppendedWhileFollowingIsWarnedOfAsInARun) {
  const std::string log = dir.File("pass.txt");
  WriteFile(log, std::string(kExampleFrame) + "\n");
  testing::Launch launch;
  // --follow keeps reading lines appended to the log until the program is stopped.
  launch.args = {"--follow", "--no-report", "--csv", dir.File("live.csv"), log};
  testing::BackgroundProgram decoder(KESTROVAN_DECODE_PROGRAM, dir, launch);
  // Gives the decoder time to start and reach the end of the log before the append.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    // Append mode adds to the end the decoder is following; the enclosing block closes and flushes
    // the stream before the wait.
    std::ofstream out(log, std::ios::binary | std::ios::app);
    // 70000 characters are added after the frame, taking the line past 65536.
    out << kExampleFrame << std::string(70000, 'F') << "\n";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // SIGINT ends following with exit 0, after which the overlong-line warning, counted as in a
  // normal run, must be on standard error.
  EXPECT_EQ(decoder.Stop(SIGINT), 0);
  EXPECT_NE(decoder.Err().find("1 frame lines were longer than 65536 characters"),
            std::string::npos)
      << decoder.Err();
}

}  // namespace
}  // namespace kestrovan
