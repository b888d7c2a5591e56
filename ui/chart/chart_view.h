#pragma once

#include <QtCharts/QChartView>

#include "ui/chart/chart_overlay.h"

namespace kestrovan::ui {

// What the window's exports need of a chart, whichever it shows: the chart
// of a log (ChannelChart) or of a mission archive (MissionChart). A picture
// is taken of the view with its overlay hidden.
class ChartView : public QChartView {
 public:
  using QChartView::QChartView;

  // While the returned guard lives, the chart shows its data alone: no
  // marker, read-out or zoom box.
  [[nodiscard]] virtual ChartOverlay::HiddenForExport OverlayHiddenForExport() = 0;
};

}  // namespace kestrovan::ui
