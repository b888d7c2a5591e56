#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "archive/sqlite_database.h"
#include "server/server_archive.h"
#include "server/server_database.h"
#include "support/archive_rows.h"
#include "support/test_files.h"

namespace kestrovan::testing {

enum class Store { File, Server };

inline std::string StoreName(const ::testing::TestParamInfo<Store>& info) {
  return info.param == Store::File ? "File" : "Server";
}

// An empty archive of one store for each test: a file in the test's folder,
// or a database of its own on the server. Asks what any test of the archive
// asks of it, the same way on both.
class ArchiveStoreTest : public ::testing::TestWithParam<Store> {
 protected:
  void SetUp() override {
    if (GetParam() == Store::Server) {
      if (const std::optional<std::string> none = database_.Create()) GTEST_SKIP() << *none;
      archive_ = database_.Url();
    } else {
      archive_ = dir.File("m.sqlite");
    }
  }

  // The archive as --archive or LOG names it, and as the program's lines do.
  const std::string& Archive() const { return archive_; }
  std::string File(const std::string& name) const { return dir.File(name); }

  // The frames the archive holds (committed), 0 before it is made.
  std::int64_t FrameCount() {
    if (GetParam() == Store::Server) {
      PgConnection& db = database_.Db();
      if (db.Query("SELECT 1 FROM pg_tables WHERE tablename = 'frames'").Rows() == 0) return 0;
      return db.Query("SELECT count(*) FROM frames").Integer(0, 0);
    }
    if (!std::filesystem::exists(archive_)) return 0;
    SqliteDatabase db(archive_, SqliteAccess::ReadOnly);
    db.WaitWhileBusy(std::chrono::milliseconds(10000));
    if (db.QueryInteger("SELECT count(*) FROM sqlite_schema WHERE name = 'frames'") == 0) return 0;
    return db.QueryInteger("SELECT count(*) FROM frames");
  }

  // The rows of a query, every value as text ("NULL" for none); the same
  // SQL on both stores (times through TimeText).
  Rows Query(const std::string& sql) {
    if (GetParam() == Store::Server) return QueryRows(database_.Db(), sql);
    return QueryArchiveFile(archive_, sql);
  }
  // The server's database, for what only a server can say.
  PgConnection& Db() { return database_.Db(); }
  std::int64_t Count(const std::string& table) {
    return std::stoll(Query("SELECT count(*) FROM " + table)[0][0]);
  }
  // A receive-time column as the file keeps it ("2026-12-01T10:00:20Z").
  std::string TimeText(const std::string& column) const {
    if (GetParam() == Store::File) return column;
    return "to_char(" + column + ", 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";
  }

  // Waits up to 30 s for the archive to hold `count` frames.
  bool HoldsFrames(std::int64_t count) {
    for (int i = 0; i < 600; ++i) {
      if (FrameCount() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Counts the commits other programs make to the archive from now on
  // (which must exist): the file's data version, the server's notices.
  class CommitCounter {
   public:
    explicit CommitCounter(ArchiveStoreTest& test) : test_(test) {
      if (test.GetParam() == Store::Server) {
        test.database_.Db().Execute(std::string("LISTEN ") + kArchiveNotifyChannel);
      } else {
        file_ = std::make_unique<SqliteDatabase>(test.archive_, SqliteAccess::ReadOnly);
        version_ = file_->QueryInteger("PRAGMA data_version");
      }
    }
    // The commits seen so far; to be asked often on a file, whose data
    // version tells only that something changed since last asked.
    int Seen() {
      if (file_) {
        const std::int64_t now = file_->QueryInteger("PRAGMA data_version");
        if (now != version_) ++seen_;
        version_ = now;
        return seen_;
      }
      PGconn* db = test_.database_.Db().Handle();
      PQconsumeInput(db);
      while (PGnotify* notify = PQnotifies(db)) {
        ++seen_;
        PQfreemem(notify);
      }
      return seen_;
    }

   private:
    ArchiveStoreTest& test_;
    std::unique_ptr<SqliteDatabase> file_;
    std::int64_t version_ = 0;
    int seen_ = 0;
  };

  TempDir dir;

 private:
  TestDatabase database_;
  std::string archive_;
};

}  // namespace kestrovan::testing
