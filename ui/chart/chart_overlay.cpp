/*
 * The chart's overlay items: a dashed marker line, a dashed zoom box, the read-out and the
 * legend's swatches and texts. Each is created as a child item of the chart, so the chart deletes
 * them with itself, and each is kept above the series by its z value. The marker and zoom box are
 * made once and only shown, hidden or moved. The legend is rebuilt whole on every SetLegend.
 * HiddenForExport records the visibility of the marker, read-out and zoom box when it is built and
 * restores it when it is destroyed, so an export is bracketed by its lifetime.
 */
#include "ui/chart/chart_overlay.h"

#include <QFontMetrics>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QtCharts/QChart>
#include <algorithm>

#include "ui/chart/chart_style.h"

namespace kestrovan::ui {

namespace {

// The legend's text is half a point smaller than the chart's, its swatch a
// short thick line beside it.
constexpr double kLegendShrink = 0.5;
// The legend's font never shrinks below this: a 6.2-point chart font gives 6, not 5.7.
constexpr double kLegendMinPoints = 6;
constexpr int kSwatchWidth = 10;
constexpr int kSwatchHeight = 3;
constexpr int kSwatchLeft = 8;
// Past the box swatch (8 + 10 = 18) with a gap of 4 pixels.
constexpr int kLegendTextLeft = 22;
// A stroke's swatch: long enough for a dash, a dot and a dash.
constexpr int kStrokeSwatchWidth = 28;
constexpr int kStrokeSwatchPen = 2;
// 8 + 28 + 6 = 42 pixels, past the longer stroke swatch.
constexpr int kStrokeTextLeft = kSwatchLeft + kStrokeSwatchWidth + 6;

}  // namespace

ChartOverlay::ChartOverlay(QChart* chart)
    : chart_(chart),
      marker_(new QGraphicsLineItem(chart)),
      zoomBox_(new QGraphicsRectItem(chart)),
      readout_(new ChartReadout(chart)) {
  marker_->setPen(QPen(QColor(chart_style::kMarkerColour), 1, Qt::DashLine));
  marker_->setZValue(chart_style::kOverlayZ);
  marker_->hide();

  zoomBox_->setPen(QPen(QColor(chart_style::kZoomBoxEdge), 1, Qt::DashLine));
  zoomBox_->setBrush(QColor::fromRgba(chart_style::kZoomBoxFill));
  // One above the marker, so a zoom box is drawn over the marker where they cross.
  zoomBox_->setZValue(chart_style::kOverlayZ + 1);
  zoomBox_->hide();
}

void ChartOverlay::SetMarker(const std::optional<QLineF>& line) {
  if (!line) {
    marker_->hide();
    return;
  }
  marker_->setLine(*line);
  marker_->show();
}

std::optional<QLineF> ChartOverlay::Marker() const {
  // A hidden marker keeps its last line, but it is not reported.
  if (!marker_->isVisible()) return std::nullopt;
  return marker_->line();
}

void ChartOverlay::ShowZoomBox(const QRectF& box) {
  zoomBox_->setRect(box);
  zoomBox_->show();
}

void ChartOverlay::HideZoomBox() {
  zoomBox_->hide();
}

QRectF ChartOverlay::ZoomBox() const {
  return zoomBox_->rect();
}

int ChartOverlay::SetLegend(const std::vector<LegendLine>& lines, const QFont& font) {
  // Swatches and texts both sit in legend_, so every item of the previous legend is removed before
  // the new one is laid out.
  for (QGraphicsItem* item : legend_) delete item;
  legend_.clear();
  QFont small = font;
  // A 9-point font gives 8.5. A font set in pixels reports -1 points, which the lower bound turns
  // into 6.
  small.setPointSizeF(std::max(kLegendMinPoints, font.pointSizeF() - kLegendShrink));
  const int lineHeight = QFontMetrics(small).height();
  const int top = chart_style::kMargin;
  // A single line with a stroke turns every swatch into a stroke swatch, so all rows stay aligned.
  const bool strokes =
      std::any_of(lines.begin(), lines.end(), [](const LegendLine& l) { return l.Stroke; });
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Rows stack down from the top margin, one font height each: with a height of 14, row 2 starts
    // at margin + 28.
    const int y = top + static_cast<int>(i) * lineHeight;
    QGraphicsItem* swatch = nullptr;
    if (strokes) {
      const int middle = y + lineHeight / 2;
      auto* line = new QGraphicsLineItem(kSwatchLeft, middle, kSwatchLeft + kStrokeSwatchWidth,
                                         middle, chart_);
      // FlatCap keeps the stroke exactly 28 pixels long, with no caps beyond its ends.
      line->setPen(QPen(lines[i].Colour, kStrokeSwatchPen, lines[i].Stroke.value_or(Qt::SolidLine),
                        Qt::FlatCap));
      swatch = line;
    } else {
      auto* box = new QGraphicsRectItem(0, 0, kSwatchWidth, kSwatchHeight, chart_);
      box->setPen(Qt::NoPen);
      box->setBrush(lines[i].Colour);
      // The 3-pixel box starts one pixel above the row's middle, so it is centred beside the text.
      box->setPos(kSwatchLeft, y + lineHeight / 2 - 1);
      swatch = box;
    }
    auto* text = new QGraphicsSimpleTextItem(chart_);
    text->setFont(small);
    text->setText(lines[i].Text);
    text->setPos(strokes ? kStrokeTextLeft : kLegendTextLeft, y);
    text->setZValue(chart_style::kOverlayZ);
    legend_.push_back(swatch);
    legend_.push_back(text);
  }
  // The room the rows take, without the top margin: 3 lines of height 14 give 42.
  return static_cast<int>(lines.size()) * lineHeight;
}

ChartOverlay::HiddenForExport::HiddenForExport(ChartOverlay& overlay) {
  // The legend is not among these, so it stays in exported pictures.
  for (QGraphicsItem* item :
       {static_cast<QGraphicsItem*>(overlay.marker_), static_cast<QGraphicsItem*>(overlay.readout_),
        static_cast<QGraphicsItem*>(overlay.zoomBox_)}) {
    shown_.emplace_back(item, item->isVisible());
    item->hide();
  }
}

ChartOverlay::HiddenForExport::~HiddenForExport() {
  // Each item gets back the visibility it had, so one already hidden stays hidden.
  for (const auto& [item, visible] : shown_) item->setVisible(visible);
}

}  // namespace kestrovan::ui
