#include "report/csv.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace kestrovan {
namespace {

std::vector<std::string> Cells(const std::string& row) {
  // Splits a row without quoted cells.
  std::vector<std::string> cells;
  std::string cell;
  for (char c : row.substr(0, row.size() - 2)) {
    if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(cell);
  return cells;
}

TEST(Csv, HeaderNamesEveryChannelWithItsUnitInUtf8) {
  const std::vector<std::string> header = Cells(CsvHeader(DefaultChannels()));
  ASSERT_EQ(header.size(), 35u);
  EXPECT_EQ(header[0], "Frame");
  EXPECT_EQ(header[3], "Solar Panel 1 [mA]");
  EXPECT_EQ(header[7], "Solar Panel 1 [C]");
  EXPECT_EQ(header[11], "Bus Pow Port Stat");
  EXPECT_EQ(header[16], "Radiation Value [\xC2\xB5Rad]");
  EXPECT_EQ(header[17], "MHX Current * [mA]");  // runs of blanks read as one
  EXPECT_EQ(header[33], "Frame text");
  EXPECT_EQ(header[34], "Whole frame");
}

TEST(Csv, RowLeavesChannelsTheFrameDoesNotCarryEmpty) {
  const std::vector<std::string> row = Cells(CsvRow(12, DecodeFrame(testing::kExampleFrame)));
  ASSERT_EQ(row.size(), 35u);
  EXPECT_EQ(row[0], "12");
  EXPECT_EQ(row[1], "60");
  EXPECT_EQ(row[2], "1");
  const std::vector<std::string> channels(row.begin() + 3, row.begin() + 33);
  const std::vector<std::string> expected = {
      "", "-0.61", "", "", "", "-15.3723", "", "", "",  "3",        "",  "",  "",    "0.13", "", "",
      "", "0.01",  "", "", "", "13.55",    "", "", "0", "-15.7473", "5", "1", "256", "255"};
  EXPECT_EQ(channels, expected);
  EXPECT_EQ(row[33], testing::kExampleFrame);
  EXPECT_EQ(row[34], "yes");
}

TEST(Csv, QuotesFrameTextsThatNeedIt) {
  const std::string row = CsvRow(1, DecodeFrame("kestrovan.org 3C,\"x\"\xB5"));
  EXPECT_EQ(row.substr(row.find(",\"")), ",\"kestrovan.org 3C,\"\"x\"\"\xC2\xB5\",no\r\n");
}

TEST(Csv, Latin1ToUtf8) {
  EXPECT_EQ(Latin1ToUtf8("a\xB5\xFF"), "a\xC2\xB5\xC3\xBF");
  EXPECT_EQ(Latin1ToUtf8(std::string("\0", 1)), std::string("\0", 1));
}

}  // namespace
}  // namespace kestrovan
