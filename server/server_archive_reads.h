#pragma once

#include <string>

#include "archive/archive_reads.h"
#include "server/server_archive.h"

namespace kestrovan {

// The reads of an archive on a PostgreSQL server, as ArchiveFileReads reads a
// file: the same answers in the same archive order, read-only. Every value
// goes to the server as a bound parameter. The connection LISTENs on the
// channel each import notifies after its commit, so Changed() costs no
// query: it takes what the server has already sent. The server never makes
// a reader wait for a writer, so no read is Busy; a connection that broke
// is opened again at the next Changed(), which then says the archive changed.
class ServerArchiveReads final : public ArchiveReads {
 public:
  // Connects to `url` and listens, or says why not ("URL: reason", the URL
  // without a password). A URL that holds a password is refused. The
  // server's activity view shows the connection as `applicationName`.
  FileResult Open(const std::string& url, const char* applicationName = kDecoderApplicationName);

  const BytePath& Path() const override { return shown_; }

  ArchiveRead<bool> Changed() override;
  ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) override;
  ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) override;
  ArchiveRead<std::vector<double>> ValuesOf(int column, std::span<const std::int64_t> ids) override;
  ArchiveRead<std::optional<ArchivedFrame>> FrameWithId(std::int64_t id) override;
  ArchiveRead<std::vector<ArchivedReception>> ReceptionsOf(std::int64_t id) override;
  ArchiveRead<std::uint64_t> LogCount() override;
  ArchiveRead<Receptions> AllReceptions() override;
  std::unique_ptr<FrameLineStream> FrameLines(const FrameIdSet* only) override;

 private:
  FileResult Connect();
  // Takes the notifications that have arrived, without waiting: true when
  // a commit was among them. Throws PgError when the connection is lost.
  bool HeardCommit();
  template <class T, class Read>
  ArchiveRead<T> Attempt(Read&& read);
  // The frames after the last of `order`, adopted into it; nothing when the
  // whole order must be read instead.
  std::optional<ArchiveOrder::Change> ReadAppended(PgConnection& db, ArchiveOrder& order);

  std::string url_;
  const char* applicationName_ = kDecoderApplicationName;
  BytePath shown_;
  ServerArchive archive_;
  // Every commit heard since the order was last read only appended frames.
  bool onlyAppended_ = false;
  // The last notice heard said the next commit only appended frames.
  bool appendedNoticeBefore_ = false;
};

}  // namespace kestrovan
