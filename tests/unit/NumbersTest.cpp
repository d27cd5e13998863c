/*
 * Checks the conversions between integers and little-endian bytes, hex digits and decimal text
 * against results worked out by hand, including the first value too large for 64 bits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Numbers.h"

namespace {

TEST(Numbers, LittleEndianFieldsPutTheLowByteFirst) {
  const uint8_t bytes[4] = {0x01, 0x82, 0x03, 0xF4};
  // 0x82 and 0xF4 have their top bit set, so a byte widened with its sign would spoil the higher
  // digits.
  EXPECT_EQ(plat::Little16(bytes), 0x8201u);
  EXPECT_EQ(plat::Little32(bytes), 0xF4038201u);
  uint8_t put[4] = {};
  plat::PutLittle32(put, 0xF4038201u);
  EXPECT_EQ(std::vector<uint8_t>(put, put + 4), std::vector<uint8_t>(bytes, bytes + 4));
  std::vector<uint8_t> appended;
  plat::AppendLittle16(appended, 0x8201);
  plat::AppendLittle32(appended, 0xF4038201u);
  EXPECT_EQ(appended, (std::vector<uint8_t>{0x01, 0x82, 0x01, 0x82, 0x03, 0xF4}));
  std::string text;
  plat::AppendLittle32(text, 0x00414243);
  // The length is given because the text ends in a zero byte, which would otherwise be cut off.
  EXPECT_EQ(text, std::string("CBA\0", 4));
}

TEST(Numbers, HexDigitsEitherCaseInLowerCaseOut) {
  const std::string digits = "0123456789abcdefABCDEF";
  // Upper-case digits start at index 16, so 'A' gives 16 - 6 = 10.
  for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(plat::HexDigit(digits[i]), i < 16 ? int(i) : int(i) - 6);
  for (char c : std::string("gG/:@`x -")) EXPECT_EQ(plat::HexDigit(c), -1) << c;
  std::string out;
  plat::AppendHex(out, 0xABCDEF01u, 8);
  plat::AppendHex(out, 0x5, 2);
  plat::AppendHex(out, 0x1234, 2);  // only the low digits
  EXPECT_EQ(out, "abcdef010534");
}

TEST(Numbers, ADecimalNumberIsTakenFromTheStartUpTo64Bits) {
  const struct {
    const char* Text;
    std::optional<uint64_t> Value;
    const char* Rest;
  } cases[] = {
      {"0", 0, ""},
      {"42 kB", 42, " kB"},
      {"007x", 7, "x"},
      {"18446744073709551615", UINT64_MAX, ""},
      {"18446744073709551616", std::nullopt, "18446744073709551616"},
      {"99999999999999999999", std::nullopt, "99999999999999999999"},
      {"", std::nullopt, ""},
      {" 1", std::nullopt, " 1"},
      {"-1", std::nullopt, "-1"},
  };
  for (const auto& c : cases) {
    std::string_view text = c.Text;
    EXPECT_EQ(plat::ParseDecimal(text), c.Value) << c.Text;
    // A successful parse moves the view past the digits; a failed one, overflow included, leaves
    // it whole.
    EXPECT_EQ(text, c.Rest) << c.Text;
  }
}

}  // namespace
