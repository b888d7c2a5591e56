// The frames' limit levels after a document grows: frames appended after
// the others are judged on from the runs under way at the last frame judged,
// and come out as a judge of every frame from the first; frames put among
// the others judge every frame again.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/utc_time.h"
#include "limits/frame_levels.h"
#include "limits/limits_file.h"
#include "support/archive_import.h"
#include "support/frame_encoder.h"
#include "ui/document/archive_document.h"
#include "ui/document/shown_document.h"

namespace kestrovan::ui::testing {
namespace {

using kestrovan::Level;

constexpr kestrovan::UtcSeconds kTen = 20788 * kestrovan::kSecondsPerDay + 10 * 3600;

// The TAOS red LED count (carried in every frame, its raw value) that each
// letter stands for: '.' within, 'y' beyond yellow, 'r' beyond red.
std::uint16_t RedLedOf(char letter) {
  switch (letter) {
    case 'y':
      return 150;
    case 'r':
      return 250;
    default:
      return 50;
  }
}

std::shared_ptr<const kestrovan::LimitSet> RedLedLimits(int persistence) {
  const std::string text = "[taos_red_led]\nyellow = [nan, 100]\nred = [nan, 200]\npersistence = " +
                           std::to_string(persistence) + "\n";
  const kestrovan::LimitsRead read = kestrovan::ParseLimits(text, kestrovan::BytePath("led.toml"));
  EXPECT_TRUE(read.Limits) << read.Error;
  return std::make_shared<const kestrovan::LimitSet>(read.Limits.value_or(kestrovan::LimitSet{}));
}

// One frame line a letter; frame j has BusTime `firstBusTime` + j and was
// received at `firstReceived` + j `secondsApart`.
std::string LogOf(const std::string& letters, std::uint32_t firstBusTime,
                  kestrovan::UtcSeconds firstReceived, int secondsApart = 1) {
  std::string log;
  for (std::size_t j = 0; j < letters.size(); ++j) {
    kestrovan::testing::RawFrame raw;
    raw.busTime = firstBusTime + static_cast<std::uint32_t>(j);
    raw.wellNumber = static_cast<std::uint8_t>(j);
    raw.red = RedLedOf(letters[j]);
    log +=
        kestrovan::FormatUtc(firstReceived + static_cast<kestrovan::UtcSeconds>(j) * secondsApart) +
        " " + kestrovan::testing::EncodeFrame(raw) + "\n";
  }
  return log;
}

// Each frame's worst level as a letter.
std::string WorstLetters(const kestrovan::FrameLevels& levels) {
  std::string letters;
  for (const Level level : levels.Worst) {
    letters += level == Level::Red ? 'r' : level == Level::Yellow ? 'y' : '.';
  }
  return letters;
}

::testing::AssertionResult SameLevels(const kestrovan::FrameLevels& got,
                                      const kestrovan::FrameLevels& judgedAfresh) {
  if (got.Worst != judgedAfresh.Worst) {
    return ::testing::AssertionFailure()
           << "worst " << WorstLetters(got) << " against " << WorstLetters(judgedAfresh);
  }
  if (got.Beyond != judgedAfresh.Beyond) return ::testing::AssertionFailure() << "channels beyond";
  if (got.TurnedRed != judgedAfresh.TurnedRed) {
    return ::testing::AssertionFailure() << "channels turned red";
  }
  return ::testing::AssertionSuccess();
}

// An archive that grows while the window shows it: the levels afterwards
// are those of the archive opened afresh.
TEST(AppendedLevels, AnArchivesLevelsAfterAnImportAreThoseOfTheArchiveOpenedAfresh) {
  struct Case {
    const char* what;
    int persistence;
    std::string before;  // the archive's frames, one second apart
    std::string added;   // the next import's frames
    // Where the added frames were received: after the others (-1), before
    // them (-2), or with the `after`th frame (0-based) of the archive.
    int after;
    std::string worst;  // every frame's worst level, in archive order, after the import
    bool appended;      // FramesAppended, else FramesReordered
    std::vector<std::size_t> turnedRed;  // the frames (0-based) where a red run began to count
  };
  const Case cases[] = {
      {"persistence 1", 1, "..y.r..yy", "r.y..", -1, "..y.r..yyr.y..", true, {4, 9}},
      {"persistence 3: a yellow run begun before counts at the third frame, appended",
       3,
       "...yy",
       "yy..",
       -1,
       "...yyyy..",
       true,
       {}},
      {"persistence 3: a counted red run goes on across the boundary",
       3,
       "..rrrr",
       "rr.",
       -1,
       "..rrrrrr.",
       true,
       {4}},
      {"persistence 3: a red run two frames long turns red at the first appended frame",
       3,
       "..yrr",
       "r.",
       -1,
       "...rrr.",
       true,
       {5}},
      {"persistence 3: another level at the boundary breaks the run",
       3,
       "..yy",
       "rrr..",
       -1,
       "....rrr..",
       true,
       {6}},
      {"persistence 3: frames received among the others judge every frame again",
       3,
       "..yy..",
       "yy",
       1,
       "..yyyy..",
       false,
       {}},
      {"persistence 1: frames received before the others", 1, "..r", "y", -2, "y..r", false, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string archive = dir.filePath(QStringLiteral("mission.sqlite")).toStdString();
    ASSERT_EQ(
        kestrovan::testing::ImportLogText(archive, LogOf(c.before, 1000, kTen), "a.txt", "AA1"),
        "");
    const auto limits = RedLedLimits(c.persistence);
    ArchiveDocument shown;
    ASSERT_FALSE(shown.Open(kestrovan::BytePath(archive)));
    ASSERT_EQ(shown.LevelsAgainst(limits)->Count(), c.before.size());

    // Frames received in the same second keep the order they entered in:
    // those received with the `after`th frame go right after it.
    const std::string added =
        c.after == -1
            ? LogOf(c.added, 2000, kTen + static_cast<kestrovan::UtcSeconds>(c.before.size()))
        : c.after == -2 ? LogOf(c.added, 2000, kTen - 100)
                        : LogOf(c.added, 2000, kTen + c.after, 0);
    ASSERT_EQ(kestrovan::testing::ImportLogText(archive, added, "b.txt", "BB2"), "");
    QSignalSpy appended(&shown, &ShownDocument::FramesAppended);
    QSignalSpy reordered(&shown, &ShownDocument::FramesReordered);
    shown.LookForNewFrames();
    EXPECT_EQ(appended.count(), c.appended ? 1 : 0);
    EXPECT_EQ(reordered.count(), c.appended ? 0 : 1);

    const auto levels = shown.LevelsAgainst(limits);
    ArchiveDocument fresh;
    ASSERT_FALSE(fresh.Open(kestrovan::BytePath(archive)));
    EXPECT_TRUE(SameLevels(*levels, *fresh.LevelsAgainst(limits)));
    EXPECT_EQ(WorstLetters(*levels), c.worst);
    std::vector<std::size_t> turnedRed;
    for (std::size_t n = 0; n < levels->Count(); ++n) {
      if (levels->TurnedRed[n] != 0) turnedRed.push_back(n);
    }
    EXPECT_EQ(turnedRed, c.turnedRed);
  }
}

// Frames in memory, counting the frames each judge reads: what a document
// that reads appended frames alone hands the levels.
class CountingDocument final : public ShownDocument {
 public:
  std::vector<kestrovan::FrameRecord> Frames;
  std::uint64_t FramesRead = 0;
  // The next judge reads only this many frames (as an archive that failed
  // part of the way); negative: all.
  int CutShortAfter = -1;

  void Append(const std::string& letters) {
    for (const char letter : letters) {
      kestrovan::testing::RawFrame raw;
      raw.busTime = static_cast<std::uint32_t>(Frames.size());
      raw.wellNumber = static_cast<std::uint8_t>(Frames.size());
      raw.red = RedLedOf(letter);
      kestrovan::FrameRecord& frame = Frames.emplace_back();
      kestrovan::DecodeFrame(kestrovan::testing::EncodeFrame(raw), frame);
    }
    emit FramesAppended();
  }
  // Frames put before the others.
  void Prepend(const std::string& letters) {
    std::vector<kestrovan::FrameRecord> after = std::move(Frames);
    Frames.clear();
    Append(letters);
    Frames.insert(Frames.end(), after.begin(), after.end());
    emit FramesReordered();
  }

  const kestrovan::BytePath& Path() const override { return path_; }
  int FrameCount() const override { return static_cast<int>(Frames.size()); }
  int LargestFrameNumber() const override { return FrameCount(); }
  bool FrameNumbersMayBeLong() const override { return true; }
  const kestrovan::FrameRecord& Frame(int n) override {
    return Frames.at(static_cast<std::size_t>(n - 1));
  }
  QString ReceptionText(int) override { return {}; }
  kestrovan::FrameReceipt Receipt(int) override { return {}; }
  ShownReceptions Receptions() override { return {}; }
  FrameIndex Index() override { return {}; }
  ChartInput ChartInputFor(const std::vector<int>&) override { return {}; }
  bool ExportsFrames() const override { return false; }
  QString ExportFramesDialogTitle() const override { return {}; }
  QByteArray FramesCsv(const ReadProgress&) override { return {}; }
  QByteArray ShownChannelsCsv(const std::vector<int>&, const ReadProgress&) override { return {}; }

 protected:
  void JudgeFrames(kestrovan::FrameLevelsBuilder& levels) override { Read(levels, 1); }
  bool JudgeFramesFrom(kestrovan::FrameLevelsBuilder& levels, int first) override {
    Read(levels, first);
    return true;
  }

 private:
  void Read(kestrovan::FrameLevelsBuilder& levels, int first) {
    for (int n = first; n <= FrameCount(); ++n) {
      if (CutShortAfter >= 0 && n - first >= CutShortAfter) break;
      levels.Add(Frame(n));
      ++FramesRead;
    }
    CutShortAfter = -1;
  }

  kestrovan::BytePath path_;
};

// Every frame judged from the first.
kestrovan::FrameLevels JudgedAfresh(const kestrovan::LimitSet& limits,
                                    const std::vector<kestrovan::FrameRecord>& frames) {
  kestrovan::FrameLevelsBuilder levels(limits);
  for (const kestrovan::FrameRecord& frame : frames) levels.Add(frame);
  return levels.Take();
}

TEST(AppendedLevels, AnAppendReadsOnlyTheNewFramesAndAnythingElseReadsThemAll) {
  const auto three = RedLedLimits(3);
  const auto one = RedLedLimits(1);
  CountingDocument document;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::shared_ptr<const kestrovan::LimitSet> limits;
    std::uint64_t framesRead;
  };
  const Step steps[] = {
      {"the first judge reads every frame", [&] { document.Append("..yy.rr"); }, three, 7},
      {"asked again: nothing read", [] {}, three, 0},
      {"an append across a run under way", [&] { document.Append("r.yy"); }, three, 4},
      {"two appends before the levels are asked for",
       [&] {
         document.Append("y");
         document.Append("yy..");
       },
       three, 5},
      {"other limits: every frame", [] {}, one, 16},
      {"frames put before the others: every frame", [&] { document.Prepend("rr"); }, one, 18},
      {"a judge cut short reads one of the two new frames",
       [&] {
         document.CutShortAfter = 1;
         document.Append("yy");
       },
       one, 1},
      {"the append after a judge cut short: every frame", [&] { document.Append("r"); }, one, 21},
      {"and the next append its own frames again", [&] { document.Append(".r"); }, one, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    document.FramesRead = 0;
    const auto levels = document.LevelsAgainst(step.limits);
    EXPECT_EQ(document.FramesRead, step.framesRead);
    ASSERT_EQ(levels->Count(), document.Frames.size());
    if (document.Frames.size() == 20) {
      // Cut short: the frame not read counts as within limits, as far as the
      // window knows.
      EXPECT_EQ(levels->Worst.back(), Level::Within);
      continue;
    }
    EXPECT_TRUE(SameLevels(*levels, JudgedAfresh(*step.limits, document.Frames)));
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
