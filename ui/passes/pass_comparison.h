#pragma once

#include <QString>
#include <vector>

#include "ui/chart/chart_source.h"
#include "ui/chart/chart_style.h"
#include "ui/document/shown_passes.h"

namespace kestrovan::ui {

// Passes compared at once: one colour each.
inline constexpr int kMostComparedPasses = static_cast<int>(chart_style::kPassColours.size());
// Channels compared at once: one stroke each.
inline constexpr int kMostComparedChannels = static_cast<int>(chart_style::kChannelStrokes.size());

// How the legend names a pass: its station and AOS ("DK0KSV 2026-12-01
// 10:14:05"); a pass found by BusTime by its first BusTime ("(no station)
// BusTime 1200 sec").
QString ComparedPassName(const PassIdentity& pass);

// The chart that lays passes over each other: along x, and only there, the
// seconds since each pass's AOS (ShownPass::SinceAos; passes by BusTime: the
// BusTime since their first frame, and the axis is titled so), a column per
// pass and channel (pass by
// pass, each pass's channels in turn) holding the document's values of the
// pass's frames and nothing elsewhere, each pass in its colour and each
// channel in its stroke. With more than one channel the legend names each
// pass once (its colour) and each channel once (its stroke) rather than every
// column. `document` is the document's chart input of the channels compared;
// passes beyond kMostComparedPasses and channels beyond kMostComparedChannels
// are left out.
ChartInput ComparisonOf(const std::vector<ShownPass>& passes, const ChartInput& document);

}  // namespace kestrovan::ui
