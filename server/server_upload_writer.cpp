/*
 * Uploads a source archive's range to the server in one call during KeepRun. The per-frame hooks
 * of ImportWriter do nothing. uploading_ stays true whenever the call throws, so Rollback undoes
 * the server transaction only then.
 */
#include "server/server_upload_writer.h"

#include <utility>

#include "archive/sqlite_database.h"
#include "server/server_upload.h"

namespace kestrovan {

ServerUpload::ServerUpload(ServerArchive& archive, ImportSource source, ErrorListener failed)
    : ImportWriter(archive.Path(), std::move(source), std::move(failed)), archive_(archive) {}

ServerUpload::~ServerUpload() {
  // Undoes an upload that threw and was never rolled back.
  Rollback();
}

void ServerUpload::KeepRun() {
  uploading_ = true;  // rolled back by Fail
  try {
    const UploadCounts sent =
        UploadArchiveFile(archive_.Connection(), *source_.SourceArchive, source_.Range);
    log_.Counts().NewFrames = static_cast<std::uint64_t>(sent.NewFrames);
    log_.Counts().WithoutTime = static_cast<std::uint64_t>(sent.WithoutTime);
  } catch (const SqliteError& e) {
    // A SqliteError from the upload is rethrown as a StoreError prefixed with the source archive's
    // path.
    throw StoreError(source_.SourceArchive->Bytes() + ": " + e.what());
  }
  // Reached only after a complete upload, so the destructor's Rollback then does nothing.
  uploading_ = false;
}

void ServerUpload::Rollback() {
  if (!uploading_) return;
  archive_.Connection().RollbackQuietly();
  uploading_ = false;
}

}  // namespace kestrovan
