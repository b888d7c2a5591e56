#pragma once

#include <string>

#include "archive/mission_archive.h"
#include "server/pg_connection.h"

namespace kestrovan {

// A time range on the server. COPY and DECLARE take no parameters, so the
// limits are handed over (bound) as settings of the transaction, and the
// SQL reads them with current_setting: no value enters the SQL text.

// Sets the range's limits for the transaction in progress.
void SetServerRange(PgConnection& db, const TimeRange& range);

// The condition on a timestamptz `column` ("true" for everything).
std::string ServerRangeCondition(const TimeRange& range, const std::string& column);

// Archive order on the server, served by the index frames_in_archive_order.
inline constexpr const char* kServerArchiveOrder =
    " ORDER BY received_utc IS NULL, received_utc, id";

// A timestamptz column as the archive's text ("2026-12-01T10:14:00Z"); the
// connection's time zone is UTC.
std::string ServerUtcText(const std::string& column);

}  // namespace kestrovan
