#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/pg_connection.h"

namespace kestrovan::testing {

using Rows = std::vector<std::vector<std::string>>;

// The rows of a query, every value as text ("NULL" for none).
inline Rows QueryRows(PgConnection& db, const std::string& sql) {
  const PgResult result = db.Query(sql);
  Rows rows;
  for (int r = 0; r < result.Rows(); ++r) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < PQnfields(result.Raw()); ++c) {
      row.push_back(result.IsNull(r, c) ? "NULL" : std::string(result.Text(r, c)));
    }
  }
  return rows;
}

// A database of its own on the server libpq's environment names, dropped
// with the object.
class TestDatabase {
 public:
  TestDatabase() = default;
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  ~TestDatabase() { Drop(); }

  // Drops the database now (a test's roles go only after it).
  void Drop() {
    if (admin_ && !name_.empty()) {
      db_.reset();
      admin_->Execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
      name_.clear();
    }
  }

  // Makes the database, or says why there is none.
  std::optional<std::string> Create() {
    try {
      admin_ = std::make_unique<PgConnection>("dbname=postgres connect_timeout=5");
    } catch (const PgError& e) {
      return std::string("no PostgreSQL server reachable (") + e.what() +
             "): scripts/test runs these tests in a throwaway cluster made by pg_virtualenv";
    }
    static std::atomic<int> counter{0};
    name_ = "kestrovan_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    admin_->Execute("DROP DATABASE IF EXISTS " + name_);
    admin_->Execute("CREATE DATABASE " + name_);
    url_ = "postgresql:///" + name_;
    return std::nullopt;
  }

  // The URL of the database: host, port, user and password come from the
  // environment, as a station's would from its ~/.pgpass.
  const std::string& Url() const { return url_; }
  const std::string& Name() const { return name_; }
  PgConnection& Admin() { return *admin_; }
  // A connection of the test's own to the database.
  PgConnection& Db() {
    if (!db_) db_ = std::make_unique<PgConnection>("dbname=" + name_);
    return *db_;
  }

 private:
  std::unique_ptr<PgConnection> admin_;
  std::unique_ptr<PgConnection> db_;
  std::string name_;
  std::string url_;
};

// A database of its own for each test, dropped afterwards. A test without a
// server skips, saying why.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> none = database_.Create()) GTEST_SKIP() << *none;
  }
  void TearDown() override { database_.Drop(); }

  const std::string& Url() const { return database_.Url(); }
  const std::string& DatabaseName() const { return database_.Name(); }
  PgConnection& Admin() { return database_.Admin(); }
  PgConnection& Db() { return database_.Db(); }
  Rows Query(const std::string& sql) { return QueryRows(Db(), sql); }
  std::int64_t Count(const std::string& table) {
    return std::stoll(Query("SELECT count(*) FROM " + table)[0][0]);
  }

 private:
  TestDatabase database_;
};

}  // namespace kestrovan::testing
