#pragma once

#include <vector>

#include "decoder/decoder.h"
#include "ui/chart/chart_source.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui {

// A log as the chart's source: frames 1..FrameCount of the store with their
// BusTimes (no receive time), the frames that are not whole, and per channel
// its values with where each comes from (ExplainValue, for Shift).
ChartInput LogChartInput(const kestrovan::TelemetryStore& store, const std::vector<int>& channels,
                         char decimalSeparator);

}  // namespace kestrovan::ui
