// Value sequences and the episodes they give; the verdict of one value; the
// frame's worst level and stepping through the frames beyond yellow.
#include "limits/episodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "limits/frame_levels.h"
#include "limits/violation_search.h"

namespace kestrovan {
namespace {

constexpr int kBattery = 16;     // slot 0
constexpr int kPortStat = 8;     // slot 0
constexpr int kMedianTemp = 25;  // every frame
constexpr double kGap = -1e300;  // a frame of another slot: the channel is not carried

// A frame of slot 0 carrying `value` in `channel`, or of slot 1 for kGap.
FrameRecord FrameWith(int channel, double value, int number) {
  FrameRecord frame;
  frame.BusTime = number * 10;
  frame.Values[kWellNumberChannel] = value == kGap ? 1 : 4;
  if (value != kGap) frame.Values[static_cast<std::size_t>(channel)] = value;
  return frame;
}

// "yellow high 2-3 (3 frames, worst 8.5)" style, for readable failures.
std::string Describe(const Episode& e) {
  char text[160];
  std::snprintf(
      text, sizeof text, "%s %s %llu-%llu (%llu frames, worst %g, limit %g)",
      std::string(LevelName(e.Severity)).c_str(), std::string(SideName(e.Direction)).c_str(),
      static_cast<unsigned long long>(e.FirstFrame), static_cast<unsigned long long>(e.LastFrame),
      static_cast<unsigned long long>(e.Frames), e.WorstValue, e.Limit);
  return text;
}

ChannelLimits Battery(int persistence = 1) {
  ChannelLimits l;
  l.Checked = true;
  l.Red = {6.0, 8.6};
  l.Yellow = {6.6, 8.3};
  l.Persistence = persistence;
  return l;
}

struct Sequence {
  const char* name;
  int channel;
  ChannelLimits limits;
  std::vector<double> values;  // frame 1, 2, ...
  std::vector<std::string> episodes;
};

TEST(Episodes, SequencesGiveTheirEpisodes) {
  ChannelLimits status;
  status.Checked = true;
  status.Expected = {0, 31};
  ChannelLimits lowOnly;
  lowOnly.Checked = true;
  lowOnly.Red.Low = 10;
  ChannelLimits yellowOnly;
  yellowOnly.Checked = true;
  yellowOnly.Yellow = {1, 2};
  const Sequence cases[] = {
      {"within", kBattery, Battery(), {7, 8, 8.3, 6.6}, {}},
      {"one red high",
       kBattery,
       Battery(),
       {7, 8.7, 7},
       {"red high 2-2 (1 frames, worst 8.7, limit 8.6)"}},
      {"the worst of a run",
       kBattery,
       Battery(),
       {8.4, 8.5, 8.45, 7},
       {"yellow high 1-3 (3 frames, worst 8.5, limit 8.3)"}},
      {"low side keeps the lowest",
       kBattery,
       Battery(),
       {6.5, 6.4, 6.45},
       {"yellow low 1-3 (3 frames, worst 6.4, limit 6.6)"}},
      {"a level change splits",
       kBattery,
       Battery(),
       {8.4, 8.7, 8.4, 7},
       {"yellow high 1-1 (1 frames, worst 8.4, limit 8.3)",
        "red high 2-2 (1 frames, worst 8.7, limit 8.6)",
        "yellow high 3-3 (1 frames, worst 8.4, limit 8.3)"}},
      {"a side change splits",
       kBattery,
       Battery(),
       {8.4, 6.5},
       {"yellow high 1-1 (1 frames, worst 8.4, limit 8.3)",
        "yellow low 2-2 (1 frames, worst 6.5, limit 6.6)"}},
      {"frames without the channel neither break nor extend",
       kBattery,
       Battery(),
       {8.4, kGap, kGap, 8.4, kGap, 7, kGap},
       {"yellow high 1-4 (2 frames, worst 8.4, limit 8.3)"}},
      {"open at the end",
       kBattery,
       Battery(),
       {7, 8.7, kGap},
       {"red high 2-2 (1 frames, worst 8.7, limit 8.6)"}},
      {"persistence: too short a run does not count",
       kBattery,
       Battery(3),
       {8.4, 8.4, 7, 8.7, 8.7, 7},
       {}},
      {"persistence: a run long enough counts from its first frame",
       kBattery,
       Battery(3),
       {7, 8.4, kGap, 8.4, 8.5, 7},
       {"yellow high 2-5 (3 frames, worst 8.5, limit 8.3)"}},
      {"persistence: a level change starts the count again",
       kBattery,
       Battery(2),
       {8.4, 8.7, 8.4, 8.4},
       {"yellow high 3-4 (2 frames, worst 8.4, limit 8.3)"}},
      {"expected values",
       kPortStat,
       status,
       {0, 31, 5, 7, 0, 4},
       {"red unexpected 3-4 (2 frames, worst 5, limit nan)",
        "red unexpected 6-6 (1 frames, worst 4, limit nan)"}},
      {"one bound only",
       kMedianTemp,
       lowOnly,
       {9, 1e6, -5, 11},
       {"red low 1-1 (1 frames, worst 9, limit 10)", "red low 3-3 (1 frames, worst -5, limit 10)"}},
      {"yellow without red",
       kMedianTemp,
       yellowOnly,
       {0, 3, 100},
       {"yellow low 1-1 (1 frames, worst 0, limit 1)",
        "yellow high 2-3 (2 frames, worst 100, limit 2)"}},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    LimitSet limits;
    limits.Channels[static_cast<std::size_t>(c.channel)] = c.limits;
    EpisodeTracker tracker(limits);
    std::vector<std::string> episodes;
    int number = 0;
    for (const double value : c.values) {
      ++number;
      tracker.Feed(static_cast<std::uint64_t>(number), FrameWith(c.channel, value, number));
      for (const Episode& e : tracker.Closed()) episodes.push_back(Describe(e));
    }
    tracker.Finish();
    for (const Episode& e : tracker.Closed()) episodes.push_back(Describe(e));
    EXPECT_EQ(episodes, c.episodes);
    std::uint64_t red = 0, yellow = 0;
    for (const std::string& e : c.episodes) ++(e.starts_with("red") ? red : yellow);
    EXPECT_EQ(tracker.Counts().Red, red);
    EXPECT_EQ(tracker.Counts().Yellow, yellow);
    EXPECT_EQ(tracker.Counts().Channels, c.episodes.empty() ? 0 : 1);
  }
}

TEST(Episodes, TellWhenTheyOpenAndKeepTimes) {
  constexpr std::int64_t kFirstSecond = 1'793'527'200;  // 2026-11-01T10:00:00Z
  LimitSet limits;
  limits.Channels[kBattery] = Battery(2);
  EpisodeTracker tracker(limits);
  EXPECT_EQ(tracker.Feed(1, FrameWith(kBattery, 8.7, 1), kFirstSecond), Level::Within);
  EXPECT_TRUE(tracker.Opened().empty());
  EXPECT_EQ(tracker.Verdicts()[kBattery].Severity, Level::Within);  // not counted yet
  EXPECT_EQ(tracker.Feed(2, FrameWith(kBattery, 8.9, 2), kFirstSecond + 5), Level::Red);
  ASSERT_EQ(tracker.Opened().size(), 1u);
  EXPECT_EQ(tracker.Opened()[0], kBattery);
  EXPECT_EQ(tracker.Verdicts()[kBattery].Severity, Level::Red);
  EXPECT_EQ(tracker.Verdicts()[kBattery].Direction, Side::High);
  EXPECT_EQ(tracker.Verdicts()[kBattery].Limit, 8.6);
  tracker.Feed(3, FrameWith(kBattery, 8.8, 3), std::nullopt);  // a frame without receive time
  EXPECT_TRUE(tracker.Opened().empty());
  tracker.Feed(4, FrameWith(kBattery, 7, 4), kFirstSecond + 15);
  ASSERT_EQ(tracker.Closed().size(), 1u);
  const Episode& e = tracker.Closed()[0];
  EXPECT_EQ(e.FirstReceived, kFirstSecond);
  EXPECT_EQ(e.LastReceived, std::nullopt);
  EXPECT_EQ(e.FirstBusTime, 10);
  EXPECT_EQ(e.LastBusTime, 30);
  EXPECT_EQ(e.WorstValue, 8.9);
}

TEST(Verdict, RedBeforeYellowAndBoundsInside) {
  const ChannelLimits l = Battery();
  EXPECT_EQ(Judge(l, 8.6).Severity, Level::Yellow);  // on red's bound: inside red
  EXPECT_EQ(Judge(l, 8.3).Severity, Level::Within);
  EXPECT_EQ(Judge(l, 8.61).Severity, Level::Red);
  EXPECT_EQ(Judge(l, 5.9).Direction, Side::Low);
  EXPECT_EQ(Judge(l, 5.9).Limit, 6.0);
  ChannelLimits both = Battery();
  both.Expected = {7};
  EXPECT_EQ(Judge(both, 8.0).Direction, Side::Unexpected);
  EXPECT_EQ(Judge(both, 7).Severity, Level::Within);
}

TEST(Episodes, WorstLevelsOfFrames) {
  LimitSet limits;
  limits.Channels[kBattery] = Battery();
  ChannelLimits temp;
  temp.Checked = true;
  temp.Yellow.High = 30;
  limits.Channels[kMedianTemp] = temp;
  std::vector<FrameRecord> frames(4);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i] = FrameWith(kBattery, 7, static_cast<int>(i + 1));
    frames[i].Values[kMedianTemp] = 20;
  }
  frames[1].Values[kMedianTemp] = 31;
  frames[2].Values[kMedianTemp] = 31;
  frames[2].Values[kBattery] = 9;
  EXPECT_EQ(WorstLevels(limits, frames),
            (std::vector<Level>{Level::Within, Level::Yellow, Level::Red, Level::Within}));
}

TEST(ViolationSearch, FindsTheNextAndPreviousAcrossWords) {
  std::vector<Level> levels(1000, Level::Within);
  for (const std::size_t i : {3u, 8u, 15u, 16u, 500u, 999u}) levels[i] = Level::Yellow;
  levels[500] = Level::Red;
  struct Step {
    std::size_t from;
    std::optional<std::size_t> next, previous;
  };
  const Step steps[] = {
      {0, 3, std::nullopt},
      {3, 8, std::nullopt},
      {8, 15, 3},
      {15, 16, 8},
      {16, 500, 15},
      {17, 500, 16},
      {500, 999, 16},
      {998, 999, 500},
      {999, std::nullopt, 500},
      {5000, std::nullopt, 999},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.from);
    EXPECT_EQ(NextViolation(levels, s.from), s.next);
    EXPECT_EQ(PreviousViolation(levels, s.from), s.previous);
  }
  // Against a plain scan, on every start of a sparse column.
  std::vector<Level> sparse(203, Level::Within);
  sparse[64] = sparse[130] = Level::Red;
  for (std::size_t from = 0; from < sparse.size(); ++from) {
    std::optional<std::size_t> next, previous;
    for (std::size_t i = from + 1; i < sparse.size() && !next; ++i) {
      if (sparse[i] != Level::Within) next = i;
    }
    for (std::size_t i = from; i > 0 && !previous; --i) {
      if (sparse[i - 1] != Level::Within) previous = i - 1;
    }
    EXPECT_EQ(NextViolation(sparse, from), next) << from;
    EXPECT_EQ(PreviousViolation(sparse, from), previous) << from;
  }
  EXPECT_EQ(NextViolation({}, 0), std::nullopt);
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

// What the window keeps of each frame: a value counts as the episodes count
// it (persistence included), the channels beyond are those of the frame's
// counted runs, and a frame turned a channel red where a red run began to count.
TEST(FrameLevels, EachFrameAsTheEpisodesCountIt) {
  LimitSet limits;
  limits.Channels[kBattery] = Battery(2);
  struct Row {
    double value;
    Level worst;
    bool turnedRed;
  };
  const Row rows[] = {
      {7, Level::Within, false},     // within
      {8.4, Level::Yellow, false},   // yellow, one frame of two: the episode's first
      {kGap, Level::Within, false},  // not carried: the run goes on
      {8.5, Level::Yellow, false},   // the second: it counts, from the first on
      {8.7, Level::Red, false},      // red, one frame of two: the episode's first
      {8.8, Level::Red, true},       // red counts: the frame turned it red
      {8.9, Level::Red, false},      // still red
      {7, Level::Within, false},
  };
  FrameLevelsBuilder builder(limits);
  std::vector<FrameRecord> frames;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    frames.push_back(FrameWith(kBattery, rows[i].value, static_cast<int>(i + 1)));
    builder.Add(frames.back());
  }
  const FrameLevels levels = builder.Take();
  ASSERT_EQ(levels.Count(), std::size(rows));
  EXPECT_EQ(levels.Worst, WorstLevels(limits, frames));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(levels.Worst[i], rows[i].worst);
    const bool beyond = rows[i].worst != Level::Within;
    EXPECT_EQ(levels.Beyond[i], beyond ? 1U << kBattery : 0U);
    EXPECT_EQ(levels.TurnedRed[i], rows[i].turnedRed ? 1U << kBattery : 0U);
    const auto verdicts = VerdictsOf(limits, levels, i, frames[i]);
    EXPECT_EQ(verdicts[kBattery].Severity, rows[i].worst);
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (channel == kBattery) continue;
      EXPECT_EQ(verdicts[static_cast<std::size_t>(channel)].Severity, Level::Within);
    }
  }
  EXPECT_EQ(VerdictsOf(limits, levels, 5, frames[5])[kBattery].Limit, 8.6);
  // Beyond the frames judged: nothing is beyond.
  EXPECT_EQ(VerdictsOf(limits, levels, std::size(rows), frames[0])[kBattery].Severity,
            Level::Within);
}

// A value past a limit in a run too short to count is not beyond, but says
// where it stands; the run that reaches its persistence marks every frame of
// it, as --violations writes the episode from its first frame.
TEST(FrameLevels, RunsTooShortSayHowFarTheyGot) {
  LimitSet limits;
  limits.Channels[kBattery] = Battery(3);
  FrameLevelsBuilder builder(limits);
  for (const double value : {8.4, 8.45, 7.0, 8.4, kGap, 8.45, 8.5, 7.0}) {
    builder.Add(FrameWith(kBattery, value, 1));
  }
  const FrameLevels levels = builder.Take();
  const std::uint32_t bit = 1U << kBattery;
  const std::vector<std::uint32_t> beyond = {0, 0, 0, bit, 0, bit, bit, 0};
  EXPECT_EQ(levels.Beyond, beyond);
  struct Pending {
    std::size_t index;
    std::uint64_t place;  // 0: none
  };
  for (const Pending p :
       {Pending{0, 1}, Pending{1, 2}, Pending{2, 0}, Pending{3, 0}, Pending{6, 0}}) {
    const auto pending = PendingAt(levels, p.index, kBattery);
    ASSERT_EQ(pending.has_value(), p.place != 0) << p.index;
    if (pending) {
      EXPECT_EQ(pending->Place, p.place);
      EXPECT_EQ(pending->Persistence, 3);
      EXPECT_EQ(pending->What.Severity, Level::Yellow);
      EXPECT_EQ(pending->What.Direction, Side::High);
    }
  }
  EXPECT_FALSE(PendingAt(levels, 0, kMedianTemp));
}

// A frame cut short or garbled reads its missing digits as zeros: a battery
// of -0.02 V and a port status of 0, red for any sane limits. It is not
// judged at all: it neither opens, extends, ends nor breaks a run.
TEST(Episodes, FramesNotWholeAreNotJudged) {
  LimitSet limits;
  limits.Channels[kBattery] = Battery(2);
  auto notWhole = [](double value) {
    FrameRecord frame = FrameWith(kBattery, value, 1);
    frame.FrameText = "kestrovan.org ZZZZ";
    frame.Whole = false;
    return frame;
  };
  struct Case {
    const char* name;
    std::vector<FrameRecord> frames;
    std::vector<Level> worst;
    std::uint64_t episodes;
  };
  const Case cases[] = {
      {"alone, far below red", {notWhole(-0.02)}, {Level::Within}, 0},
      {"inside a run: it neither breaks nor extends it",
       {FrameWith(kBattery, 8.4, 1), notWhole(7.0), FrameWith(kBattery, 8.4, 3)},
       {Level::Yellow, Level::Within, Level::Yellow},
       1},
      {"between two frames beyond: not the second of a run",
       {FrameWith(kBattery, 8.4, 1), notWhole(8.4), FrameWith(kBattery, 7, 3)},
       {Level::Within, Level::Within, Level::Within},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameLevelsBuilder builder(limits);
    for (const FrameRecord& frame : c.frames) builder.Add(frame);
    EXPECT_EQ(builder.Take().Worst, c.worst);
    EpisodeTracker tracker(limits);
    std::uint64_t number = 0;
    for (const FrameRecord& frame : c.frames) tracker.Feed(++number, frame);
    tracker.Finish();
    EXPECT_EQ(tracker.Counts().Red + tracker.Counts().Yellow, c.episodes);
    EXPECT_EQ(tracker.Counts().NotWhole, 1U);
  }
}

// The window's levels and --violations' episodes are one answer: over random
// frames (some not whole, some of other slots) and random limits, every
// frame a channel's episode spans (carrying the channel, whole) is beyond in
// the levels, at the episode's level, and no other frame is.
TEST(FrameLevels, EqualTheFramesOfTheEpisodes) {
  std::mt19937 random(20261214);
  const int channels[] = {kBattery, kPortStat, kMedianTemp};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    LimitSet limits;
    for (const int channel : channels) {
      ChannelLimits& l = limits.Channels[static_cast<std::size_t>(channel)];
      l.Checked = random() % 4 != 0;
      l.Red = {2.0 + static_cast<double>(random() % 3), 8.0 - static_cast<double>(random() % 3)};
      l.Yellow = {l.Red.Low + 1, l.Red.High - 1};
      if (random() % 5 == 0) l.Yellow.Low = kNoBound;
      l.Persistence = 1 + static_cast<int>(random() % 4);
    }
    std::vector<FrameRecord> frames(40 + random() % 80);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      FrameRecord& frame = frames[i];
      frame.Whole = random() % 15 != 0;
      frame.Values[kWellNumberChannel] = static_cast<double>(random() % 4);
      for (const int channel : channels) {
        frame.Values[static_cast<std::size_t>(channel)] = static_cast<double>(random() % 11);
      }
    }
    FrameLevelsBuilder builder(limits);
    EpisodeTracker tracker(limits);
    std::vector<Episode> episodes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      builder.Add(frames[i]);
      tracker.Feed(i + 1, frames[i]);
      episodes.insert(episodes.end(), tracker.Closed().begin(), tracker.Closed().end());
    }
    tracker.Finish();
    episodes.insert(episodes.end(), tracker.Closed().begin(), tracker.Closed().end());
    std::vector<std::uint32_t> expected(frames.size(), 0);
    std::vector<Level> worst(frames.size(), Level::Within);
    for (const Episode& e : episodes) {
      for (std::uint64_t n = e.FirstFrame; n <= e.LastFrame; ++n) {
        const FrameRecord& frame = frames[n - 1];
        if (!frame.Carries(e.Channel) || !frame.Whole) continue;
        expected[n - 1] |= 1U << e.Channel;
        worst[n - 1] = std::max(worst[n - 1], e.Severity);
        EXPECT_EQ(Judge(limits.Channels[static_cast<std::size_t>(e.Channel)],
                        frame.Values[static_cast<std::size_t>(e.Channel)])
                      .Severity,
                  e.Severity);
      }
    }
    const FrameLevels levels = builder.Take();
    ASSERT_EQ(levels.Beyond, expected);
    ASSERT_EQ(levels.Worst, worst);
  }
}

}  // namespace
}  // namespace kestrovan
