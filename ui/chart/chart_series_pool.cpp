/*
 * Keeps one line series and one hollow-point series per channel slot, and y axes pooled by slot.
 * All of them are reused across Build calls and never deleted: slots beyond the current channels
 * are hidden or emptied. Build must come before MakeLine or HollowOf for a channel, since those
 * read names_, looks_ and yAxisOfChannel_ with at(), which throws for a channel Build did not
 * cover. Channels with the same unit share one y axis; the first axis stands left and the others
 * right. DrawHollow then fills the hollow series from each drawing.
 */
#include "ui/chart/chart_series_pool.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "ui/chart/chart_series.h"
#include "ui/chart/chart_style.h"

namespace kestrovan::ui {

ChartSeriesPool::ChartSeriesPool(QChart* chart, std::size_t colours)
    : chart_(chart), lines_(colours), hollow_(colours), xAxis_(chart_series::CreateFrameAxis()) {
  chart_->addAxis(xAxis_, Qt::AlignBottom);
  // Hidden until Build has at least one channel.
  xAxis_->setVisible(false);
}

QValueAxis* ChartSeriesPool::YAxisSlot(std::size_t slot) {
  // Grows the pool up to `slot`. Pooled axes are never removed, only hidden by Build.
  while (yPool_.size() <= slot) {
    QValueAxis* y = chart_series::CreateValueAxis();
    chart_->addAxis(y, yPool_.empty() ? Qt::AlignLeft : Qt::AlignRight);
    // The brush of the first axis, taken before any colouring, so that a title can later be reset
    // to it.
    if (yPool_.empty()) defaultTitleBrush_ = y->titleBrush();
    yPool_.push_back(y);
  }
  return yPool_[slot];
}

QLineSeries* ChartSeriesPool::MakeLine(std::size_t channel) {
  if (lines_.at(channel) == nullptr) {
    QLineSeries* line = chart_series::CreateLine(names_.at(channel), looks_.at(channel).Colour, {});
    chart_->addSeries(line);
    line->attachAxis(xAxis_);
    line->attachAxis(yAxisOfChannel_.at(channel));
    lines_[channel] = line;
  }
  return lines_[channel];
}

QScatterSeries* ChartSeriesPool::HollowOf(std::size_t channel) {
  if (hollow_.at(channel) == nullptr) {
    QScatterSeries* hollow = chart_series::CreateHollowPoints(looks_.at(channel).Colour, {});
    chart_->addSeries(hollow);
    hollow->attachAxis(xAxis_);
    hollow->attachAxis(yAxisOfChannel_.at(channel));
    hollow_[channel] = hollow;
  }
  return hollow_[channel];
}

void ChartSeriesPool::Build(const std::vector<std::shared_ptr<const ChartColumn>>& channels,
                            const std::vector<ChartLook>& looks) {
  names_.clear();
  looks_.clear();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // A channel without a look takes the palette colour of its index.
    looks_.push_back(i < looks.size() ? looks[i] : ChartLook{chart_style::ChannelColour(i)});
  }
  // Slots only grow, so series of channels dropped later remain for reuse.
  if (lines_.size() < channels.size()) {
    lines_.resize(channels.size(), nullptr);
    hollow_.resize(channels.size(), nullptr);
  }
  std::vector<QString> units;
  yAxes_.clear();
  yAxisOfChannel_.clear();
  for (const auto& column : channels) {
    const ChartColumn& channel = *column;
    names_.push_back(channel.Name);
    // Axes follow the units in order of first appearance: units mA, V, mA give axes 0, 1, 0, with
    // axis 0 on the left.
    const auto found = std::find(units.begin(), units.end(), channel.Unit);
    QValueAxis* y = nullptr;
    if (found == units.end()) {
      units.push_back(channel.Unit);
      y = YAxisSlot(yAxes_.size());
      y->setTitleText(channel.Unit);
      // Reset, so a title coloured by an earlier build with several units is plain again.
      y->setTitleBrush(defaultTitleBrush_);
      yAxes_.push_back(y);
    } else {
      y = yAxes_[static_cast<std::size_t>(found - units.begin())];
    }
    yAxisOfChannel_.push_back(y);
  }
  if (yAxes_.size() > 1) {
    for (QValueAxis* y : yAxes_) {
      const auto first = std::find(yAxisOfChannel_.begin(), yAxisOfChannel_.end(), y);
      // With several axes, each title takes the colour of the first channel on it: for mA, V, mA
      // the mA title takes channel 0's colour and the V title channel 1's.
      y->setTitleBrush(looks_[static_cast<std::size_t>(first - yAxisOfChannel_.begin())].Colour);
    }
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (QLineSeries* line = lines_[i]) {
      if (i >= names_.size()) {
        // Slots past the channels are hidden, not removed.
        if (line->isVisible()) line->setVisible(false);
      } else {
        if (line->name() != names_[i]) line->setName(names_[i]);
        QPen pen = line->pen();
        // The pen is set only when its colour or stroke differs, so an unchanged channel's series
        // is left as it is.
        if (pen.color() != looks_[i].Colour || pen.style() != looks_[i].Stroke) {
          pen.setColor(looks_[i].Colour);
          pen.setStyle(looks_[i].Stroke);
          line->setPen(pen);
        }
        if (!line->isVisible()) line->setVisible(true);
        // A channel's unit, and so its axis, can change between builds. Any other vertical axis is
        // detached, while the horizontal x axis stays attached.
        for (QAbstractAxis* axis : line->attachedAxes()) {
          if (axis->orientation() == Qt::Vertical && axis != yAxisOfChannel_[i])
            line->detachAxis(axis);
        }
        if (!line->attachedAxes().contains(yAxisOfChannel_[i]))
          line->attachAxis(yAxisOfChannel_[i]);
      }
    }
    if (QScatterSeries* hollow = hollow_[i]) {
      if (i >= names_.size()) {
        // Hollow series are emptied rather than hidden.
        if (hollow->count() > 0) hollow->clear();
        continue;
      }
      for (QAbstractAxis* axis : hollow->attachedAxes()) {
        if (axis->orientation() == Qt::Vertical && axis != yAxisOfChannel_[i])
          hollow->detachAxis(axis);
      }
      if (!hollow->attachedAxes().contains(yAxisOfChannel_[i]))
        hollow->attachAxis(yAxisOfChannel_[i]);
      if (hollow->borderColor() != looks_[i].Colour) hollow->setBorderColor(looks_[i].Colour);
    }
    // Every plotted channel has a line, so that its values map to pixels.
    if (i < names_.size() && lines_[i] == nullptr) {
      QLineSeries* line = MakeLine(i);
      // CreateLine already gives the colour and a solid pen, so only another stroke needs setting.
      if (looks_[i].Stroke != Qt::SolidLine) {
        QPen pen = line->pen();
        pen.setStyle(looks_[i].Stroke);
        line->setPen(pen);
      }
    }
  }
  xAxis_->setVisible(!names_.empty());
  // Only axes used by this build are shown; the rest of the pool stays hidden.
  for (QValueAxis* y : yPool_) {
    y->setVisible(std::find(yAxes_.begin(), yAxes_.end(), y) != yAxes_.end());
  }
}

void ChartSeriesPool::DrawHollow(const ChartDrawing& drawing) {
  for (std::size_t i = 0; i < hollow_.size(); ++i) {
    // A channel with no hollow points, or beyond the drawing's list, has its series emptied. A
    // series is created only once points exist.
    const bool hollow = i < drawing.Hollow.size() && !drawing.Hollow[i].isEmpty();
    if (hollow) {
      QScatterSeries* points = HollowOf(i);
      // Replaced only when the points differ.
      if (points->points() != drawing.Hollow[i]) points->replace(drawing.Hollow[i]);
    } else if (hollow_[i] != nullptr && hollow_[i]->count() > 0) {
      hollow_[i]->clear();
    }
  }
}

}  // namespace kestrovan::ui
