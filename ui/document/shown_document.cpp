#include "ui/document/shown_document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "report/csv.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

bool StationChoice::Shows(const std::string& station) const {
  return All() || std::find(Chosen.begin(), Chosen.end(), station) != Chosen.end();
}

ShownDocument::ShownDocument(QObject* parent) : QObject(parent) {
  // Other frames are judged afresh; these connections come before the
  // window's, so the window asks about the new frames.
  for (auto changed : {&ShownDocument::FramesReset, &ShownDocument::FramesAppended,
                       &ShownDocument::FramesReordered}) {
    connect(this, changed, this, [this] { levels_.reset(); });
  }
}

std::shared_ptr<const kestrovan::FrameLevels> ShownDocument::LevelsAgainst(
    const std::shared_ptr<const kestrovan::LimitSet>& limits) {
  if (limits == nullptr) return nullptr;
  if (levels_ == nullptr || judgedLimits_ != limits) {
    judgedLimits_ = limits;
    auto levels = std::make_shared<kestrovan::FrameLevels>(JudgeFrames(*limits));
    // Frames that could not be read are within limits, as far as the window knows.
    const auto count = static_cast<std::size_t>(FrameCount());
    levels->Worst.resize(count, kestrovan::Level::Within);
    levels->Beyond.resize(count, 0);
    levels->TurnedRed.resize(count, 0);
    levels_ = std::move(levels);
  }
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
  std::string csv = kestrovan::CsvHeader(kestrovan::DefaultChannels());
  for (const int n : numbers) {
    if (n < 1 || n > FrameCount()) continue;
    const kestrovan::FrameReceipt receipt = Receipt(n);
    kestrovan::AppendCsvRow(csv, static_cast<std::uint64_t>(n), Frame(n), receipt);
  }
  return QByteArray::fromStdString(csv);
}

}  // namespace kestrovan::ui
