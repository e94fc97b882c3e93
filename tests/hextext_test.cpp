// Hexadecimal text: the width codes and the console byte writer.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

struct HexCase {
  uint16_t value;
  int widthCode;
  const char* text;
};

TEST(HexNumber, WidthCodeSelectsDigitsAndLeadingZeros) {
  const HexCase cases[] = {
      // Four digits with 2 and -2, two digits (low byte) for every other magnitude.
      {0x00A5, 1, "A5"},
      {0x00A5, 2, "00A5"},
      {0x00A5, -1, "A5"},
      {0x00A5, -2, "A5"},
      {0x0000, 1, "00"},
      {0x0000, 2, "0000"},
      {0x0000, -1, "0"},
      {0x0000, -2, "0"},
      {0x0100, -2, "100"},
      {0xE000, -2, "E000"},
      {0xFFFF, 2, "FFFF"},
      {0x0001, -2, "1"},
      {0x0010, -2, "10"},
      {0x0200, 2, "0200"},
      // Two digits ignore the high byte.
      {0x1234, 1, "34"},
      {0x1234, -1, "34"},
      {0x1200, -1, "0"},
      {0x000F, -1, "F"},
      {0x00F0, -1, "F0"},
      {0x0005, -1, "5"},
      {0x0050, -1, "50"},
      // Width code 0 and magnitudes other than 2 behave like 1 (or -1 when negative).
      {0x00A5, 0, "A5"},
      {0x0005, 0, "05"},
      {0x1234, 0, "34"},
      {0x1234, 3, "34"},
      {0x0105, -3, "5"},
      {0xABCD, 4, "CD"},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " width " << c.widthCode);
    EXPECT_EQ(std::string_view(HexNumber(c.value, c.widthCode)), c.text);
  }
}

TEST(HexNumber, AllDigitsAreUpperCase) {
  EXPECT_EQ(std::string_view(HexNumber(0x0123, 2)), "0123");
  EXPECT_EQ(std::string_view(HexNumber(0x4567, 2)), "4567");
  EXPECT_EQ(std::string_view(HexNumber(0x89AB, 2)), "89AB");
  EXPECT_EQ(std::string_view(HexNumber(0xCDEF, 2)), "CDEF");
}

TEST(WriteHexByte, WritesTwoUpperCaseDigitsToTheConsole) {
  {
    TestRun run;
    WriteHexByte(run.ctx, 0x0A);
    EXPECT_EQ(run.console.str(), "0A");
  }
  {
    TestRun run;
    WriteHexByte(run.ctx, 255);
    EXPECT_EQ(run.console.str(), "FF");
  }
  // Every byte, high nibble first.
  const std::string digits = "0123456789ABCDEF";
  TestRun run;
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    WriteHexByte(run.ctx, static_cast<uint8_t>(b));
    expected += digits[b >> 4];
    expected += digits[b & 0x0F];
  }
  EXPECT_EQ(run.console.str(), expected);
}

}  // namespace
