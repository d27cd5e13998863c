#include <gtest/gtest.h>

#include "Forms.h"
#include "SysUtils.h"

using toolkit::EConvertError;
using toolkit::ErrorBoxText;
using toolkit::Format;
using toolkit::IntToStr;
using toolkit::TFormatArg;

namespace {

struct TFormatCase {
  const char* Format;
  std::vector<TFormatArg> Args;
  const char* Expected;
};

TEST(Format, PadsWidthsWithBlanksAndPrecisionsWithZeros) {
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
  EXPECT_THROW(Format("%d", {}), EConvertError);
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
}

TEST(ErrorBoxText, AddsAFullStopAfterACharacterThatSortsAfterIt) {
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
  EXPECT_EQ(IntToStr(8589934592LL), "8589934592");
}

}  // namespace
