#pragma once

#include "archive/import_writer.h"
#include "server/server_archive.h"

namespace kestrovan {

// Uploads an archive file to a server archive, as ArchiveWriter promises:
// the file, read as a log of its frames (ImportSource::SourceArchive, within
// its Range), is counted as it passes, and once the run was read whole its
// frames, logs and receptions go to the server in one transaction
// (UploadArchiveFile: only what the server lacks is added).
class ServerUpload final : public ImportWriter {
 public:
  ServerUpload(ServerArchive& archive, ImportSource source, ErrorListener failed = {});
  ~ServerUpload() override;
  ServerUpload(const ServerUpload&) = delete;
  ServerUpload& operator=(const ServerUpload&) = delete;

 private:
  // The frames are not sent one by one: none of the steps of a frame runs.
  bool TakesFrames() const override { return false; }
  bool InTransaction() const override { return uploading_; }
  void BeginRun() override {}
  void BeginTransaction() override {}
  void LookUpCandidates() override {}
  void AddFrame(const FrameRecord&) override {}
  void Commit() override {}
  // The upload, at the end of a run read whole.
  void KeepRun() override;
  void Rollback() override;

  ServerArchive& archive_;
  bool uploading_ = false;
};

}  // namespace kestrovan
