#include "report/csv.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <optional>

#include "support/frame_encoder.h"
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
  ASSERT_EQ(header.size(), 37u);
  EXPECT_EQ(header[0], "Frame");
  EXPECT_EQ(header[1], "BusTime");
  EXPECT_EQ(header[2], "Received (UTC)");
  EXPECT_EQ(header[3], "Stations");
  EXPECT_EQ(header[4], "Mux slot");
  EXPECT_EQ(header[5], "Solar Panel 1 [mA]");
  EXPECT_EQ(header[9], "Solar Panel 1 [C]");
  EXPECT_EQ(header[13], "Bus Pow Port Stat");
  EXPECT_EQ(header[18], "Radiation Value [\xC2\xB5Rad]");
  EXPECT_EQ(header[19], "MHX Current * [mA]");  // runs of blanks read as one
  EXPECT_EQ(header[35], "Frame text");
  EXPECT_EQ(header[36], "Whole frame");
}

TEST(Csv, RowLeavesChannelsTheFrameDoesNotCarryEmpty) {
  const std::vector<std::string> row = Cells(CsvRow(12, DecodeFrame(testing::kExampleFrame)));
  ASSERT_EQ(row.size(), 37u);
  EXPECT_EQ(row[0], "12");
  EXPECT_EQ(row[1], "60");
  EXPECT_EQ(row[2], "");  // no receive time known
  EXPECT_EQ(row[3], "");  // no station known
  EXPECT_EQ(row[4], "1");
  const std::vector<std::string> channels(row.begin() + 5, row.begin() + 35);
  const std::vector<std::string> expected = {
      "", "-0.61", "", "", "", "-15.3723", "", "", "",  "3",        "",  "",  "",    "0.13", "", "",
      "", "0.01",  "", "", "", "13.55",    "", "", "0", "-15.7473", "5", "1", "256", "255"};
  EXPECT_EQ(channels, expected);
  EXPECT_EQ(row[35], testing::kExampleFrame);
  EXPECT_EQ(row[36], "yes");
}

// The receive time in ISO 8601 UTC and the stations in order of reception,
// right after BusTime; a station's name is quoted only when it needs it.
TEST(Csv, ReceiptCellsFollowBusTime) {
  const FrameRecord frame = DecodeFrame(testing::kExampleFrame);
  struct Case {
    std::optional<UtcSeconds> received;
    const char* stations;
    std::string cells;  // what follows "12,60,"
  };
  const Case cases[] = {
      {std::nullopt, "", ",,1,"},
      {1796119200, "", "2026-12-01T10:00:00Z,,1,"},
      {std::nullopt, "DL1ABC", ",DL1ABC,1,"},
      {1796119205, "DL1ABC;G4XYZ", "2026-12-01T10:00:05Z,DL1ABC;G4XYZ,1,"},
      {0, "A,B", "1970-01-01T00:00:00Z,\"A,B\",1,"},
      {-1, "say \"hi\"", "1969-12-31T23:59:59Z,\"say \"\"hi\"\"\",1,"},
  };
  for (const Case& c : cases) {
    const std::string row = CsvRow(12, frame, FrameReceipt{c.received, c.stations});
    EXPECT_EQ(row.substr(0, 6 + c.cells.size()), "12,60," + c.cells) << c.cells;
    // The rest of the row is the row of a frame without a receipt.
    EXPECT_EQ(row.substr(row.find(",1,", 6)), CsvRow(12, frame).substr(7)) << c.cells;
  }
}

TEST(Csv, NumbersAreTheReportsNotTheirShortestRoundTrip) {
  // Median Crd Temp of raw 1 is 0.0554 - 15.7473 = -15.691899999999999 in binary.
  testing::RawFrame raw;
  raw.median = 1;
  raw.a = 200;  // Solar Panel 1: 0.9435 * 200 - 1.81
  const std::vector<std::string> row = Cells(CsvRow(1, DecodeFrame(testing::EncodeFrame(raw))));
  EXPECT_EQ(row[5 + 25], "-15.6919");
  EXPECT_EQ(row[5 + 0], "186.89");
}

TEST(Csv, QuotesFrameTextsThatNeedIt) {
  const std::string row = CsvRow(1, DecodeFrame("kestrovan.org 3C,\"x\"\xB5"));
  EXPECT_EQ(row.substr(row.find(",\"")), ",\"kestrovan.org 3C,\"\"x\"\"\xC2\xB5\",no\r\n");
}

// The code points of `utf8` as the C library's UTF-8 decoder reads them;
// nothing when the bytes are not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string& utf8) {
  const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = utf8;
  std::string out(4 * in.size(), '\0');
  char* inPos = in.data();
  char* outPos = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const std::size_t done = iconv(converter, &inPos, &inLeft, &outPos, &outLeft);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  std::u32string codePoints;
  for (const char* p = out.data(); p < outPos; p += 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    codePoints += static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
  }
  return codePoints;
}

TEST(Csv, EveryByteOfAFrameTextBecomesItsLatin1LetterInValidUtf8) {
  std::string text = "kestrovan.org ";
  for (int byte = 0; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
  const std::optional<std::u32string> row = DecodeUtf8(CsvRow(1, DecodeFrame(text)));
  ASSERT_TRUE(row.has_value()) << "the row is not valid UTF-8";
  // The frame text's cell, quoted, before the last cell (not a whole frame):
  // each byte is the letter of the same number.
  std::u32string cell = U"\"";
  for (const char c : text) {
    if (c == '"') cell += U'"';
    cell += static_cast<char32_t>(static_cast<unsigned char>(c));
  }
  cell += U"\",no\r\n";
  ASSERT_GE(row->size(), cell.size());
  EXPECT_TRUE(row->substr(row->size() - cell.size()) == cell);
}

TEST(CsvWithRaw, AddsEachChannelsRawIntegerAfterTheUsualColumns) {
  const std::vector<std::string> plain = Cells(CsvHeader(DefaultChannels()));
  const std::vector<std::string> header =
      Cells(CsvHeader(DefaultChannels(), CsvColumns::ValuesAndRaw));
  ASSERT_EQ(header.size(), plain.size() + kChannelCount);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), header.begin()));
  EXPECT_EQ(header[plain.size()], "Solar Panel 1 [mA] raw");
  EXPECT_EQ(header[plain.size() + 13], "Radiation Value [\xC2\xB5Rad] raw");

  testing::RawFrame raw;
  raw.wellNumber = 5;  // slot 1
  raw.h1 = 0x0102;
  raw.a = 0xBEEF;
  const FrameRecord frame = DecodeFrame(testing::EncodeFrame(raw));
  const std::vector<std::string> row = Cells(CsvRow(3, frame, CsvColumns::ValuesAndRaw));
  ASSERT_EQ(row.size(), header.size());
  EXPECT_EQ(Cells(CsvRow(3, frame)),
            std::vector<std::string>(row.begin(), row.begin() + plain.size()));
  const auto rawCell = [&](int channel) {
    return row[plain.size() + static_cast<std::size_t>(channel)];
  };
  EXPECT_EQ(rawCell(1), "48879");  // Solar Panel 2 current: A in slot 1
  EXPECT_EQ(rawCell(13), "258");   // Radiation Value: H1
  EXPECT_EQ(rawCell(26), "5");     // Well Number
  EXPECT_EQ(rawCell(0), "");       // slot 0's channel: not in this frame
  EXPECT_EQ(rawCell(12), "");
}

TEST(Csv, Latin1ToUtf8) {
  EXPECT_EQ(Latin1ToUtf8("a\xB5\xFF"), "a\xC2\xB5\xC3\xBF");
  EXPECT_EQ(Latin1ToUtf8(std::string("\0", 1)), std::string("\0", 1));
}

}  // namespace
}  // namespace kestrovan
