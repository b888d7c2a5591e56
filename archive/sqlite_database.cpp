#include "archive/sqlite_database.h"

#include <sqlite3.h>

#include <cstring>

namespace kestrovan {

namespace {

int OpenFlags(SqliteAccess access) {
  // URIs are always allowed; a path is made plain instead (below).
  const int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  switch (access) {
    case SqliteAccess::ReadOnly:
      return flags | SQLITE_OPEN_READONLY;
    case SqliteAccess::ReadWrite:
      return flags | SQLITE_OPEN_READWRITE;
    case SqliteAccess::Create:
      return flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  return flags | SQLITE_OPEN_READONLY;
}

// SQLite counts every allocation under one process-wide mutex for
// sqlite3_memory_used(), which nothing here asks; an import allocates a few
// times a frame. This can only be said before SQLite's first use, so it is
// said before the first database opens (all of them open here).
void LeaveAllocationsUncounted() {
  static const int said = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  static_cast<void>(said);
}

}  // namespace

bool SqliteError::Busy() const {
  const int primary = code_ & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqliteError::CannotOpenOrWrite() const {
  const int primary = code_ & 0xFF;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY;
}

bool SqliteError::HotJournal() const {
  return code_ == SQLITE_READONLY_ROLLBACK;
}

std::string SqliteError::GeneralText() const {
  return sqlite3_errstr(code_);
}

SqliteDatabase::SqliteDatabase(const std::string& name, SqliteAccess access, SqliteName kind) {
  // Without SQLITE_OPEN_URI a name is a path; with it, only a "file:" name
  // is a URI, so that is all a path must not begin with.
  const std::string opened =
      kind == SqliteName::Path && name.rfind("file:", 0) == 0 ? "./" + name : name;
  LeaveAllocationsUncounted();
  const int code = sqlite3_open_v2(opened.c_str(), &db_, OpenFlags(access), nullptr);
  if (code != SQLITE_OK) {
    const std::string why = db_ != nullptr ? ErrorText() : sqlite3_errstr(code);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(code, why);
  }
  sqlite3_extended_result_codes(db_, 1);
}

SqliteDatabase::~SqliteDatabase() {
  sqlite3_close_v2(db_);
}

void SqliteDatabase::Check(int code) const {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  throw SqliteError(code, ErrorText());
}

std::string SqliteDatabase::ErrorText() const {
  std::string text = sqlite3_errmsg(db_);
  // Only errors that come from the file system carry the system's reason;
  // others ("database is locked") leave a stale errno behind.
  switch (sqlite3_errcode(db_) & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
      if (const int error = sqlite3_system_errno(db_); error != 0) {
        text += std::string(" (") + std::strerror(error) + ")";
      }
      break;
    default:
      break;
  }
  return text;
}

void SqliteDatabase::Execute(const std::string& sql) {
  Check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr));
}

bool SqliteDatabase::ExecuteQuietly(const std::string& sql) noexcept {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t SqliteDatabase::QueryInteger(const std::string& sql) {
  SqliteStatement statement(*this, sql);
  return statement.Step() ? statement.Integer(0) : 0;
}

std::int64_t SqliteDatabase::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

int SqliteDatabase::Changes() const {
  return sqlite3_changes(db_);
}

bool SqliteDatabase::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

void SqliteDatabase::RequireWritable() const {
  if (sqlite3_db_readonly(db_, "main") == 1) {
    throw SqliteError(SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY));
  }
}

int SqliteDatabase::OnBusy(void* database, int count) {
  return static_cast<SqliteDatabase*>(database)->keepWaiting_(count) ? 1 : 0;
}

void SqliteDatabase::WaitWhileBusy(std::function<bool(int)> keepWaiting) {
  keepWaiting_ = std::move(keepWaiting);
  sqlite3_busy_handler(db_, keepWaiting_ ? &SqliteDatabase::OnBusy : nullptr, this);
}

void SqliteDatabase::WaitWhileBusy(std::chrono::milliseconds limit) {
  keepWaiting_ = nullptr;
  sqlite3_busy_timeout(db_, static_cast<int>(limit.count()));
}

void SqliteDatabase::CheckpointAndTruncate() {
  int walFrames = 0, moved = 0;
  Check(sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &walFrames, &moved));
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, std::string_view sql) : db_(db) {
  db_.Check(sqlite3_prepare_v3(db_.db_, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

// An import binds some forty values a frame: the check of each stays here,
// without a call, until one fails.
void SqliteStatement::Bound(int code) {
  if (code != SQLITE_OK) [[unlikely]] {
    db_.Check(code);
  }
}

void SqliteStatement::Bind(int index, std::int64_t value) {
  Bound(sqlite3_bind_int64(statement_, index, value));
}

void SqliteStatement::Bind(int index, double value) {
  Bound(sqlite3_bind_double(statement_, index, value));
}

void SqliteStatement::Bind(int index, std::string_view text) {
  Bound(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT));
}

void SqliteStatement::BindWithoutCopy(int index, std::string_view text) {
  Bound(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC));
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  Bound(sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

void SqliteStatement::BindNull(int index) {
  Bound(sqlite3_bind_null(statement_, index));
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The statement is reset so that it can be stepped again after the error.
  const std::string why = db_.ErrorText();
  sqlite3_reset(statement_);
  throw SqliteError(code, why);
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
}

int SqliteStatement::ColumnCount() const {
  return sqlite3_column_count(statement_);
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::Real(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string_view SqliteStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) {
  db_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  Rollback();
}

void SqliteTransaction::Commit() {
  db_.Execute("COMMIT");
  open_ = false;
}

void SqliteTransaction::Rollback() noexcept {
  if (!open_) return;
  db_.ExecuteQuietly("ROLLBACK");
  open_ = false;
}

SqliteReadSnapshot::SqliteReadSnapshot(SqliteDatabase& db) : db_(db), own_(!db.InTransaction()) {
  if (own_) db_.Execute("BEGIN");
}

SqliteReadSnapshot::~SqliteReadSnapshot() {
  // Nothing was written: ending the read cannot lose anything.
  if (own_) db_.ExecuteQuietly("COMMIT");
}

}  // namespace kestrovan
