#pragma once

#include <string>
#include <string_view>

namespace kestrovan {

// The advisory locks by which the server's writers of one station's logs
// wait for each other, so that the second finds the first's log row (a log
// is known by its station and bytes, and a row not yet committed is seen by
// nobody else). Taken for the transaction, before any row is locked.
//
// An importer of a log of at least a head (kLogHeadBytes) takes its
// station's short-logs lock shared, then the (station, head) lock; an
// importer of a shorter log, which may be the beginning of a long one,
// takes the short-logs lock alone and exclusive. An upload takes the
// short-logs lock of each station it brings logs of, exclusive: every
// importer of those stations waits for it, and it for them.
//
// `station` and `head` are SQL expressions (a parameter such as $1, or a
// column); a station of NULL shares the lock of ''.
enum class LockMode { Exclusive, Shared };
std::string ShortLogsLockKeySql(std::string_view station);
std::string LockShortLogsSql(std::string_view station, LockMode mode);
std::string LockHeadSql(std::string_view station, std::string_view head);

}  // namespace kestrovan
