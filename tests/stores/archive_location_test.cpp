// What a name is, decided in one place for both programs.
#include "location/archive_location.h"

#include <gtest/gtest.h>

#include "archive/mission_archive.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

TEST(ArchiveLocation, EachNameIsALogAnArchiveFileOrAServerAndShownWithoutAPassword) {
  testing::TempDir dir;
  {
    MissionArchive made;
    ASSERT_FALSE(made.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  }
  testing::WriteFile(dir.File("pass.sqlite"), "10:00:00 kestrovan.org 00\n");  // a log, by content
  testing::WriteFile(dir.File("pass.txt"), "10:00:00 kestrovan.org 00\n");
  struct Case {
    std::string name;
    Place where;
    std::string shown;
    bool refused;
  };
  const Case cases[] = {
      {"-", Place::StandardInput, "standard input", false},
      {dir.File("pass.txt"), Place::Log, dir.File("pass.txt"), false},
      {dir.File("pass.sqlite"), Place::Log, dir.File("pass.sqlite"), false},
      {dir.File("missing.txt"), Place::Log, dir.File("missing.txt"), false},
      {dir.File("m.sqlite"), Place::ArchiveFile, dir.File("m.sqlite"), false},
      {"postgresql://reader@host/mission", Place::Server, "postgresql://reader@host/mission",
       false},
      {"postgres:///mission", Place::Server, "postgres:///mission", false},
      {"postgresql://kestrovan:s3cret@host/mission", Place::Server, "", true},
      {"postgresql://host/mission?password=s3cret", Place::Server, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ArchiveLocation location = Locate(BytePath(c.name));
    EXPECT_EQ(location.Where, c.where);
    EXPECT_EQ(location.Name, BytePath(c.name));
    EXPECT_EQ(location.IsArchive(), c.where == Place::ArchiveFile || c.where == Place::Server);
    EXPECT_EQ(location.Shown.find("s3cret"), std::string::npos) << location.Shown;
    if (!c.shown.empty()) {
      EXPECT_EQ(location.Shown, c.shown);
    }
    if (c.refused) {
      EXPECT_NE(location.Refused.find("must not hold a password"), std::string::npos);
      EXPECT_EQ(location.Refused.find("s3cret"), std::string::npos) << location.Refused;
    } else {
      EXPECT_EQ(location.Refused, "");
    }
  }
}

TEST(ArchiveLocation, AnArchiveToWriteIsAServerOrElseAFileItsContentNotRead) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("pass.txt"), "not an archive\n");
  for (const std::string& name : {dir.File("new.sqlite"), dir.File("pass.txt")}) {
    const ArchiveLocation location = LocateArchive(BytePath(name));
    EXPECT_EQ(location.Where, Place::ArchiveFile) << name;
    EXPECT_EQ(location.Shown, name);
  }
  const ArchiveLocation server = LocateArchive(BytePath("postgresql://u:s3cret@h/m"));
  EXPECT_EQ(server.Where, Place::Server);
  EXPECT_FALSE(server.Refused.empty());
}

TEST(ArchiveLocation, ReadsAreOpenedFromTheStoreTheNameLeadsTo) {
  testing::TempDir dir;
  {
    MissionArchive made;
    ASSERT_FALSE(made.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  }
  std::unique_ptr<ArchiveReads> reads;
  ASSERT_FALSE(OpenArchiveReads(Locate(BytePath(dir.File("m.sqlite"))),
                                std::chrono::milliseconds(1000), kDecoderApplicationName, reads));
  ASSERT_NE(reads, nullptr);
  EXPECT_EQ(reads->Path(), BytePath(dir.File("m.sqlite")));
  // A URL with a password is refused before any connection is tried.
  std::unique_ptr<ArchiveReads> none;
  const FileResult refused =
      OpenArchiveReads(Locate(BytePath("postgresql://u:s3cret@127.0.0.1:1/m")),
                       std::chrono::milliseconds(1000), kDecoderApplicationName, none);
  ASSERT_TRUE(refused);
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(refused->Text().find("must not hold a password"), std::string::npos);
  EXPECT_EQ(refused->Text().find("s3cret"), std::string::npos) << refused->Text();
}

}  // namespace
}  // namespace kestrovan
