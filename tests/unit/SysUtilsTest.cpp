/*
 * Checks the toolkit's rounding, formatting and message helpers, mostly by running tables of
 * inputs against fixed results. Rounding is the exception: its expected values come from the
 * processor at run time. The exact strings matter, down to the padding and the closing full stop.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "Forms.h"
#include "SysUtils.h"

using toolkit::EConvertError;
using toolkit::ErrorBoxText;
using toolkit::Format;
using toolkit::IntToStr;
using toolkit::RoundHalfEven;
using toolkit::TFormatArg;

namespace {

// The processor's own rounding (nearbyint in the default mode) is the reference.
TEST(RoundHalfEven, RoundsAsTheProcessorDoes) {
  // nearbyint follows the current rounding mode, so in any other mode the reference itself would
  // be wrong and the test stops here.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  // The values around 2^63 and beyond catch a rounding that goes through a 64-bit integer and
  // overflows.
  std::vector<long double> values = {0.5L, 1.5L, 2.5L, -0.5L, -1.5L, -2.5L, 0.4999999999L, 0.5000000001L,
                                     99.5L, 100.5L, 1e18L + 0.5L, 4611686018427387904.5L,
                                     9223372036854775807.0L, 9223372036854775808.0L, -9223372036854775808.0L,
                                     1e30L, -1e30L};
  // Steps of an eighth from -250 to 250 include each half in that range, with even and odd
  // neighbours.
  for (int k = -2000; k <= 2000; ++k) values.push_back(k / 8.0L);
  for (int k = -300; k <= 300; ++k) values.push_back(k * 0.05L * 4 + k / 60.0L);
  for (long double v : values) {
    const long double want = std::nearbyint(v);
    const long double got = RoundHalfEven(v);
    EXPECT_EQ(got, want) << static_cast<double>(v);
    // -0.5 rounds to negative zero, which compares equal to zero; only the sign bit tells them
    // apart.
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << static_cast<double>(v);
  }
  // NaN differs even from itself, so it can't go through the loop's comparison.
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::infinity()), std::numeric_limits<long double>::infinity());
}

struct TFormatCase {
  const char* Format;
  std::vector<TFormatArg> Args;
  const char* Expected;
};

TEST(Format, PadsWidthsWithBlanksAndPrecisionsWithZeros) {
  // %2d pads 5 to " 5", while %3.3d demands three digits and gives "005". The minus sign isn't one
  // of those digits, so -5 becomes "-005" and exceeds the width of 3.
  const std::vector<TFormatCase> cases = {
      {"%d時間 %2d分 %2d秒%3.3d", {0, 0, 0, 0}, "0時間  0分  0秒000"},
      {"%d時間 %2d分 %2d秒%3.3d", {1, 2, 5, 7}, "1時間  2分  5秒007"},
      {"%d時間 %2d分 %2d秒%3.3d", {18, 12, 15, 999}, "18時間 12分 15秒999"},
      {"'%s' の取得に失敗しました", {"t"}, "'t' の取得に失敗しました"},
      {"%3.3d|%2d|%d", {-5, -5, -5}, "-005|-5|-5"},
      {"100%%", {}, "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.Format, c.Args), c.Expected) << c.Format;
}

TEST(Format, RejectsAMissingOrMismatchedArgument) {
  // The three cases are no argument at all, text where a number is due, and a number where text is
  // due. None of them is converted or left blank.
  EXPECT_THROW(Format("%d", {}), EConvertError);
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
}

TEST(ErrorBoxText, AddsAFullStopAfterACharacterThatSortsAfterIt) {
  // The last character alone decides, by its code: above '.' a full stop is added, at or below it
  // nothing. An empty message has no last character and stays empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"'t' の取得に失敗しました", "'t' の取得に失敗しました."},
      {"Disk full", "Disk full."},
      {"Done.", "Done."},
      {"Really!", "Really!"},    // '!' sorts before '.'
      {"a-", "a-"},              // so does '-'
      {"a/", "a/."},             // '/' sorts after it
      {"'97/12/25' は日付ではありません", "'97/12/25' は日付ではありません."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

TEST(IntToStr, WritesDecimalWithSign) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
  // This is 2^33, which would come out as 0 if the argument were cut to 32 bits.
  EXPECT_EQ(IntToStr(8589934592LL), "8589934592");
}

}  // namespace
