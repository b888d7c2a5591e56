#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive_types.h"

namespace kestrovan {

// What the server (or libpq) answered when a call failed, in its own words
// without libpq's "ERROR:" prefix and hints ("relation ... does not exist",
// "server closed the connection unexpectedly").
class PgError : public StoreError {
 public:
  explicit PgError(const std::string& reason, std::string sqlState = {})
      : StoreError(reason), sqlState_(std::move(sqlState)) {}
  // The server's code of the error ("23505"), empty when the failure was the
  // connection's or libpq's own.
  const std::string& SqlState() const { return sqlState_; }

 private:
  std::string sqlState_;
};

// The codes the program tells apart.
inline constexpr const char* kUniqueViolation = "23505";
inline constexpr const char* kDeadlockDetected = "40P01";

// A query's answer, cleared with the object.
class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result) {}
  PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  PgResult& operator=(PgResult&&) = delete;
  ~PgResult() { PQclear(result_); }

  const PGresult* Raw() const { return result_; }
  ExecStatusType Status() const { return PQresultStatus(result_); }
  int Rows() const { return PQntuples(result_); }
  bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  std::string_view Text(int row, int column) const {
    return {PQgetvalue(result_, row, column),
            static_cast<std::size_t>(PQgetlength(result_, row, column))};
  }
  std::int64_t Integer(int row, int column) const;
  // The rows a command changed (INSERT, UPDATE), as the server counted them.
  std::int64_t Affected() const;

 private:
  PGresult* result_;
};

// A parameter of a statement: text, or SQL NULL. Every value the user or a
// log gives goes to the server this way, never inside the SQL text.
using PgParameter = std::optional<std::string>;

// How long a connection may take to be made when neither its URL nor
// PGCONNECT_TIMEOUT says: an unreachable host is then said within seconds,
// not after the minutes TCP may take to give up.
inline constexpr const char* kDefaultConnectTimeoutSeconds = "10";

// One connection to the server, closed with the object. Every call throws
// PgError when it fails.
class PgConnection {
 public:
  // `conninfo`: a postgresql:// URL or keywords. The connection talks UTC
  // and names itself `applicationName` to the server's activity view.
  explicit PgConnection(const std::string& conninfo,
                        const char* applicationName = kDecoderApplicationName);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PGconn* Handle() const { return conn_; }
  // Statements without parameters (fixed SQL only).
  void Execute(const std::string& sql);
  // A statement with its parameters bound as $1, $2, ...
  PgResult Query(const std::string& sql, const std::vector<PgParameter>& parameters = {});

  // COPY ... FROM STDIN: Query starts it; rows are handed over in COPY's
  // text form, a buffer at a time; EndCopy finishes it.
  void StartCopy(const std::string& sql);
  void PutCopyData(std::string_view rows);
  void EndCopy();
  // COPY ... TO STDOUT: each row's text (without its line end) to `row`.
  // COPY takes no parameters: a value it needs is set before with
  // set_config (bound), and read in the SQL with current_setting.
  template <class RowSink>
  void CopyOut(const std::string& sql, RowSink row);
  // COPY ... TO STDOUT (FORMAT binary): each message's bytes as they came
  // (the first begins with the format's header; server/copy_binary.h).
  template <class RowSink>
  void CopyOutBinary(const std::string& sql, RowSink row);

  // Ends what is pending on a broken or failed connection without throwing.
  void RollbackQuietly();

 private:
  void StartCopyOut(const std::string& sql);
  // The next row of a COPY TO STDOUT, or nothing at its end; a text row
  // without its line end.
  bool NextCopyRow(std::string_view& row, bool text = true);
  [[noreturn]] void Fail(const PGresult* result = nullptr) const;

  PGconn* conn_ = nullptr;
  char* copyRow_ = nullptr;
};

template <class RowSink>
void PgConnection::CopyOut(const std::string& sql, RowSink row) {
  StartCopyOut(sql);
  std::string_view text;
  while (NextCopyRow(text)) row(text);
}

template <class RowSink>
void PgConnection::CopyOutBinary(const std::string& sql, RowSink row) {
  StartCopyOut(sql);
  std::string_view bytes;
  while (NextCopyRow(bytes, false)) row(bytes);
}

// The server's message for a failed connection or statement, in the form the
// program's messages use: the first line, without "FATAL:  " or "ERROR:  "
// and without libpq's "connection to server at ... failed: ", starting with
// a lower-case letter ("connection refused").
std::string PgReason(std::string_view message);

}  // namespace kestrovan
