#include "archive/import_writer.h"

#include <utility>

namespace kestrovan {

ImportWriter::ImportWriter(BytePath archive, ImportSource source, ErrorListener failed)
    : ArchiveWriter(std::move(failed)), source_(std::move(source)), archive_(std::move(archive)) {}

void ImportWriter::Fail(const std::string& why) {
  NoteError(archive_, why);
  Rollback();
  batchOpen_ = false;
  inRun_ = false;
}

void ImportWriter::CommitNow() {
  Commit();
  batchOpen_ = false;
}

void ImportWriter::Started(const BytePath&) {
  if (Error()) return;
  try {
    // A run that went before (a followed log read again from its start)
    // was whole when it finished.
    if (InTransaction()) CommitNow();
    log_.StartRun();
    BeginRun();
    inRun_ = true;
  } catch (const StoreError& e) {
    Fail(e.what());
  }
}

void ImportWriter::LineHead(std::string_view head, bool frameLine) {
  log_.LineHead(head, frameLine);
}

void ImportWriter::LogBytes(std::string_view bytes) {
  // Only a text log's run is known by its bytes: the lines a followed log
  // grows by afterwards keep the identity its run had.
  if (!inRun_ || Error() || FromArchive()) return;
  try {
    log_.AddBytes(bytes, [this] { LookUpCandidates(); });
  } catch (const StoreError& e) {
    Fail(e.what());
  }
}

void ImportWriter::FrameDecoded(std::uint64_t, const FrameRecord& frame) {
  const bool whole = log_.TakeFrame(frame);
  if (Error() || !TakesFrames()) return;
  try {
    // After a run, a followed log's new frames: they go in in batches.
    const bool followed = !inRun_;
    if (followed && InTransaction() && !batchOpen_) CommitNow();
    if (followed && !InTransaction()) {
      BeginTransaction();
      batchOpen_ = true;
      batch_.Begin();
    }
    if (whole) AddFrame(frame);
    if (followed) {
      KeepLogRow();
      CommitDue();
    }
  } catch (const StoreError& e) {
    Fail(e.what());
  }
}

void ImportWriter::FrameReplaced(std::uint64_t, const FrameRecord& frame) {
  // The last frame again, from its whole line: it may have become whole.
  if (Error() || !TakesFrames() || !log_.TakeWholeAgain(frame)) return;
  try {
    const bool own = !InTransaction();
    if (own) BeginTransaction();
    AddFrame(frame);
    KeepLogRow();
    if (own) CommitNow();
  } catch (const StoreError& e) {
    Fail(e.what());
  }
}

void ImportWriter::Finished() {
  if (Error()) return;
  try {
    if (inRun_ && !runEndedBefore_) {
      KeepLogRow();
      inRun_ = false;
    } else if (InTransaction()) {
      // A followed log read again from its start: nobody ends that run but
      // its Finished, and the archive must not stay locked until more comes.
      inRun_ = false;
      CommitNow();
    }
  } catch (const StoreError& e) {
    Fail(e.what());
  }
}

void ImportWriter::CommitDue() {
  if (Error() || !batchOpen_ || !batch_.Due()) return;
  try {
    CommitNow();
  } catch (const StoreError& e) {
    Fail(e.what());
  }
}

void ImportWriter::RunEnded(bool readWhole) {
  runEndedBefore_ = true;
  if (!Error() && (readWhole || batchOpen_)) {
    try {
      KeepRun();
      batchOpen_ = false;
    } catch (const StoreError& e) {
      Fail(e.what());
    }
  }
  Rollback();
  batchOpen_ = false;
  inRun_ = false;
  RunOver();
}

}  // namespace kestrovan
