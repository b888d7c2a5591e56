// How a connection presents itself to the server: the name the server's
// activity view shows for it, and how long it may take to be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "server/pg_connection.h"
#include "server/server_archive.h"
#include "server/server_archive_reads.h"
#include "server_database.h"

namespace kestrovan {
namespace {

using testing::ServerTest;

// The value libpq used for one connection parameter of a live connection.
std::string ConnectionOption(const PgConnection& db, std::string_view keyword) {
  std::string value;
  PQconninfoOption* options = PQconninfo(db.Handle());
  for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
    if (keyword == o->keyword && o->val != nullptr) value = o->val;
  }
  PQconninfoFree(options);
  return value;
}

// PGCONNECT_TIMEOUT as a test sets it, put back as it was afterwards.
class EnvironmentTimeout {
 public:
  explicit EnvironmentTimeout(const char* value) {
    if (const char* was = std::getenv("PGCONNECT_TIMEOUT")) before_ = was;
    if (value != nullptr) {
      setenv("PGCONNECT_TIMEOUT", value, 1);
    } else {
      unsetenv("PGCONNECT_TIMEOUT");
    }
  }
  ~EnvironmentTimeout() {
    if (before_) {
      setenv("PGCONNECT_TIMEOUT", before_->c_str(), 1);
    } else {
      unsetenv("PGCONNECT_TIMEOUT");
    }
  }
  EnvironmentTimeout(const EnvironmentTimeout&) = delete;
  EnvironmentTimeout& operator=(const EnvironmentTimeout&) = delete;

 private:
  std::optional<std::string> before_;
};

class ServerConnectionTest : public ServerTest {};

TEST_F(ServerConnectionTest, TheTimeoutIsTenSecondsUnlessTheUrlOrTheEnvironmentSays) {
  struct Case {
    const char* name;
    const char* urlQuery;
    const char* environment;  // PGCONNECT_TIMEOUT, unset when null
    const char* used;
  };
  const Case cases[] = {
      {"neither says", "", nullptr, "10"},
      {"the URL says", "?connect_timeout=3", nullptr, "3"},
      {"the environment says", "", "7", "7"},
      {"both say: the URL wins", "?connect_timeout=3", "7", "3"},
      {"an empty environment value is none", "", "", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EnvironmentTimeout environment(c.environment);
    PgConnection db(Url() + c.urlQuery);
    EXPECT_EQ(ConnectionOption(db, "connect_timeout"), c.used);
  }
}

TEST_F(ServerConnectionTest, EachProgramNamesItsConnectionsInTheActivityView) {
  ServerArchive import;
  ASSERT_FALSE(import.Open(Url(), ServerArchive::Access::Writable));
  EXPECT_EQ(import.Connection().Query("SHOW application_name").Text(0, 0), "kestrovan-decode");

  // The window's reads, as another session of the server sees them.
  ServerArchiveReads window;
  ASSERT_FALSE(window.Open(Url(), kWindowApplicationName));
  const auto windowNames = [this] {
    return Query(
        "SELECT application_name FROM pg_stat_activity WHERE datname = current_database() AND "
        "pid <> pg_backend_pid() AND application_name <> 'kestrovan-decode'");
  };
  EXPECT_EQ(windowNames(), (testing::Rows{{"kestrovan-telemetry"}}));

  // A name the URL gives wins over either program's.
  ServerArchiveReads named;
  ASSERT_FALSE(named.Open(Url() + "?application_name=station-dl1abc", kWindowApplicationName));
  PgConnection decoder(Url() + "?application_name=station-dl1abc");
  EXPECT_EQ(decoder.Query("SHOW application_name").Text(0, 0), "station-dl1abc");
  EXPECT_EQ(Query("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                  "application_name = 'station-dl1abc'"),
            (testing::Rows{{"2"}}));
}

}  // namespace
}  // namespace kestrovan
