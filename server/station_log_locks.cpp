#include "server/station_log_locks.h"

namespace kestrovan {

namespace {

// A 64-bit key of the station and what is locked of its logs ('short', or
// a head's 64 hex digits). Two keys that collide only make writers of
// unrelated logs wait for each other.
std::string StationKeySql(std::string_view station, std::string_view what) {
  return "hashtextextended(coalesce(" + std::string(station) + ", '') || chr(10) || " +
         std::string(what) + ", 0)";
}

}  // namespace

std::string ShortLogsLockKeySql(std::string_view station) {
  return StationKeySql(station, "'short'");
}

std::string LockShortLogsSql(std::string_view station, LockMode mode) {
  return std::string(mode == LockMode::Shared ? "SELECT pg_advisory_xact_lock_shared("
                                              : "SELECT pg_advisory_xact_lock(") +
         ShortLogsLockKeySql(station) + ")";
}

std::string LockHeadSql(std::string_view station, std::string_view head) {
  return "SELECT pg_advisory_xact_lock(" + StationKeySql(station, head) + ")";
}

}  // namespace kestrovan
