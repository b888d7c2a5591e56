/*
 * Tests HexToLong against a table of fixed cases and against a bit-by-bit reference sum over
 * random short strings, and tests how HexField joins the characters taken at the positions it is
 * given.
 */
#include "decoder/hex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kestrovan {
namespace {

struct HexToLongCase {
  const char* text;
  std::int32_t value;
};

TEST(HexToLong, ReadsBase16WithNonDigitsAsZero) {
  const HexToLongCase cases[] = {
      HexToLongCase{"", 0}, HexToLongCase{"FF", 255}, HexToLongCase{"ff", 255},
      HexToLongCase{"0102", 258}, HexToLongCase{"1G", 16}, HexToLongCase{"  ", 0},
      HexToLongCase{"z1", 1}, HexToLongCase{"FFFFFF", 16777215},
      HexToLongCase{"7FFFFFFF", 2147483647},
      // Beyond 31 bits the low 32 bits are kept, as two's complement.
      HexToLongCase{"80000000", INT32_MIN}, HexToLongCase{"FFFFFFFF", -1},
      HexToLongCase{"100000001", 1}, HexToLongCase{"FFFFFFFFFFFF", -1},
      HexToLongCase{"123456789ABC", 0x56789ABC},
      // More than 12 characters: 0 whatever the digits.
      HexToLongCase{"0000000000001", 0}, HexToLongCase{"FFFFFFFFFFFFF", 0}};
  // The text is streamed after the check so that a failing case names its input.
  for (const HexToLongCase& c : cases) EXPECT_EQ(HexToLong(c.text), c.value) << c.text;
}

// The bit-by-bit summation the value is defined by: each digit's 4-bit
// pattern from the nibble table, summed in double precision from the last
// bit, rounded back to an integer after each step.
std::int32_t ReferenceHexToLong(const std::string& text) {
  const std::string nibbles = "0000000100100011010001010110011110001001101010111100110111101111";
  // This mirrors the rule that more than 12 characters give 0 before any digit is read.
  if (text.size() > 12) return 0;
  std::string bits;
  for (char c : text) {
    // Any character that is not a hex digit leaves d at 0 and adds four zero bits, which is why
    // "1G" reads as 1 shifted left by four, 16.
    int d = 0;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    bits += nibbles.substr(static_cast<std::size_t>(4 * d), 4);
  }
  double result = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    // The bit i places from the end weighs 2^i. Twelve digits give at most 48 bits, which a double
    // holds exactly, so each partial sum stays whole.
    result = std::nearbyint(result + (bits[bits.size() - 1 - i] - '0') *
                                         std::ldexp(1.0, static_cast<int>(i)));
  }
  return static_cast<std::int32_t>(result);
}

TEST(HexToLong, AgreesWithTheNibbleTableSummationUpToSixDigits) {
  // A fixed seed makes every run draw the same 20000 strings.
  std::mt19937 random(7);
  const std::string alphabet = "0123456789ABCDEFabcdefG z-";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths 0 to 6 keep every value under 2^24, so the reference's final cast to int32 keeps it
    // unchanged.
    const int length = static_cast<int>(random() % 7);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    ASSERT_EQ(HexToLong(text), ReferenceHexToLong(text)) << text;
  }
}

struct HexFieldCase {
  const char* text;
  std::vector<int> positions;
  const char* field;
};

TEST(HexField, JoinsPairsFirstMostSignificant) {
  const HexFieldCase cases[] = {{"ABCDEF", {5, 3, 1}, "EFCDAB"},
                                {"ABC", {3, 1}, "CAB"},
                                {"AB", {5}, ""},
                                {"AB", {2}, "B"},
                                {"", {1}, ""}};
  for (const HexFieldCase& c : cases) {
    std::string field;
    // Each position gives up to two characters starting at that 1-based position, fewer at the
    // text's end: in "ABC" position 3 gives "C", and in "AB" position 5 gives nothing.
    for (int p : c.positions) field += HexField(c.text, p);
    EXPECT_EQ(field, c.field) << c.text;
  }
}

TEST(HexField, TakesSeveralPositionsInOneCall) {
  EXPECT_EQ(HexField("ABCDEF", 5, 3, 1), "EFCDAB");
  // Positions may repeat: 9 is taken twice and gives "05" both times.
  EXPECT_EQ(HexField("0102030405", 9, 7, 9), "050405");
}

}  // namespace
}  // namespace kestrovan
