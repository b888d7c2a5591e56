#pragma once

#include <string>

#include "archive/archive_types.h"
#include "server/pg_connection.h"

namespace kestrovan {

// A time range on the server. COPY and DECLARE take no parameters, so the
// limits are handed over (bound) as settings of the transaction, and the
// SQL reads them with current_setting: no value enters the SQL text.

// Sets the range's limits for the transaction in progress.
void SetServerRange(PgConnection& db, const TimeRange& range);

// The condition on a timestamptz `column` ("true" for everything).
std::string ServerRangeCondition(const TimeRange& range, const std::string& column);

// A timestamptz column as the archive's text ("2026-12-01T10:14:00Z"); the
// connection's time zone is UTC.
std::string ServerUtcText(const std::string& column);

}  // namespace kestrovan
