/*
 * Tests the TLM report, covering the text block for each decoded frame, the header, number
 * formatting, and the report path taken from the log path. It also tests ReportWriter, a
 * DecodeObserver given frames by DecodeLogFile that writes the header and one block per frame to
 * the report beside the log and exposes a status text. The ReportWriterTest fixture decodes a log
 * with a FrameRecorder, the writer and a StatusRecorder attached, then notes whether the writer
 * failed. Further cases cover refusing foreign files and the log itself, write failures that let
 * decoding go on, how many blocks are written at once, and rewriting the whole report after it was
 * switched off.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "report/number_format.h"
#include "report/report_writer.h"
#include "report/tlm_report.h"
#include "support/frame_recorder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::FrameRecorder;
using testing::kExampleFrame;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Inserts '\r' before each '\n', so expected text can be written with plain line feeds while the
// report uses CRLF. Input that already holds "\r\n" would become "\r\r\n", so only '\n' should be
// passed.
std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The expected block for kExampleFrame has these parts in order: the frame text, its bus time (60
// s shown as 00d 00:01:00), the six rotating channels of its slot, the fixed channels, a rule of
// 64 dashes, and an empty line.
const std::string kExampleBlock =
    Crlf(std::string(kExampleFrame) + "\n" +
         "BusTime           : 60 sec   [00d 00:01:00]\n"
         "\n"
         "Solar Panel 2     : -0.61 mA\n"
         "Solar Panel 2     : -15.3723 C\n"
         "Startup Counter   : 3 \n"
         "Radiation Value   : 0.13 \xB5Rad\n"
         "COMM Voltage      : 0.01 V\n"
         "Payload Curr      : 13.55 mA\n"
         "\n"
         "Payload Dat Page  : 0 \n"
         "Median Crd Temp   : -15.7473 C\n"
         "Well Number       : 5 \n"
         "TAOS Red LED      : 1 \n"
         "TAOS Green LED    : 256 \n"
         "TAOS Blue LED     : 255 \n"
         "----------------------------------------------------------------\n"
         "\n");

TEST(FrameBlock, WorkedExampleByteForByte) {
  EXPECT_EQ(FrameBlock(DecodeFrame(kExampleFrame), DefaultChannels(), '.'), kExampleBlock);
}

// Captions and units are copied in pieces of fixed size; a table whose
// captions or units are longer than those pieces writes them whole too, and
// one writer writes block after block the same.
TEST(FrameBlock, LongCaptionsAndUnitsAreWrittenWhole) {
  // Every caption gets 40 extra dots and every unit gets a long suffix.
  ChannelTable longer = DefaultChannels();
  for (ChannelInfo& channel : longer) {
    channel.Name += std::string(40, '.');
    channel.Unit += " per unit of a long name";
  }
  const FrameRecord frame = DecodeFrame(kExampleFrame);
  std::string expected;
  // Builds the expected block by rewriting each CRLF line of kExampleBlock.
  for (std::size_t start = 0; start < kExampleBlock.size();) {
    const std::size_t end = kExampleBlock.find("\r\n", start) + 2;
    std::string line = kExampleBlock.substr(start, end - start);
    // A channel line has a 17-character caption followed by " : " at 17. The BusTime line has the
    // same shape but its caption is not from the table, so it is skipped.
    if (line.size() > 20 && line.compare(17, 3, " : ") == 0 && line.rfind("BusTime", 0) != 0) {
      // The value runs from 20 to the next space. For "Solar Panel 2     : -0.61 mA\r\n" the space
      // is at 25, so unitAt is 26 and the unit "mA" lies between 26 and the CRLF. The caption is
      // not padded again: the 40 dots come right before " : ".
      const std::size_t unitAt = line.find(' ', 20) + 1;
      line = line.substr(0, 17) + std::string(40, '.') + line.substr(17, unitAt - 17) +
             line.substr(unitAt, line.size() - 2 - unitAt) + " per unit of a long name\r\n";
    }
    expected += line;
    start = end;
  }
  // One writer appends twice, so anything left from the first block would show up in the second.
  const FrameBlockWriter writer(longer, '.');
  std::string twice;
  writer.Append(twice, frame);
  writer.Append(twice, frame);
  EXPECT_EQ(twice, expected + expected);
  // The TextBuffer overload must give the same bytes as the string one.
  TextBuffer buffer;
  writer.Append(buffer, frame);
  EXPECT_EQ(buffer.View(), expected);
}

TEST(FrameBlock, ListsTheSixChannelsOfTheFramesSlot) {
  // Two frames in different slots. The first has no digits, so each of its values is just its
  // calibration's offset, such as -1.81 mA. The second selects the slot whose captions include
  // Solar Panel 4.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"kestrovan.org ",
       {"Solar Panel 1     : -1.81 mA", "Solar Panel 1     : -15.7494 C", "Bus Pow Port Stat : 0 ",
        "Payload 1 Temp    : -15.5772 mC", "Battery Voltage   : -0.02 V",
        "Payload Heater I  : 8.61 mA"}},
      {"kestrovan.org 000000000000000000000000000000000000FF",
       {"Solar Panel 4     : -1.74 mA", "Solar Panel 4     : -15.8405 C", "Experiment Phase  : 0 ",
        "MHX Voltage    *  : 1242.064 V", "Bus Voltage       : 0 V", "RegFile Wrap Cnt  : 0 "}},
  };
  for (const auto& [frame, lines] : cases) {
    const std::string block = FrameBlock(DecodeFrame(frame), DefaultChannels(), '.');
    std::string expected;
    for (const std::string& line : lines) expected += line + "\r\n";
    // The six lines must come between two empty lines and just before Payload Dat Page, so they
    // are the slot's whole group and nothing else.
    EXPECT_NE(block.find("\r\n\r\n" + expected + "\r\nPayload Dat Page"), std::string::npos)
        << block;
  }
}

TEST(ReportHeader, TitleRuleAndEmptyLine) {
  const std::string header = ReportHeader();
  const auto firstEnd = header.find("\r\n");
  // The title line is 64 characters. After its CRLF, from 66 on, come a 64-character '=' rule and
  // an empty line.
  ASSERT_EQ(firstEnd, 64u);
  EXPECT_EQ(header.substr(0, 39), "Kestrovan-1 Telemetry Decoder          ");
  EXPECT_EQ(header.substr(66), std::string(64, '=') + "\r\n\r\n");
}

// 123456789012345.6 rounds to 15 digits. 1234567890123456.0 needs a 16th digit, so it takes the
// exponent form. 1E-05 already uses the exponent form while 0.0001 stays plain, and the separator
// replaces the point.
TEST(FormatGeneral, FifteenSignificantDigitsWithoutTrailingZeros) {
  const std::tuple<double, char, const char*> cases[] = {
      {7, '.', "7"},
      {-1.81, '.', "-1.81"},
      {0.13 + 1e-17, '.', "0.13"},
      {0.9435 * 1 - 1.81, '.', "-0.8665"},
      {-6.656 + 1242.064, '.', "1235.408"},
      {3.84000000000015, '.', "3.84000000000015"},
      {123456789012345.6, '.', "123456789012346"},
      {1234567890123456.0, '.', "1.23456789012346E+15"},
      {1e-5, '.', "1E-05"},
      {0.0001, '.', "0.0001"},
      {1.5e20, '.', "1.5E+20"},
      {0, '.', "0"},
      {-15.3723, ',', "-15,3723"},
      {1.5e-7, ',', "1,5E-07"},
  };
  for (const auto& [value, separator, text] : cases) {
    EXPECT_EQ(FormatGeneral(value, separator), text);
  }
}

TEST(ReportPathFor, KeepsTheReportNextToItsLog) {
  // The extension is everything after the first dot of the file name ("pass.2009.txt" gives
  // "pass.tlm"). Dots in folder names are kept, and a .tlm log maps to its own name.
  const std::pair<const char*, const char*> cases[] = {
      {"/data/pass.txt", "/data/pass.tlm"},
      {"/data/pass.2009.txt", "/data/pass.tlm"},
      {"/data/my.logs/pass.txt", "/data/my.logs/pass.tlm"},
      {"/data/my.logs/pass", "/data/my.logs/pass.tlm"},
      {"pass.txt", "pass.tlm"},
      {"pass", "pass.tlm"},
      {"/data/pass.tlm", "/data/pass.tlm"},
      {"./logs/pass.txt", "./logs/pass.tlm"},
  };
  for (const auto& [log, report] : cases) {
    EXPECT_EQ(ReportPathFor(BytePath(log)).Bytes(), report) << log;
  }
}

// The window writes each of the frames it holds to the report at once.
constexpr std::uint64_t kWindowFrames = 999;

class ReportWriterTest : public ::testing::Test {
 protected:
  // Runs the decoder on `logContent` written to `logName`, with a writer attached.
  DecodeResult Run(const std::string& logName, const std::string& logContent) {
    log = dir.File(logName);
    WriteFile(log, logContent);
    // Built after `writer` and listed after it in the observers, so each status it reads already
    // counts the frame just decoded, as the expected "1 frames saved" shows.
    StatusRecorder recorder(writer, statuses);
    const DecodeResult result = DecodeLogFile(BytePath(log), {&frames, &writer, &recorder});
    // Captured straight after the run, before a test changes the writer.
    failed = writer.Failed();
    return result;
  }

  // Picks up the writer's status text after each frame, as the window does.
  struct StatusRecorder : DecodeObserver {
    StatusRecorder(const ReportWriter& w, std::vector<std::string>& s) : writer(w), statuses(s) {}
    void Started(const BytePath&) override {}
    void FrameDecoded(std::uint64_t, const FrameRecord&) override {
      // Nothing is pushed while the writer has no status, which is how a disabled writer leaves
      // `statuses` empty.
      if (writer.Status()) statuses.push_back(*writer.Status());
    }
    void Finished() override {}
    const ReportWriter& writer;
    std::vector<std::string>& statuses;
  };

  TempDir dir;
  FrameRecorder frames;
  // Kept across Run calls within one test, so the enabled flag and the last report path carry over
  // from one run to the next.
  ReportWriter writer{DefaultChannels(), kWindowFrames, '.'};
  std::vector<std::string> statuses;
  std::string log;
  bool failed = false;
};

TEST_F(ReportWriterTest, WritesHeaderAndOneBlockPerFrame) {
  // A comment line, a frame after a time stamp, and a last frame with no line end: both frames
  // give blocks.
  Run("pass.txt", std::string("# pass\r\n10:00:00 ") + kExampleFrame + "\r\n" + kExampleFrame);
  EXPECT_EQ(ReadFile(dir.File("pass.tlm")), ReportHeader() + kExampleBlock + kExampleBlock);
  EXPECT_EQ(writer.TlmPath().Bytes(), dir.File("pass.tlm"));
  EXPECT_EQ(statuses, (std::vector<std::string>{"1 frames saved to " + dir.File("pass.tlm"),
                                                "2 frames saved to " + dir.File("pass.tlm")}));
}

TEST_F(ReportWriterTest, ReplacesAnEarlierReportAndWritesTheHeaderForNoFrames) {
  // An earlier report ending in a cut block is replaced in full. With no frames only the header
  // stays, no status appears during the run, and Status() afterwards still reports 0 frames.
  WriteFile(dir.File("pass.tlm"), ReportHeader() + kExampleBlock + "a block cut sh");
  Run("pass.txt", "no frames here\r\n");
  EXPECT_EQ(ReadFile(dir.File("pass.tlm")), ReportHeader());
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(writer.Status(), "0 frames saved to " + dir.File("pass.tlm"));
}

// The report's name comes from the log's ("notes.2024.txt" gives
// "notes.tlm"): a file there that is not a report is the user's, and stays.
TEST_F(ReportWriterTest, LeavesAFileThatIsNotAReportAndSaysSo) {
  // "Kestrovan!" starts like the title but then differs from it, so matching only part of the
  // title is still refused.
  for (const std::string& foreign : {std::string("my notes\n"), std::string("Kestrovan")}) {
    WriteFile(dir.File("notes.tlm"), foreign + "!");
    statuses.clear();
    const DecodeResult result = Run("notes.2024.txt", std::string(kExampleFrame) + "\r\n");
    // Decoding itself succeeds; only the writer fails.
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(frames.FrameCount(), 1);
    EXPECT_EQ(ReadFile(dir.File("notes.tlm")), foreign + "!");
    EXPECT_TRUE(failed);
    EXPECT_EQ(statuses, std::vector<std::string>{dir.File("notes.tlm") +
                                                 " exists and is not a TLM report; not replaced"});
  }
}

TEST_F(ReportWriterTest, FlagOffTouchesNoFileAndGivesNoStatus) {
  // A first, enabled run writes earlier.tlm, so TlmPath has a value before the writer is turned
  // off.
  Run("earlier.txt", kExampleFrame);
  statuses.clear();
  writer.SetEnabled(false);
  WriteFile(dir.File("pass.tlm"), "old report");
  Run("pass.txt", kExampleFrame);
  EXPECT_EQ(ReadFile(dir.File("pass.tlm")), "old report");
  EXPECT_EQ(writer.TlmPath().Bytes(), dir.File("earlier.tlm"));  // of the last report written
  EXPECT_TRUE(statuses.empty());
  EXPECT_FALSE(writer.Status().has_value());
}

TEST_F(ReportWriterTest, NeverWritesOverTheLogItself) {
  const std::string content = std::string(kExampleFrame) + "\r\n";
  // The log is named pass.tlm, so the report path taken from it is the log's own path.
  const DecodeResult result = Run("pass.tlm", content);
  EXPECT_EQ(frames.FrameCount(), 1);
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(ReadFile(log), content);
  EXPECT_TRUE(failed);
  EXPECT_EQ(statuses,
            std::vector<std::string>{"Report not written: " + log + ": it is the log itself"});
}

TEST(ReportWriter, NeverWritesOverTheLogThroughALink) {
  const std::string content = std::string(kExampleFrame) + "\r\n";
  // Both links put another name of the log at the report's path, so comparing names alone would
  // not catch it.
  for (const bool hard : {true, false}) {
    TempDir dir;
    const std::string log = dir.File("pass.txt");
    WriteFile(log, content);
    // The report's name is taken already, by another name of the log.
    if (hard) {
      std::filesystem::create_hard_link(log, dir.File("pass.tlm"));
    } else {
      std::filesystem::create_symlink(log, dir.File("pass.tlm"));
    }
    FrameRecorder frames;
    ReportWriter writer(DefaultChannels(), kWindowFrames, '.');
    DecodeLogFile(BytePath(log), {&frames, &writer});
    EXPECT_EQ(frames.FrameCount(), 1);
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(ReadFile(log), content) << (hard ? "hard link" : "symbolic link");
  }
}

TEST_F(ReportWriterTest, UnwritableReportNamesFileAndReasonAndTheRunGoesOn) {
  // Puts a link to /dev/full in the report's place once frame 1 is written:
  // the disk fills up while the run goes.
  struct FillTheDisk : DecodeObserver {
    // After the first frame is written, the report's name is replaced by a link to /dev/full.
    // Every later write to that name then fails with ENOSPC.
    std::string report;
    void Started(const BytePath&) override {}
    void FrameDecoded(std::uint64_t n, const FrameRecord&) override {
      if (n != 1) return;
      std::filesystem::remove(report);
      std::filesystem::create_symlink("/dev/full", report);
    }
    void Finished() override {}
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;  // makes pass.tlm unwritable
    bool duringTheRun;
    std::string status;  // after "PATH"
  };
  // The first three entries are refused by the foreign-file check before anything is written, so
  // the status is just that refusal. The full disk fails a later write instead, so its status
  // gains the "Report not written: " prefix.
  const Case cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false,
       ": not a regular file; not replaced"},
      {"a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/full", p); },
       false, ": not a regular file; not replaced"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false,
       ": not a regular file; not replaced"},
      {"a full disk", [](const std::string&) {}, true, ": No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string report = d.File("pass.tlm");
    c.prepare(report);
    WriteFile(d.File("pass.txt"), std::string(kExampleFrame) + "\n" + kExampleFrame + "\n");
    FrameRecorder s;
    ReportWriter fresh(DefaultChannels(), kWindowFrames, '.');
    FillTheDisk fill;
    fill.report = report;
    // FillTheDisk is attached only in the full-disk case, after the writer, so it acts once the
    // writer has handled frame 1.
    const DecodeResult result =
        c.duringTheRun ? DecodeLogFile(BytePath(d.File("pass.txt")), {&s, &fresh, &fill})
                       : DecodeLogFile(BytePath(d.File("pass.txt")), {&s, &fresh});
    EXPECT_EQ(s.FrameCount(), 2);
    EXPECT_TRUE(result.Ok());
    EXPECT_TRUE(fresh.Failed());
    ASSERT_TRUE(fresh.Status().has_value());
    const std::string prefix = c.duringTheRun ? "Report not written: " : "";
    EXPECT_EQ(*fresh.Status(), prefix + report + c.status);
    // After any failure the writer asks to be written whole again.
    EXPECT_TRUE(fresh.NeedsWritingWhole());
  }
}

// Beyond the 999 frames the window holds, the report goes on: it holds every
// frame of the log, a megabyte at a time, the same bytes as frame by frame.
TEST_F(ReportWriterTest, HoldsEveryFrameOfALongLog) {
  std::string lines, blocks;
  // 3000 frames is more than the 999 the writer is told to write at once, so blocks past that
  // count must still reach the file, through its buffered writes.
  for (int i = 0; i < 3000; ++i) {
    lines += std::string(kExampleFrame) + "\r\n";
    blocks += kExampleBlock;
  }
  const DecodeResult result = Run("long.txt", lines);
  EXPECT_EQ(result.Counts.FrameLines, 3000u);
  EXPECT_EQ(frames.FrameCount(), 3000);
  EXPECT_EQ(ReadFile(dir.File("long.tlm")), ReportHeader() + blocks);
  EXPECT_EQ(writer.Status(), "3000 frames saved to " + dir.File("long.tlm"));
}

// The frames the writer is told to write at once each reach the file as they
// are decoded (the window's report keeps pace with the frames it shows); the
// blocks after them wait for a megabyte or the run's end.
TEST(ReportWriter, WritesTheFramesItIsToldAtOnceAndHoldsTheRest) {
  struct ReportSizes : DecodeObserver {
    std::string report;
    std::vector<std::size_t> blocks;  // whole blocks in the file after each frame
    void Started(const BytePath&) override {}
    void FrameDecoded(std::uint64_t, const FrameRecord&) override {
      // File size less the header, divided by the block size (integer division), gives the whole
      // blocks written so far.
      blocks.push_back((ReadFile(report).size() - ReportHeader().size()) / kExampleBlock.size());
    }
    void Finished() override {}
  };
  struct Case {
    std::uint64_t atOnce;
    std::vector<std::size_t> blocks;
  };
  // With 0, no block reaches the file until the run ends. With 2, the first two blocks are written
  // as they are decoded and the rest are held. With 4 or 999, every block is written at once.
  const Case cases[] = {
      {0, {0, 0, 0, 0}}, {2, {1, 2, 2, 2}}, {4, {1, 2, 3, 4}}, {kWindowFrames, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atOnce);
    TempDir dir;
    std::string lines;
    for (int i = 0; i < 4; ++i) lines += std::string(kExampleFrame) + "\r\n";
    WriteFile(dir.File("pass.txt"), lines);
    ReportWriter writer(DefaultChannels(), c.atOnce, '.');
    ReportSizes sizes;
    sizes.report = dir.File("pass.tlm");
    // sizes follows the writer in the list, so it reads the file after the writer has handled each
    // frame.
    DecodeLogFile(BytePath(dir.File("pass.txt")), {&writer, &sizes});
    EXPECT_EQ(sizes.blocks, c.blocks);
    // However many blocks were written at once, the final file is the same.
    EXPECT_EQ(ReadFile(sizes.report),
              ReportHeader() + kExampleBlock + kExampleBlock + kExampleBlock + kExampleBlock);
    EXPECT_EQ(writer.Status(), "4 frames saved to " + sizes.report);
  }
}

// Turned off and on again, or unable to write for a while: the report is
// written whole, from the frames held and the log beyond them, as far as the
// frames decoded so far reach.
TEST_F(ReportWriterTest, WriteWholeTakesTheStoreAndTheLogBeyondIt) {
  std::string lines, blocks;
  for (int i = 0; i < 1500; ++i) {
    lines += std::string(kExampleFrame) + "\r\n";
    if (i < 1200) blocks += kExampleBlock;
  }
  // A run made while disabled leaves no report file and no need to write it whole.
  writer.SetEnabled(false);
  Run("long.txt", lines);
  EXPECT_FALSE(std::filesystem::exists(dir.File("long.tlm")));
  EXPECT_FALSE(writer.NeedsWritingWhole());
  writer.SetEnabled(true);
  ASSERT_TRUE(writer.NeedsWritingWhole());
  // Passes the log path, the 999 frames the recorder holds, and 1200 as the number of frames
  // decoded so far. The other 201 blocks must come from reading the log past the held frames, and
  // the frames after 1200 are left out.
  writer.WriteWhole(BytePath(log), frames.FirstFrames(kWindowFrames), 1200);
  EXPECT_FALSE(writer.Failed());
  EXPECT_FALSE(writer.NeedsWritingWhole());
  EXPECT_EQ(ReadFile(dir.File("long.tlm")), ReportHeader() + blocks);
  EXPECT_EQ(writer.Status(), "1200 frames saved to " + dir.File("long.tlm"));
}

}  // namespace
}  // namespace kestrovan
