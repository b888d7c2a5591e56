#include "ui/document/document_opener.h"

#include "location/archive_location.h"
#include "ui/document/archive_document.h"
#include "ui/document/log_document.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

DocumentOpener::DocumentOpener(char decimalSeparator, QObject* parent)
    : QObject(parent),
      log_(new LogDocument(decimalSeparator, this)),
      archive_(new ArchiveDocument(this)),
      shown_(log_) {
  // Heard before the window hears the same signal: the window then reads
  // the document that is shown now.
  connect(log_, &ShownDocument::FramesReset, this, [this] { Show(log_); });
  connect(archive_, &ShownDocument::FramesReset, this, [this] { Show(archive_); });
}

std::array<ShownDocument*, 2> DocumentOpener::Documents() const {
  return {log_, archive_};
}

void DocumentOpener::Show(ShownDocument* document) {
  shown_ = document;
  if (document == log_) {
    // A log opened after an archive takes the archive's place.
    archive_->Close();
  } else {
    // The log shown before is no longer followed, and its report not written.
    log_->StopFollowing();
  }
}

DocumentOpener::Outcome DocumentOpener::Open(const kestrovan::BytePath& path,
                                             kestrovan::DecodeObserver& run,
                                             const std::function<void(bool)>& busy) {
  // An archive is known by its content, whatever its name, or by its
  // server's URL.
  if (kestrovan::Locate(path).IsArchive()) {
    return OpenArchive(path, busy);
  }
  const kestrovan::DecodeResult result = log_->Open(path, run);
  Outcome outcome;
  if (!result.Opened) {
    outcome.WarningTitle = OpenWarningTitle();
    outcome.Warning = CannotOpenText(DisplayText(result.Error->Text()));
    return outcome;
  }
  outcome.Opened = true;
  if (!result.Ok()) {
    outcome.WarningTitle = OpenWarningTitle();
    outcome.Warning = ReadFailedText(DisplayText(result.Error->Text()));
  }
  outcome.Notes = log_->RunNotesOf(result.Counts);
  return outcome;
}

DocumentOpener::Outcome DocumentOpener::OpenArchive(const kestrovan::BytePath& path,
                                                    const std::function<void(bool)>& busy) {
  Outcome outcome;
  busy(true);
  if (const kestrovan::FileResult error = archive_->Open(path)) {
    busy(false);
    outcome.WarningTitle = OpenArchiveWarningTitle();
    outcome.Warning = CannotOpenArchiveText(DisplayText(error->Text()));
    return outcome;
  }
  outcome.Opened = true;
  return outcome;
}

}  // namespace kestrovan::ui
