#include "archive/sqlite_database.h"

#include <cstring>

namespace kestrovan {

SqliteDatabase::SqliteDatabase(const std::string& path, int flags) {
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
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

std::int64_t SqliteDatabase::QueryInteger(const std::string& sql) {
  SqliteStatement statement(*this, sql);
  return statement.Step() ? statement.Integer(0) : 0;
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, std::string_view sql) : db_(db) {
  db_.Check(sqlite3_prepare_v3(db_.Handle(), sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

void SqliteStatement::Bind(int index, std::int64_t value) {
  db_.Check(sqlite3_bind_int64(statement_, index, value));
}

void SqliteStatement::Bind(int index, double value) {
  db_.Check(sqlite3_bind_double(statement_, index, value));
}

void SqliteStatement::Bind(int index, std::string_view text) {
  db_.Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT));
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  db_.Check(sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

void SqliteStatement::BindNull(int index) {
  db_.Check(sqlite3_bind_null(statement_, index));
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

}  // namespace kestrovan
