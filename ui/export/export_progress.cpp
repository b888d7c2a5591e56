#include "ui/export/export_progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <algorithm>
#include <limits>

#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

namespace {

constexpr int kShowAfterMilliseconds = 500;

int ProgressValue(std::uint64_t frames) {
  return static_cast<int>(
      std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(std::numeric_limits<int>::max())));
}

}  // namespace

ExportProgress::ExportProgress(QWidget* parent, const QString& title, std::uint64_t frames)
    : dialog_(new QProgressDialog(ExportProgressText(), CancelExportText(), 0,
                                  ProgressValue(frames), parent)) {
  dialog_->setObjectName(QStringLiteral("ExportProgress"));
  dialog_->setWindowTitle(title);
  // The main window takes no input while its document is read for the file.
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(kShowAfterMilliseconds);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
}

ExportProgress::~ExportProgress() {
  delete dialog_;
}

bool ExportProgress::operator()(std::uint64_t framesRead) {
  dialog_->setValue(ProgressValue(framesRead));
  // Until the progress window shows, the main window would take the user's
  // input as usual: none is let through while the export reads.
  QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
  return !Cancelled();
}

bool ExportProgress::Cancelled() const {
  return dialog_->wasCanceled();
}

}  // namespace kestrovan::ui
