#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrovan {

// What SQLite answered when a call failed, with its own words for it
// ("database is locked", "file is not a database").
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// One connection to a database file, closed with the object.
class SqliteDatabase {
 public:
  // Opens `path` with sqlite3_open_v2's `flags`; throws SqliteError.
  SqliteDatabase(const std::string& path, int flags);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs statements that return no rows; throws SqliteError.
  void Execute(const std::string& sql);
  // The single integer a query such as "PRAGMA user_version" returns.
  std::int64_t QueryInteger(const std::string& sql);
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int Changes() const { return sqlite3_changes(db_); }
  bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

  // Throws the connection's last error when `code` is not a success.
  void Check(int code) const;
  // The connection's last error in SQLite's words, with the system's reason
  // where SQLite met one ("disk I/O error (File too large)").
  std::string ErrorText() const;

 private:
  sqlite3* db_ = nullptr;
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
  // The bytes as a BLOB, for text that is not UTF-8.
  void BindBlob(int index, std::string_view bytes);
  void BindNull(int index);

  // True while there is a row to read; false when the statement is done.
  bool Step();
  // Ready to run again, its parameters kept.
  void Reset();

  int ColumnCount() const { return sqlite3_column_count(statement_); }
  bool IsNull(int column) const;
  std::int64_t Integer(int column) const;
  double Real(int column) const;
  std::string_view Text(int column) const;

 private:
  SqliteDatabase& db_;
  sqlite3_stmt* statement_ = nullptr;
};

// A transaction that rolls back unless committed: an exception or an early
// return leaves the database as it was before Begin.
class SqliteTransaction {
 public:
  // IMMEDIATE takes the write lock at once, so two writers queue up (each
  // waiting its busy timeout) instead of failing halfway.
  explicit SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }
  ~SqliteTransaction() {
    if (open_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void Commit() {
    db_.Execute("COMMIT");
    open_ = false;
  }

 private:
  SqliteDatabase& db_;
  bool open_ = true;
};

}  // namespace kestrovan
