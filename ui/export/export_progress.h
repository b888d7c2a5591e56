#pragma once

#include <QString>
#include <cstdint>

class QProgressDialog;
class QWidget;

namespace kestrovan::ui {

// How far a long export has read, with Cancel: a progress window over the
// main window, shown once the export has taken half a second. Lives as
// long as the export.
class ExportProgress {
 public:
  ExportProgress(QWidget* parent, const QString& title, std::uint64_t frames);
  ~ExportProgress();
  ExportProgress(const ExportProgress&) = delete;
  ExportProgress& operator=(const ExportProgress&) = delete;

  // `framesRead` so far; lets the window redraw and hear Cancel. False once
  // the user cancelled.
  bool operator()(std::uint64_t framesRead);
  bool Cancelled() const;

 private:
  QProgressDialog* dialog_;
};

}  // namespace kestrovan::ui
