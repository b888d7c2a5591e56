#include "server/pg_connection.h"

#include <cctype>
#include <cstdlib>

namespace kestrovan {

std::string PgReason(std::string_view message) {
  std::string_view line = message.substr(0, message.find('\n'));
  for (std::string_view prefix : {"FATAL:  ", "ERROR:  "}) {
    if (line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
  }
  // libpq: 'connection to server at "host" (addr), port 5432 failed: Connection refused'.
  if (line.substr(0, 21) == "connection to server ") {
    if (const auto failed = line.find(" failed: "); failed != std::string_view::npos) {
      line.remove_prefix(failed + 9);
    }
  }
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
    line.remove_suffix(1);
  }
  std::string reason(line);
  if (reason.empty()) return "no answer from the server";
  if (std::isupper(static_cast<unsigned char>(reason[0])) &&
      (reason.size() < 2 || std::islower(static_cast<unsigned char>(reason[1])))) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}

std::int64_t PgResult::Integer(int row, int column) const {
  return std::stoll(std::string(Text(row, column)));
}

std::int64_t PgResult::Affected() const {
  const char* count = PQcmdTuples(result_);
  return count[0] == '\0' ? 0 : std::stoll(count);
}

PgConnection::PgConnection(const std::string& conninfo, const char* applicationName) {
  // A keyword before dbname gives way to the URL's own value; one after it
  // overrides the URL. The default timeout goes first, and is left out when
  // PGCONNECT_TIMEOUT says how long. Text goes both ways as UTF-8, whatever
  // the client's locale says.
  const char* keywords[] = {"connect_timeout", "dbname",          "fallback_application_name",
                            "options",         "client_encoding", nullptr};
  const char* values[] = {kDefaultConnectTimeoutSeconds,
                          conninfo.c_str(),
                          applicationName,
                          "-c TimeZone=UTC",
                          "UTF8",
                          nullptr};
  const char* environmentTimeout = std::getenv("PGCONNECT_TIMEOUT");
  const int first = environmentTimeout != nullptr && environmentTimeout[0] != '\0' ? 1 : 0;
  // expand_dbname: the URL's own parts (host, user, sslmode ...) count, and
  // libpq finds the password itself (PGPASSWORD, ~/.pgpass, a service file).
  conn_ = PQconnectdbParams(keywords + first, values + first, 1);
  if (conn_ == nullptr) throw PgError("out of memory");
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string reason = PgReason(PQerrorMessage(conn_));
    PQfinish(conn_);
    conn_ = nullptr;
    throw PgError(reason);
  }
  // Notices (a table already there, ...) are the program's business only.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
  if (copyRow_ != nullptr) PQfreemem(copyRow_);
  if (conn_ != nullptr) PQfinish(conn_);
}

void PgConnection::Fail(const PGresult* result) const {
  const char* message = result != nullptr ? PQresultErrorMessage(result) : "";
  if (message == nullptr || message[0] == '\0') message = PQerrorMessage(conn_);
  const char* code = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  throw PgError(PgReason(message), code != nullptr ? code : "");
}

void PgConnection::Execute(const std::string& sql) {
  PgResult result(PQexec(conn_, sql.c_str()));
  const ExecStatusType status = result.Status();
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result.Raw());
}

PgResult PgConnection::Query(const std::string& sql, const std::vector<PgParameter>& parameters) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const PgParameter& p : parameters) values.push_back(p ? p->c_str() : nullptr);
  PgResult result(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
  const ExecStatusType status = result.Status();
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result.Raw());
  return result;
}

void PgConnection::StartCopy(const std::string& sql) {
  PgResult result(PQexec(conn_, sql.c_str()));
  if (result.Status() != PGRES_COPY_IN) Fail(result.Raw());
}

void PgConnection::PutCopyData(std::string_view rows) {
  if (PQputCopyData(conn_, rows.data(), static_cast<int>(rows.size())) != 1) Fail();
}

void PgConnection::EndCopy() {
  if (PQputCopyEnd(conn_, nullptr) != 1) Fail();
  // The COPY's own result, then the end of the command.
  PgResult result(PQgetResult(conn_));
  if (result.Status() != PGRES_COMMAND_OK) Fail(result.Raw());
  while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
}

void PgConnection::StartCopyOut(const std::string& sql) {
  PgResult result(PQexec(conn_, sql.c_str()));
  if (result.Status() != PGRES_COPY_OUT) Fail(result.Raw());
}

bool PgConnection::NextCopyRow(std::string_view& row, bool text) {
  if (copyRow_ != nullptr) {
    PQfreemem(copyRow_);
    copyRow_ = nullptr;
  }
  const int length = PQgetCopyData(conn_, &copyRow_, 0);
  if (length > 0) {
    row = std::string_view(copyRow_, static_cast<std::size_t>(length));
    if (text && !row.empty() && row.back() == '\n') row.remove_suffix(1);
    return true;
  }
  if (length == -2) Fail();
  // The end of the COPY: its result says whether it went well.
  PgResult result(PQgetResult(conn_));
  if (result.Status() != PGRES_COMMAND_OK) Fail(result.Raw());
  while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
  return false;
}

void PgConnection::RollbackQuietly() {
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return;
  // A COPY still open is ended as failed, which aborts its transaction.
  if (PQtransactionStatus(conn_) == PQTRANS_ACTIVE) {
    PQputCopyEnd(conn_, "abandoned");
    while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
  }
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
}

}  // namespace kestrovan
