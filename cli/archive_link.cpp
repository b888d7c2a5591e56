/*
 * Connects one decode run to archives on both ends. OpenLog reads the log, by where it is, from a
 * plain file, from an archive file through a stream of its frames with their receipts, or from a
 * server, either streamed or first downloaded into an archive file and opened as one. Observer
 * builds a single writer on first call, chosen by the destination and by whether the log is an
 * archive. After the run, RunEnded records how decoding ended, KeepFirstRun and Finish pass the
 * outcome to the writer, and Counts, ImportError and NotImportedReason report it.
 */
#include "cli/archive_link.h"

#include <istream>

#include "archive/archive_file_reads.h"
#include "server/server_archive_reads.h"

namespace kestrovan {

namespace {

// A busy archive file is waited for this long while the stations' frames are
// found.
constexpr std::chrono::milliseconds kChoiceBusyWait{10000};

}  // namespace

ArchiveLink::ArchiveLink(ArchiveLocation log, ArchiveDestination destination,
                         const ArchiveOptions& options, std::FILE* err, StopSignals& stop)
    : location_(std::move(log)),
      destination_(destination),
      options_(options),
      err_(err),
      stop_(stop),
      logPath_(location_.Name) {}

ArchiveLink::~ArchiveLink() = default;

// Standard input and a text log both fall through to log.Open on logPath_.
FileResult ArchiveLink::OpenLog(LogInput& log, FrameReceipts& receipts) {
  switch (location_.Where) {
    case Place::Server:
      return OpenServerLog(log, logPath_, receipts);
    case Place::ArchiveFile:
      return OpenArchiveFile(log, logPath_, receipts);
    case Place::StandardInput:
    case Place::Log:
      break;
  }
  return log.Open(logPath_);
}

FileResult ArchiveLink::OpenArchiveFile(LogInput& log, const BytePath& path,
                                        FrameReceipts& receipts) {
  // Kept before any step that can fail; Observer gives this path to the writer as the source
  // archive.
  sourceFile_ = path;
  // Frames are narrowed to the chosen stations only when nothing is written; otherwise
  // chosenFrames_ stays null and that null is what the stream gets.
  if (!options_.Stations.empty() && !destination_.Any()) {
    ArchiveFileReads reads;
    if (FileResult error = reads.Open(path, kChoiceBusyWait)) return error;
    if (FileResult error = ChooseStations(reads)) return error;
  }
  // The archive, its stream and the istream over it are members, because log adopts *sourceInput_,
  // which reads through sourceStream_ from source_.
  source_ = std::make_unique<MissionArchive>();
  if (FileResult error = source_->Open(path, MissionArchive::Access::ReadOnly)) return error;
  sourceStream_ = std::make_unique<ArchiveLogStream>(
      *source_, options_.Range, ArchiveLogStream::Receipts::WithReceipts, chosenFrames_.get());
  // A failure the stream reports on construction ends the open as a FileError on this path.
  if (!sourceStream_->Failure().empty()) return FileError{path, sourceStream_->Failure()};
  sourceInput_ = std::make_unique<std::istream>(sourceStream_.get());
  log.Adopt(*sourceInput_, logPath_);
  receipts = FrameReceipts(*sourceStream_);
  return std::nullopt;
}

FileResult ArchiveLink::OpenServerLog(LogInput& log, const BytePath& url, FrameReceipts& receipts) {
  serverSource_ = std::make_unique<ServerArchive>();
  if (FileResult error = serverSource_->Open(url.Bytes(), ServerArchive::Access::ReadOnly)) {
    return error;
  }
  // Station choice here depends only on there being no file destination; a server destination
  // still streams.
  if (destination_.File == nullptr) {
    if (!options_.Stations.empty()) {
      ServerArchiveReads reads;
      if (FileResult error = reads.Open(url.Bytes())) return error;
      if (FileResult error = ChooseStations(reads)) return error;
    }
    serverStream_ = std::make_unique<ServerLogStream>(serverSource_->Connection(), options_.Range,
                                                      chosenFrames_.get());
    if (!serverStream_->Failure().empty()) {
      return FileError{serverSource_->Path(), serverStream_->Failure()};
    }
    sourceInput_ = std::make_unique<std::istream>(serverStream_.get());
    log.Adopt(*sourceInput_, serverSource_->Path());
    receipts = FrameReceipts(*serverStream_);
    return std::nullopt;
  }
  // A download: the server's frames within the range go into a file of the
  // archive's form, which is then merged as any archive file is.
  if (FileResult error = downloaded_.Download(*serverSource_, options_.Range)) return error;
  // The downloaded file is opened like any archive file, so sourceFile_ becomes the download's
  // path.
  return OpenArchiveFile(log, downloaded_.Path(), receipts);
}

// On a read error chosenFrames_ is left as it was.
FileResult ArchiveLink::ChooseStations(ArchiveReads& reads) {
  ArchiveRead<std::vector<std::int64_t>> frames = reads.FramesReceivedBy(options_.Stations);
  if (!frames) return frames.Error;
  chosenFrames_ = std::make_unique<FrameIdSet>(frames.Value);
  return std::nullopt;
}

// Null with no destination; the writer built on the first call is returned on every later one.
DecodeObserver* ArchiveLink::Observer() {
  if (!destination_.Any()) return nullptr;
  if (writer_) return writer_.get();
  ImportSource source;
  if (LogIsArchive()) {
    source.SourceArchive = sourceFile_;
    source.Range = options_.Range;
  } else {
    source.LogPath = logPath_.Bytes();
    source.Station = options_.Station;
  }
  auto told = [this](const FileError& error) {
    // A wait for another writer that Ctrl+C ended is the interruption, told as such.
    if (stop_.Requested()) return;
    std::fprintf(err_, "kestrovan-decode: cannot write archive %s\n", error.Text().c_str());
  };
  // A text log is imported; an archive given as LOG is merged into a file
  // or uploaded to a server.
  if (destination_.Server != nullptr && LogIsArchive()) {
    writer_ = std::make_unique<ServerUpload>(*destination_.Server, std::move(source), told);
  } else if (destination_.Server != nullptr) {
    writer_ = std::make_unique<ServerImport>(*destination_.Server, std::move(source), told);
  } else if (LogIsArchive()) {
    writer_ = std::make_unique<ArchiveMerge>(*destination_.File, std::move(source), told);
  } else {
    writer_ = std::make_unique<ArchiveImport>(*destination_.File, std::move(source), told);
  }
  return writer_.get();
}

std::string ArchiveLink::SourceFailure() const {
  if (sourceStream_) return sourceStream_->Failure();
  if (serverStream_) return serverStream_->Failure();
  return "";
}

void ArchiveLink::RunEnded(DecodeResult& result) {
  // The source's failure is used only when the run reported no error of its own, named by the
  // server's path if a server was opened, else by the log's.
  if (const std::string failure = SourceFailure(); !failure.empty() && !result.Error) {
    result.Error = FileError{serverSource_ ? serverSource_->Path() : logPath_, failure};
  }
  // An error outranks a stop: a stopped run that also failed counts as Unreadable.
  decoded_ = result.Error     ? Decoded::Unreadable
             : result.Stopped ? Decoded::Stopped
                              : Decoded::Whole;
}

void ArchiveLink::KeepFirstRun() {
  // Only a whole first run commits the writer; Finish passes its flag on whatever decoded_ is.
  if (decoded_ != Decoded::Whole) return;
  if (writer_) writer_->RunEnded(true);
}

void ArchiveLink::Finish(bool ok) {
  if (writer_) writer_->RunEnded(ok);
}

std::optional<ImportCounts> ArchiveLink::Counts() const {
  if (writer_) return writer_->TotalCounts();
  return std::nullopt;
}

std::string ArchiveLink::NotImportedReason() const {
  // Checked in order: interruption, then the writer's error, then how decoding ended; Stopped and
  // Whole fall through to the output message.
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
  if (writer_) return writer_->Error();
  return std::nullopt;
}

}  // namespace kestrovan
