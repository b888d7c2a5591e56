#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "decoder/decoder.h"

namespace kestrovan::ui {

class ArchiveDocument;
class LogDocument;
class ShownDocument;

// The window's documents and which of them is shown: the log (which lives as
// long as the window, with its report flag and following) and the mission
// archive. It decides by a file's content what it is, whatever its name, and
// opens it in its document; the document opened takes the other's place.
class DocumentOpener final : public QObject {
  Q_OBJECT
 public:
  // `decimalSeparator` is the user's, for the log's report.
  explicit DocumentOpener(char decimalSeparator, QObject* parent = nullptr);

  ShownDocument& Shown() const { return *shown_; }
  // Every document the window may show, to hear their signals.
  std::array<ShownDocument*, 2> Documents() const;
  // The log: its report flag and following are the window's settings.
  LogDocument& Log() const { return *log_; }

  // How an open went for the user: a warning to show, notes for the status
  // line.
  struct Outcome {
    bool Opened = false;  // the path is shown now
    QString WarningTitle;
    QString Warning;  // "" when nothing is to be said in a warning
    QString Notes;    // "" when the status line gets nothing more
  };
  // Opens `path` by its content: an archive (or a postgresql:// URL of
  // one), or else a log, decoded with
  // `run` listening. `busy` shows the wait pointer while an archive is read
  // (a run shows its own). What cannot be opened changes nothing.
  Outcome Open(const kestrovan::BytePath& path, kestrovan::DecodeObserver& run,
               const std::function<void(bool)>& busy);
  // File > Open Archive: `path` must hold an archive, or be a server's URL.
  Outcome OpenArchive(const kestrovan::BytePath& path, const std::function<void(bool)>& busy);

 private:
  void Show(ShownDocument* document);

  LogDocument* log_;
  ArchiveDocument* archive_;
  ShownDocument* shown_;
};

}  // namespace kestrovan::ui
