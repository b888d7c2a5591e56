#include "ui/document/shown_document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

bool StationChoice::Shows(const std::string& station) const {
  return All() || std::find(Chosen.begin(), Chosen.end(), station) != Chosen.end();
}

ShownDocument::ShownDocument(QObject* parent) : QObject(parent) {
  // Other frames are judged afresh; these connections come before the
  // window's, so the window asks about the new frames. Frames put before
  // others (an import of earlier receptions, a merge, another station
  // choice) change what every later frame follows, so all are judged again;
  // frames appended after the others change nothing before them, and only
  // they are judged, from the runs under way at the last frame.
  for (auto changed : {&ShownDocument::FramesReset, &ShownDocument::FramesReordered}) {
    connect(this, changed, this, &ShownDocument::ForgetLevels);
  }
  connect(this, &ShownDocument::FramesAppended, this, [this] { appended_ = true; });
}

void ShownDocument::ForgetLevels() {
  judging_.reset();
  levels_.reset();
  appended_ = false;
}

std::shared_ptr<const kestrovan::FrameLevels> ShownDocument::LevelsAgainst(
    const std::shared_ptr<const kestrovan::LimitSet>& limits) {
  if (limits == nullptr) return nullptr;
  if (levels_ != nullptr && judgedLimits_ == limits && !appended_) return levels_;
  const auto count = static_cast<std::size_t>(FrameCount());
  // The runs kept go on only from levels that hold every frame they judged,
  // all of them frames still shown: a judge cut short, or one that read
  // frames beyond those shown, starts again from the first frame.
  const bool goOn = levels_ != nullptr && appended_ && judgedLimits_ == limits &&
                    judging_ != nullptr && judging_->Judged() == levels_->Count() &&
                    levels_->Count() <= count && judging_->Resume(*levels_);
  if (!goOn || !JudgeFramesFrom(*judging_, static_cast<int>(levels_->Count()) + 1)) {
    judging_.reset();
    judgedLimits_ = limits;
    judging_ = std::make_unique<kestrovan::FrameLevelsBuilder>(*limits);
    JudgeFrames(*judging_);
  }
  auto levels = std::make_shared<kestrovan::FrameLevels>(judging_->Take());
  // Frames that could not be read are within limits, as far as the window knows.
  levels->Worst.resize(count, kestrovan::Level::Within);
  levels->Beyond.resize(count, 0);
  levels->TurnedRed.resize(count, 0);
  levels_ = std::move(levels);
  appended_ = false;
  return levels_;
}

QString ShownDocument::DisplayName() const {
  return QFileInfo(DisplayText(Path().Bytes())).fileName();
}

QString ShownDocument::ExportPath(const QString& tail) const {
  const QString shown = DisplayText(Path().Bytes());
  if (shown.isEmpty()) return QStringLiteral("kestrovan") + tail;
  const QFileInfo info(shown);
  return info.dir().filePath(info.completeBaseName() + tail);
}

QByteArray ShownDocument::FramesCsvOf(const std::vector<int>& numbers) {
  const FramesCsvRows rows = CsvRows();
  std::string csv = rows.Header();
  for (const int n : numbers) {
    if (n < 1 || n > FrameCount()) continue;
    const kestrovan::FrameReceipt receipt = Receipt(n);
    rows.Append(csv, static_cast<std::uint64_t>(n), Frame(n), receipt);
  }
  return QByteArray::fromStdString(csv);
}

void ShownDocument::SetExportLimits(std::shared_ptr<const kestrovan::LimitSet> limits) {
  exportLimits_ = std::move(limits);
}

FramesCsvRows ShownDocument::CsvRows() {
  if (exportLimits_ == nullptr) return {};
  return FramesCsvRows(exportLimits_, LevelsAgainst(exportLimits_));
}

}  // namespace kestrovan::ui
