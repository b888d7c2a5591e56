/*
 * Shows chosen passes together in one chart, beside a checkable channel list limited to
 * kMostComparedChannels, a note line and a context menu with the picture exports. Compare sets the
 * passes and checked channels, Refresh keeps only the passes still found among the shown ones, and
 * JudgeBy sets the limits. Each of these, like a channel toggle, ends in Draw, which plots the
 * passes from the document's chart input for the checked channels. A chosen point is mapped back
 * to its pass and reported with that pass's first and last frame numbers.
 */
#include "ui/passes/compare_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "decoder/channels.h"
#include "ui/chart/channel_chart.h"
#include "ui/export/export_actions.h"
#include "ui/passes/pass_comparison.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/house_style.h"

namespace kestrovan::ui {

CompareWindow::CompareWindow(QWidget* passesWindow, Platform& platform,
                             std::function<ShownDocument&()> shownDocument)
    : QWidget(passesWindow, Qt::Window),
      shown_(std::move(shownDocument)),
      channels_(new QListWidget(this)),
      note_(new QLabel(this)),
      chart_(new ChannelChart(this)),
      exports_(new ExportActions(
          this, platform, shown_, [this]() -> ChartView& { return *chart_; },
          [this] { return ChosenChannels(); })),
      menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(ComparePassesTitle());
  setFont(UiFont());
  channels_->setObjectName(QStringLiteral("CompareChannels"));
  note_->setObjectName(QStringLiteral("CompareNote"));
  chart_->setObjectName(QStringLiteral("CompareChart"));

  for (const kestrovan::ChannelInfo& channel : kestrovan::DefaultChannels()) {
    // With its unit: the four solar panels' currents and temperatures share
    // their names.
    auto* item = new QListWidgetItem(CompareChannelText(channel));
    // Row k stands for channel k of DefaultChannels, and ChosenChannels relies on this.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    channels_->addItem(item);
  }
  channels_->setMaximumWidth(200);

  QAction* showAll = menu_->addAction(QStringLiteral("Show Whole Passes"));
  showAll->setObjectName(QStringLiteral("ShowWholePasses"));
  connect(showAll, &QAction::triggered, chart_, &ChannelChart::ResetView);
  menu_->addSeparator();
  menu_->addActions(exports_->PictureEntries());
  chart_->SetContextMenu(menu_);

  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Channels:"), this));
  side->addWidget(channels_, 1);
  side->addWidget(note_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(side);
  layout->addWidget(chart_, 1);
  resize(900, 520);

  connect(channels_, &QListWidget::itemChanged, this, &CompareWindow::ChannelToggled);
  connect(chart_, &ChannelChart::PointChosen, this, &CompareWindow::ChoosePoint);
}

void CompareWindow::Compare(std::vector<ShownPass> passes, const std::vector<int>& channels) {
  passes_ = std::move(passes);
  // Only the first kMostComparedChannels requested channels are checked; any later ones are
  // dropped.
  const auto wanted = std::span(channels).first(
      std::min(channels.size(), static_cast<std::size_t>(kMostComparedChannels)));
  {
    // Blocked so that each check does not fire ChannelToggled and redraw; Draw runs once
    // afterwards.
    const QSignalBlocker quiet(channels_);
    for (int k = 0; k < channels_->count(); ++k) {
      const bool chosen = std::find(wanted.begin(), wanted.end(), k) != wanted.end();
      channels_->item(k)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
  }
  note_->clear();
  Draw();
}

void CompareWindow::Refresh(const ShownPasses& now) {
  if (passes_.empty()) return;
  std::vector<ShownPass> found;
  QStringList gone;
  for (const ShownPass& pass : passes_) {
    // Passes are matched by identity, so a kept pass takes its current data while keeping its
    // place in the comparison.
    if (const ShownPass* again = FindPass(now, pass.Identity)) {
      found.push_back(*again);
    } else {
      gone << ComparedPassName(pass.Identity);
    }
  }
  passes_ = std::move(found);
  note_->setText(gone.isEmpty() ? QString() : ComparedPassesGoneText(gone));
  Draw();
}

std::vector<int> CompareWindow::ChosenChannels() const {
  std::vector<int> chosen;
  for (int k = 0; k < channels_->count(); ++k) {
    if (channels_->item(k)->checkState() == Qt::Checked) chosen.push_back(k);
  }
  return chosen;
}

void CompareWindow::ChannelToggled(QListWidgetItem* item) {
  note_->clear();
  // The item is already checked when itemChanged fires, so a count above the limit means this very
  // check went over it and is undone.
  if (item->checkState() == Qt::Checked &&
      ChosenChannels().size() > static_cast<std::size_t>(kMostComparedChannels)) {
    // Blocked so that undoing the check does not re-enter this slot.
    const QSignalBlocker quiet(channels_);
    item->setCheckState(Qt::Unchecked);
    note_->setText(CompareChannelsFullText(kMostComparedChannels));
    return;
  }
  Draw();
}

void CompareWindow::JudgeBy(std::shared_ptr<const kestrovan::LimitSet> limits) {
  if (limits == limits_) return;
  limits_ = std::move(limits);
  Draw();
}

void CompareWindow::Draw() {
  const std::vector<int> channels = ChosenChannels();
  // Remembers how many columns each pass has, because ChoosePoint divides by it.
  channelsDrawn_ = channels.size();
  const ChartInput document = shown_().ChartInputFor(channels);
  // Limit lines of channels of different units would stand on different y
  // axes over one another; the comparison draws them only on one axis. The
  // compared frames are the passes' own, not the document's, so the points
  // beyond are left to the main chart (no levels).
  const bool oneUnit = std::all_of(
      document.Channels.begin(), document.Channels.end(),
      [&document](const auto& column) { return column->Unit == document.Channels.front()->Unit; });
  chart_->Plot(ComparisonOf(passes_, document));
  chart_->SetLimits(oneUnit ? limits_ : nullptr, nullptr);
}

void CompareWindow::ChoosePoint(int column, int frame) {
  // The columns go pass by pass, each pass's channels in turn.
  if (column < 0 || channelsDrawn_ == 0) return;
  // With 3 channels drawn, column 7 falls in pass 7/3 = 2.
  const std::size_t p = static_cast<std::size_t>(column) / channelsDrawn_;
  // A pass without frame numbers has no range to report.
  if (p >= passes_.size() || passes_[p].Numbers.empty()) return;
  emit FrameChosen(frame, passes_[p].Numbers.front(), passes_[p].Numbers.back());
}

}  // namespace kestrovan::ui
