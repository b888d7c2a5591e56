#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "archive/archive_types.h"

// SQLite's own types stay inside sqlite_database.cpp: the rest of the
// program talks to the archive's file through these classes only.
struct sqlite3;
struct sqlite3_stmt;

namespace kestrovan {

// What SQLite answered when a call failed, with its own words for it
// ("database is locked", "file is not a database").
class SqliteError : public StoreError {
 public:
  SqliteError(int code, const std::string& what) : StoreError(what), code_(code) {}
  // SQLite's extended result code.
  int Code() const { return code_; }

  // Another connection holds the file (or a table of it) just now: trying
  // again later may work.
  bool Busy() const;
  // The file could not be opened, or not for writing.
  bool CannotOpenOrWrite() const;
  // A read-only connection met the journal of a write that was cut short,
  // which only a connection that may write can roll back.
  bool HotJournal() const;
  // SQLite's general words for the code, without the connection's details
  // ("unable to open database file").
  std::string GeneralText() const;

 private:
  int code_;
};

// How a connection opens its file.
enum class SqliteAccess { ReadOnly, ReadWrite, Create };
// Whether the name is a path, or an SQLite URI ("file:x.sqlite?mode=ro").
enum class SqliteName { Path, Uri };

// One connection to a database file, closed with the object. It is used by
// one thread at a time.
class SqliteDatabase {
 public:
  // Opens `name` (a path: one that looks like a URI is still a path);
  // throws SqliteError.
  SqliteDatabase(const std::string& name, SqliteAccess access, SqliteName kind = SqliteName::Path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs statements that return no rows; throws SqliteError.
  void Execute(const std::string& sql);
  // The same, for clean-ups whose failure leaves nothing to tell (the error
  // is dropped): false when it failed.
  bool ExecuteQuietly(const std::string& sql) noexcept;
  // The single integer a query such as "PRAGMA user_version" returns.
  std::int64_t QueryInteger(const std::string& sql);
  std::int64_t LastInsertId() const;
  int Changes() const;
  bool InTransaction() const;
  // SQLite opens a file it may not write read-only without a word: this
  // throws SqliteError ("attempt to write a readonly database") then.
  void RequireWritable() const;

  // While another connection holds the file, SQLite asks `keepWaiting` with
  // the number of times it asked before in this wait: true waits a little
  // and tries again, false gives up ("database is locked").
  void WaitWhileBusy(std::function<bool(int)> keepWaiting);
  // Or simply waits up to `limit` before giving up.
  void WaitWhileBusy(std::chrono::milliseconds limit);

  // Moves everything committed from the WAL into the file and empties the
  // WAL (waiting as WaitWhileBusy says). Throws SqliteError; Busy() when
  // other connections kept it from finishing.
  void CheckpointAndTruncate();

  // Throws the connection's last error when `code` is not a success.
  void Check(int code) const;
  // The connection's last error in SQLite's words, with the system's reason
  // where SQLite met one ("disk I/O error (File too large)").
  std::string ErrorText() const;

 private:
  friend class SqliteStatement;
  static int OnBusy(void* database, int count);

  sqlite3* db_ = nullptr;
  std::function<bool(int)> keepWaiting_;
};

// A prepared statement, finalized with the object. Parameters and columns
// count as SQLite counts them: parameters from 1, columns from 0.
class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void Bind(int index, std::int64_t value);
  void Bind(int index, double value);
  // SQLite keeps its own copy of the text.
  void Bind(int index, std::string_view text);
  // Without a copy, for text bound anew before every Step: it must stay
  // unchanged until that Step has run.
  void BindWithoutCopy(int index, std::string_view text);
  // The bytes as a BLOB, for text that is not UTF-8.
  void BindBlob(int index, std::string_view bytes);
  void BindNull(int index);

  // True while there is a row to read; false when the statement is done.
  bool Step();
  // Ready to run again, its parameters kept.
  void Reset();

  int ColumnCount() const;
  bool IsNull(int column) const;
  std::int64_t Integer(int column) const;
  double Real(int column) const;
  std::string_view Text(int column) const;

 private:
  void Bound(int code);  // a bind's result

  SqliteDatabase& db_;
  sqlite3_stmt* statement_ = nullptr;
};

// A write transaction that rolls back unless committed: an exception or an
// early return leaves the database as it was before it began. IMMEDIATE
// takes the write lock at once, so two writers queue up (each waiting as its
// connection waits while busy) instead of failing halfway.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void Commit();
  // Gives the changes up now; the object is then done.
  void Rollback() noexcept;
  bool Open() const { return open_; }

 private:
  SqliteDatabase& db_;
  bool open_ = true;
};

// Reads that see one moment of the database, even while another program
// writes it (a WAL reader keeps its snapshot until the read ends). Inside a
// transaction already open, the reads belong to that one and this does
// nothing.
class SqliteReadSnapshot {
 public:
  explicit SqliteReadSnapshot(SqliteDatabase& db);
  ~SqliteReadSnapshot();
  SqliteReadSnapshot(const SqliteReadSnapshot&) = delete;
  SqliteReadSnapshot& operator=(const SqliteReadSnapshot&) = delete;

 private:
  SqliteDatabase& db_;
  bool own_;
};

}  // namespace kestrovan
