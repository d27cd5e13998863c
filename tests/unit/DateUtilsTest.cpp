/*
 * Checks turning text into dates and dates into day numbers, through a fixture whose platform P
 * supplies the clock and the user's date settings. A table drives the conversion: each row sets
 * the clock, builds settings from a separator and a format, and expects either a date or an
 * EConvertError. Expected dates come from EncodeDate, so the later checks of its day numbers
 * support the table too.
 */
#include "Consts.h"
#include "DateUtils.h"
#include "SysUtils.h"
#include "ToolkitFixture.h"

using toolkit::DecodeDate;
using toolkit::EConvertError;
using toolkit::EncodeDate;
using toolkit::StrToDate;
using toolkit::TDate;
using toolkit::TFormatSettings;

namespace {

struct TDateCase {
  const char* Text;
  char Separator;
  const char* Format;
  // The year on the clock supplies a missing year and the century of a short one: with 2026, 97
  // becomes 2000 + 97 = 2097, with 1997 it becomes 1997.
  int ClockYear;
  int Year, Month, Day;  // Year 0: the conversion fails
};

TEST_F(ToolkitTest, StrToDateReadsTheFieldOrderSeparatorAndCentury) {
  const std::vector<TDateCase> cases = {
      // Three numbers, in the order the format's first field letter gives.
      {"97/12/25", '/', "yy/MM/dd", 1997, 1997, 12, 25},
      {"97/12/25", '/', "yyyy/MM/dd", 2026, 2097, 12, 25},  // no sliding window
      {"2026/1/5", '/', "yyyy/M/d", 2026, 2026, 1, 5},
      {"25.12.97", '.', "dd.MM.yy", 1997, 1997, 12, 25},
      {"12/25/1998", '/', "M/d/yyyy", 2026, 1998, 12, 25},
      {"98-12-25", '-', "ggee-MM-dd", 1998, 1998, 12, 25},  // era year letter
      {"12 25 0", ' ', "MM dd yy", 2026, 2000, 12, 25},
      {"1-2-3", '-', "", 2026, 2003, 1, 2},  // no field letters: month-day-year
      // Two numbers take the current year: day-month under day first, else month-day.
      {"12/24", '/', "yy/MM/dd", 1997, 1997, 12, 24},
      {"12/24", '/', "M/d/yy", 2026, 2026, 12, 24},
      {"24.12", '.', "dd.MM.yyyy", 2026, 2026, 12, 24},
      // A trailing separator, blanks around.
      {"97/12/25/", '/', "yy/MM/dd", 1997, 1997, 12, 25},
      {" 12/24/  ", '/', "yy/MM/dd", 2026, 2026, 12, 24},
      {"2024/2/29", '/', "yyyy/MM/dd", 2026, 2024, 2, 29},
      // Failures: wrong order for the text, another separator, impossible or incomplete dates.
      {"97/12/25", '/', "M/d/yy", 1997, 0, 0, 0},
      {"97/12/25", '/', "dd/MM/yy", 1997, 0, 0, 0},
      {"97/12/25", '-', "yy-MM-dd", 1997, 0, 0, 0},
      {"97/12/25", '.', "dd.MM.yyyy", 1997, 0, 0, 0},
      {"2025/2/29", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
      {"2026/4/31", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
      {"2026/13/1", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
      {"2026/0/1", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
      {"12", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
      {"97/12/25/1", '/', "yy/MM/dd", 1997, 0, 0, 0},
      {"97/12//", '/', "yy/MM/dd", 1997, 0, 0, 0},
      {"97/12/25x", '/', "yy/MM/dd", 1997, 0, 0, 0},
      {"12345/1/1", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
      {"", '/', "yyyy/MM/dd", 2026, 0, 0, 0},
  };
  for (const auto& c : cases) {
    P.SetNow({c.ClockYear, 6, 1, 12, 0, 0, 0});
    const TFormatSettings settings{c.Separator, c.Format};
    // Failing rows leave the loop body here, before their zero year, month and day could reach
    // EncodeDate.
    if (c.Year == 0) {
      EXPECT_THROW(StrToDate(c.Text, settings), EConvertError) << c.Text << " " << c.Format;
      continue;
    }
    // A throw here is recorded with its row and the loop goes on; uncaught, it would end the test
    // at the first such row.
    try {
      EXPECT_EQ(StrToDate(c.Text, settings), EncodeDate(c.Year, c.Month, c.Day)) << c.Text << " " << c.Format;
    } catch (const EConvertError& e) {
      ADD_FAILURE() << c.Text << " " << c.Format << ": " << e.Message();
    }
  }
}

TEST_F(ToolkitTest, StrToDateNamesTheTextInItsError) {
  try {
    // Month first makes 97 the month, so this call has to throw.
    StrToDate("97/12/25", TFormatSettings{'/', "M/d/yy"});
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'97/12/25' は日付ではありません");
  }
}

TEST_F(ToolkitTest, StrToDateFollowsTheUsersSettingsByDefault) {
  P.SetNow({2026, 6, 1, 12, 0, 0, 0});
  P.SetDateSettings({'.', "dd.MM.yyyy"});
  EXPECT_EQ(StrToDate("24.12.2026"), EncodeDate(2026, 12, 24));
  EXPECT_THROW(StrToDate("2026/12/24"), EConvertError);
}

TEST(DateUtils, DayNumbersCountWholeDays) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1997, 12, 25) - EncodeDate(1997, 12, 24), 1);
  // From 26 December a full year is 365 days, less one to stop at the 25th.
  EXPECT_EQ(EncodeDate(1998, 12, 25) - EncodeDate(1997, 12, 26), 364);
  // 365 days to 25 December 1999 and 6 more to the 31st, negative because the later date is
  // subtracted.
  EXPECT_EQ(EncodeDate(1998, 12, 25) - EncodeDate(1999, 12, 31), -371);
  // The first date lies long before day 0, so negative day numbers must survive the round trip as
  // well.
  for (TDate d : {EncodeDate(1, 1, 1), EncodeDate(2000, 2, 29), EncodeDate(9999, 12, 31)}) {
    int y, m, day;
    DecodeDate(d, y, m, day);
    EXPECT_EQ(EncodeDate(y, m, day), d);
  }
}

}  // namespace
