/*
 * Passes a time range to the server as settings local to the transaction, and builds SQL that
 * reads them back, so SetServerRange must run inside the transaction and before the statement
 * using the condition.
 */
#include "server/server_range.h"

namespace kestrovan {

void SetServerRange(PgConnection& db, const TimeRange& range) {
  db.Query(
      "SELECT set_config('kestrovan.since', $1, true), set_config('kestrovan.until', $2, true)",
      {range.Since ? FormatUtc(*range.Since) : "", range.Until ? FormatUtc(*range.Until) : ""});
}

std::string ServerRangeCondition(const TimeRange& range, const std::string& column) {
  // Starting from "true" lets each limit append an AND; with no limit the condition is just
  // "true".
  std::string condition = "true";
  if (range.Since) {
    condition += " AND " + column + " >= current_setting('kestrovan.since')::timestamptz";
  }
  if (range.Until) {
    condition += " AND " + column + " <= current_setting('kestrovan.until')::timestamptz";
  }
  return condition;
}

std::string ServerUtcText(const std::string& column) {
  return "to_char(" + column + ", 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";
}

}  // namespace kestrovan
