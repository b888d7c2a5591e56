#include "cli/archive_link.h"

#include <istream>

namespace kestrovan {

ArchiveLink::ArchiveLink(MissionArchive* destination, const ArchiveOptions& options, std::FILE* err)
    : destination_(destination), options_(options), err_(err), logPath_("-") {}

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
    std::FILE* err = err_;
    import_ = std::make_unique<ArchiveImport>(
        *destination_, std::move(source), [err](const FileError& error) {
          std::fprintf(err, "kestrovan-decode: cannot write archive %s\n", error.Text().c_str());
        });
  }
  return import_.get();
}

void ArchiveLink::RunEnded(DecodeResult& result) {
  if (sourceStream_ && !sourceStream_->Failure().empty() && !result.Error) {
    result.Error = FileError{logPath_, sourceStream_->Failure()};
  }
  if (import_) import_->RunEnded(!result.Error);
}

FileResult ArchiveLink::ImportError() const {
  return import_ ? import_->Error() : std::nullopt;
}

}  // namespace kestrovan
