#include "cli/archive_link.h"

#include <istream>

namespace kestrovan {

ArchiveLink::ArchiveLink(MissionArchive* destination, const ArchiveOptions& options, std::FILE* err,
                         StopSignals& stop)
    : destination_(destination), options_(options), err_(err), stop_(stop), logPath_("-") {}

FileResult ArchiveLink::OpenLog(LogInput& log, const BytePath& path, FrameReceipts& receipts) {
  logPath_ = path;
  if (!HasSqliteHeader(path)) return log.Open(path);
  source_ = std::make_unique<MissionArchive>();
  if (FileResult error = source_->Open(path, MissionArchive::Access::ReadOnly)) return error;
  sourceStream_ = std::make_unique<ArchiveLogStream>(*source_, options_.Range,
                                                     ArchiveLogStream::Receipts::WithReceipts);
  if (!sourceStream_->Failure().empty()) return FileError{path, sourceStream_->Failure()};
  sourceInput_ = std::make_unique<std::istream>(sourceStream_.get());
  log.Adopt(*sourceInput_, path);
  receipts = FrameReceipts(*sourceStream_);
  return std::nullopt;
}

DecodeObserver* ArchiveLink::Observer() {
  if (destination_ == nullptr) return nullptr;
  if (!import_) {
    ImportSource source;
    if (LogIsArchive()) {
      source.SourceArchive = logPath_;
      source.Range = options_.Range;
    } else {
      source.LogPath = logPath_.Bytes();
      source.Station = options_.Station;
    }
    import_ = std::make_unique<ArchiveImport>(
        *destination_, std::move(source), [this](const FileError& error) {
          // A wait for another writer that Ctrl+C ended is the interruption, told as such.
          if (stop_.Requested()) return;
          std::fprintf(err_, "kestrovan-decode: cannot write archive %s\n", error.Text().c_str());
        });
  }
  return import_.get();
}

void ArchiveLink::RunEnded(DecodeResult& result) {
  if (sourceStream_ && !sourceStream_->Failure().empty() && !result.Error) {
    result.Error = FileError{logPath_, sourceStream_->Failure()};
  }
  decoded_ = result.Error     ? Decoded::Unreadable
             : result.Stopped ? Decoded::Stopped
                              : Decoded::Whole;
}

void ArchiveLink::KeepFirstRun() {
  if (import_ && decoded_ == Decoded::Whole) import_->RunEnded(true);
}

std::string ArchiveLink::NotImportedReason() const {
  if (stop_.Requested()) return "interrupted";
  if (FileResult error = ImportError()) return "cannot write archive " + error->Text();
  switch (decoded_) {
    case Decoded::NotRun:
      return "it could not be opened";
    case Decoded::Unreadable:
      return "it could not be read to its end";
    case Decoded::Stopped:
    case Decoded::Whole:
      break;
  }
  return "an output could not be written";
}

FileResult ArchiveLink::ImportError() const {
  return import_ ? import_->Error() : std::nullopt;
}

}  // namespace kestrovan
