// The roles docs/archive.md tells an administrator to make: its GRANTs, run
// as written, let a station import and upload and a reader only read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/decode_program.h"
#include "server_database.h"
#include "server_test_logs.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::ProgramResult;
using testing::SeededFrames;
using testing::StampedLog;
using testing::WriteFile;

// The GRANT and REVOKE lines of the server section of docs/archive.md.
std::vector<std::string> DocumentedGrants() {
  // The path is resolved from the source tree. If the file cannot be opened, no lines are read and
  // the list comes back empty, which the size check in the test then rejects.
  std::ifstream doc(std::string(KESTROVAN_SOURCE_DIR) + "/docs/archive.md");
  std::vector<std::string> grants;
  for (std::string line; std::getline(doc, line);) {
    // rfind at position 0 is a prefix test, so only lines that begin with GRANT or REVOKE are
    // taken.
    if (line.rfind("GRANT ", 0) == 0 || line.rfind("REVOKE ", 0) == 0) grants.push_back(line);
  }
  return grants;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Searching on from just past the inserted text means a replacement that contains `from`
  // (kestrovan_reader becoming kestrovan_reader_<pid>) is not matched again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class ServerRolesTest : public testing::ServerTest {
 protected:
  // Roles are dropped only if the test created them, and only after the base teardown, since
  // PostgreSQL refuses to drop a role that still holds privileges.
  void TearDown() override {
    if (!importer_.empty()) {
      ServerTest::TearDown();
      Admin().Execute("DROP ROLE IF EXISTS " + importer_);
      Admin().Execute("DROP ROLE IF EXISTS " + reader_);
      return;
    }
    ServerTest::TearDown();
  }
  ProgramResult As(const std::string& role, const std::vector<std::string>& args) {
    // PGUSER and PGPASSWORD make the program connect as `role`. LC_ALL=C keeps server errors in
    // English so "permission denied" can be matched.
    return Decode(args, {"LC_ALL=C", "PGUSER=" + role, "PGPASSWORD=station-secret"});
  }
  std::string importer_, reader_;
  testing::TempDir dir;
};

TEST_F(ServerRolesTest, TheDocumentedGrantsLetStationsImportAndReadersOnlyRead) {
  // Roles are shared by the whole cluster, so the process id keeps names from clashing between
  // concurrent runs.
  const std::string id = std::to_string(getpid());
  importer_ = "kestrovan_station_" + id;
  reader_ = "kestrovan_reader_" + id;
  for (const std::string& role : {importer_, reader_}) {
    Admin().Execute("DROP ROLE IF EXISTS " + role);
    Admin().Execute("CREATE ROLE " + role + " LOGIN PASSWORD 'station-secret'");
  }
  const std::vector<std::string> frames = SeededFrames(31, 400);
  // The owner's first import makes the tables.
  WriteFile(dir.File("first.txt"), StampedLog({frames.begin(), frames.begin() + 200}, 1000));
  // The owner imports before the GRANTs run, because they need the tables to exist.
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", dir.File("first.txt")}).exitCode, 0);
  const std::vector<std::string> grants = DocumentedGrants();
  ASSERT_GE(grants.size(), 5u);
  for (const std::string& grant : grants) {
    std::string sql = Replaced(grant, "kestrovan_reader", reader_);
    // These narrow patterns rename only the role kestrovan, not kestrovan_reader or other words
    // that contain it.
    sql = Replaced(sql, "kestrovan,", importer_ + ",");
    sql = Replaced(sql, "TO kestrovan;", "TO " + importer_ + ";");
    sql = Replaced(sql, "DATABASE mission", "DATABASE " + DatabaseName());
    Db().Execute(sql);
  }

  // A station: new frames, one heard earlier than before, a log that grew,
  // an upload.
  std::string log = StampedLog({frames.begin() + 150, frames.begin() + 300}, 0);
  WriteFile(dir.File("station.txt"), log);
  ProgramResult r = As(importer_, {"--archive", Url(), "--no-report", dir.File("station.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The grown log has 150 + 1 = 151 frame lines. Its new frames are 200..299 (first.txt held
  // 0..199) plus frame 350, so 101.
  WriteFile(dir.File("station.txt"), log + frames[350] + "\n");
  r = As(importer_, {"--archive", Url(), "--no-report", dir.File("station.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Query("SELECT frame_lines, new_frames FROM logs WHERE path LIKE '%station.txt'"),
            (testing::Rows{{"151", "101"}}));
  // The station heard frames 150..249 before 00:16:40: 50 of them held
  // before with later times, 50 new.
  EXPECT_EQ(Query("SELECT count(*) FROM frames WHERE received_utc < '2026-12-01 00:16:40+00'"),
            (testing::Rows{{"100"}}));
  // Frames 300..399 go into a local file first. Uploading it brings the server to 400 frames,
  // frame 350 being held already.
  WriteFile(dir.File("more.txt"), StampedLog({frames.begin() + 300, frames.end()}, 5000));
  ASSERT_EQ(
      Decode({"--archive", dir.File("s.sqlite"), "--no-report", dir.File("more.txt")}).exitCode, 0);
  r = As(importer_, {"--archive", Url(), "--no-report", dir.File("s.sqlite")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count("frames"), 400);

  // A reader reads, and cannot write.
  r = As(reader_, {"--no-report", "--csv", dir.File("all.csv"), Url()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "400 frames decoded\n");
  // Writing as the reader must fail, and the error must not leak its password.
  r = As(reader_, {"--archive", Url(), "--no-report", dir.File("more.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("station-secret"), std::string::npos) << r.err;
  // The three logs are first.txt, station.txt (one row despite growing) and more.txt; the reader's
  // failed import added none.
  EXPECT_EQ(Count("logs"), 3);
}

}  // namespace
}  // namespace kestrovan
