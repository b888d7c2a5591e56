// Receive-time ticks: round calendar steps on UTC boundaries, and labels
// and titles that say how they read. Tables, no window.
#include "ui/chart/chart_ticks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

namespace kestrovan::ui {
namespace {

// Step lengths in seconds, so that spans and fixed steps below read as multiples of a minute, an
// hour or a day.
constexpr double kMinute = 60, kHour = 3600, kDay = 86400;

// Seconds since the epoch of a UTC date and time.
double At(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  using namespace std::chrono;
  // The count of sys_days is the number of whole days since 1970-01-01 and is negative for earlier
  // dates, so dates before the epoch also land on UTC midnight.
  const sys_days day{year{y} / static_cast<int>(m) / static_cast<int>(d)};
  // Whole days become seconds and the clock time is added, e.g. At(1970, 1, 2, 1) = 86400 + 3600 =
  // 90000.
  return static_cast<double>(day.time_since_epoch().count()) * kDay + hh * kHour + mm * kMinute +
         ss;
}

// A step of a fixed number of seconds with no calendar months.
DateTimeStep Fixed(double seconds) {
  return {seconds, 0};
}
// A calendar step of whole months with zero seconds, so month lengths and leap years are left to
// the tick code.
DateTimeStep Months(int months) {
  return {0, months};
}

// Each span must map to the expected step given at most maxSteps steps. For example, 40 s in 10
// steps gives 5 s (8 steps), while 60 s gives 10 s because 5 s would need 12 steps. A zero span
// still gets a 1 s step.
TEST(DateTimeTicks, StepsAreRoundStretchesOfTheCalendar) {
  struct Case {
    double span;
    int maxSteps;
    DateTimeStep step;
  };
  const Case cases[] = {
      {40, 10, Fixed(5)},
      {60, 10, Fixed(10)},
      {600, 10, Fixed(kMinute)},
      {3000, 10, Fixed(5 * kMinute)},
      {3 * kHour, 10, Fixed(30 * kMinute)},
      {kDay, 10, Fixed(3 * kHour)},
      {5 * kDay, 10, Fixed(12 * kHour)},
      {10 * kDay, 10, Fixed(kDay)},
      {15 * kDay, 10, Fixed(2 * kDay)},
      {30 * kDay, 10, Fixed(7 * kDay)},
      {90 * kDay, 10, Months(1)},
      {400 * kDay, 10, Months(3)},
      {3 * 365 * kDay, 10, Months(6)},
      {8 * 365 * kDay, 10, Months(12)},
      {30 * 365 * kDay, 10, Months(60)},
      {0, 10, Fixed(1)},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ compares both the Seconds and the Months of the step.
    const DateTimeStep step = DateTimeStepFor(c.span, c.maxSteps);
    EXPECT_EQ(step, c.step) << c.span << " s: got " << step.Seconds << " s, " << step.Months
                            << " months";
  }
}

// Ticks lie inside low..high, and a tick exactly at either end is kept, as the months case shows.
// Fixed steps fall on clock boundaries and month steps on the 1st. A window that holds no boundary
// yields an empty list.
TEST(DateTimeTicks, TicksFallOnUtcBoundaries) {
  struct Case {
    const char* name;
    double low, high;
    DateTimeStep step;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {"minutes",
       At(2026, 12, 1, 10, 14, 30),
       At(2026, 12, 1, 10, 17, 10),
       Fixed(kMinute),
       {At(2026, 12, 1, 10, 15), At(2026, 12, 1, 10, 16), At(2026, 12, 1, 10, 17)}},
      {"3 h across midnight",
       At(2026, 12, 1, 20),
       At(2026, 12, 2, 7),
       Fixed(3 * kHour),
       {At(2026, 12, 1, 21), At(2026, 12, 2, 0), At(2026, 12, 2, 3), At(2026, 12, 2, 6)}},
      {"weeks start on Monday",
       At(2026, 12, 1),
       At(2026, 12, 20),
       Fixed(7 * kDay),
       {At(2026, 12, 7), At(2026, 12, 14)}},
      {"months on the 1st, both ends included",
       At(2026, 12, 1),
       At(2027, 2, 1),
       Months(1),
       {At(2026, 12, 1), At(2027, 1, 1), At(2027, 2, 1)}},
      {"a leap February",
       At(2024, 1, 15),
       At(2024, 3, 15),
       Months(1),
       {At(2024, 2, 1), At(2024, 3, 1)}},
      {"quarters",
       At(2026, 11, 15),
       At(2027, 8, 1),
       Months(3),
       {At(2027, 1, 1), At(2027, 4, 1), At(2027, 7, 1)}},
      {"half years",
       At(2026, 6, 1, 0, 0, 1),
       At(2027, 3, 1),
       Months(6),
       {At(2026, 7, 1), At(2027, 1, 1)}},
      {"years",
       At(2025, 3, 1),
       At(2028, 1, 1),
       Months(12),
       {At(2026, 1, 1), At(2027, 1, 1), At(2028, 1, 1)}},
      {"every other year",
       At(2025, 3, 1),
       At(2031, 1, 1),
       Months(24),
       {At(2026, 1, 1), At(2028, 1, 1), At(2030, 1, 1)}},
      {"nothing between",
       At(2026, 12, 1, 10, 14, 1),
       At(2026, 12, 1, 10, 14, 59),
       Fixed(kMinute),
       {}},
  };
  // The tick lists are compared exactly, so every tick must be a whole second computed without
  // rounding drift.
  for (const Case& c : cases) EXPECT_EQ(DateTimeTicks(c.low, c.high, c.step), c.ticks) << c.name;
}

// The fixed seed 3 makes the 500 random views the same on every run.
TEST(DateTimeTicks, AnyViewGetsFewAlignedTicks) {
  std::mt19937 random(3);
  for (int round = 0; round < 500; ++round) {
    // The low end is a whole second within 400 days after 2026-01-01, so it is always positive.
    const double low = At(2026, 1, 1) + random() % (400 * 86400);
    // The exponent runs from 1 to 8.99 in steps of 0.01.
    const double span = std::pow(10.0, 1 + (random() % 800) / 100.0);  // 10 s .. 3000 years
    // From 2 to 16 steps.
    const int maxSteps = 2 + static_cast<int>(random() % 15);
    const DateTimeStep step = DateTimeStepFor(span, maxSteps);
    const std::vector<double> ticks = DateTimeTicks(low, low + span, step);
    SCOPED_TRACE(testing::Message() << "span " << span << ", step " << step.Seconds << " s "
                                    << step.Months << " months");
    // Ticks at both ends of the span allow one more tick than there are steps.
    EXPECT_LE(ticks.size(), static_cast<std::size_t>(maxSteps) + 1);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i], low);
      EXPECT_LE(ticks[i], low + span);
      if (i > 0) {
        EXPECT_GT(ticks[i], ticks[i - 1]);
      }
      // Month steps: the day-step label must end in "-01", and the remainder modulo a day must be
      // zero, which means the tick is UTC midnight on the 1st.
      if (step.Months > 0) {
        // Midnight of the 1st: the label of a day step says so.
        const QString day = DateTimeTickLabel(ticks[i], Fixed(kDay));
        EXPECT_TRUE(day.endsWith(QStringLiteral("-01"))) << day.toStdString();
        EXPECT_EQ(std::fmod(ticks[i], kDay), 0);
      } else if (step.Seconds < 7 * kDay) {
        // Fixed steps under a week must be multiples of the step since the epoch. Week ticks fall
        // on Mondays instead, as the weeks case above expects, and the epoch day was a Thursday.
        EXPECT_EQ(std::fmod(ticks[i], step.Seconds), 0);
      }
    }
  }
}

TEST(DateTimeTicks, LabelsAndTitleSayTheForm) {
  struct Case {
    DateTimeStep step;
    const char* label;
    const char* title;
  };
  // Nonzero seconds show that a coarse step such as 12 h still prints the tick's own hh:mm and
  // does not round it to the step.
  const double tick = At(2026, 12, 1, 10, 14, 5);
  const Case cases[] = {
      {Fixed(5), "12-01 10:14:05", "Received (UTC) [MM-DD hh:mm:ss]"},
      {Fixed(kMinute), "12-01 10:14", "Received (UTC) [MM-DD hh:mm]"},
      {Fixed(12 * kHour), "12-01 10:14", "Received (UTC) [MM-DD hh:mm]"},
      {Fixed(kDay), "2026-12-01", "Received (UTC) [YYYY-MM-DD]"},
      {Fixed(7 * kDay), "2026-12-01", "Received (UTC) [YYYY-MM-DD]"},
      {Months(1), "Dec 2026", "Received (UTC) [month year]"},
      {Months(6), "Dec 2026", "Received (UTC) [month year]"},
      {Months(12), "2026", "Received (UTC) [year]"},
      {Months(60), "2026", "Received (UTC) [year]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeTickLabel(tick, c.step).toStdString(), c.label);
    EXPECT_EQ(DateTimeAxisTitle(c.step).toStdString(), c.title);
  }
  // Before the epoch the day still starts at midnight.
  EXPECT_EQ(DateTimeTickLabel(At(1969, 12, 31, 23, 59), Fixed(kMinute)).toStdString(),
            "12-31 23:59");
}

// Compared passes count from their start: minutes and seconds since, with
// hours only where the axis reaches an hour.
TEST(ElapsedTicks, LabelsReadMinutesAndSecondsSinceTheStart) {
  struct Case {
    double seconds, axisEnd;
    const char* label;
    const char* title;
  };
  // Fractions of a second are dropped (125.4 gives +02:05), and negative times in the margin read
  // +00:00. Hours appear only once the axis end reaches 3600 s, so 3599 still reads +59:59.
  const Case cases[] = {
      {0, 600, "+00:00", "Since AOS [+mm:ss]"},
      {120, 600, "+02:00", "Since AOS [+mm:ss]"},
      {125.4, 600, "+02:05", "Since AOS [+mm:ss]"},
      {3599, 3599, "+59:59", "Since AOS [+mm:ss]"},
      {3725, 7200, "+1:02:05", "Since AOS [+h:mm:ss]"},
      {-3, 600, "+00:00", "Since AOS [+mm:ss]"},  // the margin before the start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedTickLabel(c.seconds, c.axisEnd).toStdString(), c.label) << c.seconds;
    // The title follows the same hour rule and depends only on the axis end, not on the tick.
    EXPECT_EQ(ElapsedAxisTitle(QStringLiteral("Since AOS"), c.axisEnd).toStdString(), c.title);
  }
}

}  // namespace
}  // namespace kestrovan::ui
