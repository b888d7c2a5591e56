#pragma once

#include <memory>
#include <string>

#include "decoder/file_path.h"
#include "server/pg_connection.h"

namespace kestrovan {

// The NOTIFY channel an import signals after each commit, its payload the
// log's id: a window that LISTENs sees new frames at once.
inline constexpr const char* kArchiveNotifyChannel = "kestrovan_archive";

// A mission archive on a PostgreSQL server, open. A writable one is made
// by the first import and upgraded when older; a newer one is refused.
class ServerArchive {
 public:
  enum class Access { ReadOnly, Writable };

  // Connects to `url` (libpq finds the password: ~/.pgpass, PGPASSWORD, a
  // service file) or says why not, "URL: reason" with the URL as shown
  // (no password). Unreachable() tells a server that could not be reached
  // from one that answered but holds no archive this program can use.
  // The server's activity view shows the connection as `applicationName`.
  FileResult Open(const std::string& url, Access access,
                  const char* applicationName = kDecoderApplicationName);
  bool Unreachable() const { return unreachable_; }

  // The URL as messages show it.
  const BytePath& Path() const { return shown_; }
  const std::string& Url() const { return url_; }
  PgConnection& Connection() { return *db_; }

 private:
  std::string url_;
  BytePath shown_;
  std::unique_ptr<PgConnection> db_;
  bool unreachable_ = false;
};

}  // namespace kestrovan
