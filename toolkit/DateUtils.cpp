/*
 * Converts between calendar dates and whole day numbers, and reads short dates from text.
 * StrToDate collects two or three numbers, assigns them to year, month and day by the field order
 * OrderOf finds in the format, and completes a missing or short year from the platform's clock.
 * The result must pass IsValidDate before it reaches EncodeDate, which checks nothing itself.
 */
#include "DateUtils.h"

#include <cctype>

#include "Consts.h"
#include "Numbers.h"
#include "Platform.h"
#include "SysUtils.h"
#include "TickPath.h"

namespace toolkit {

namespace {

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

enum TDateOrder { doMDY, doDMY, doYMD };

// The first d, y, e or m in either case decides, so "yyyy/MM/dd" gives doYMD; a format with none
// of them falls back to month first.
TDateOrder OrderOf(const std::string& format) {
  for (char c : format) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'd':
        return doDMY;
      case 'y':
      case 'e':
        return doYMD;
      case 'm':
        return doMDY;
      default:
        break;
    }
  }
  return doMDY;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

PG_TICK_PATH TDate EncodeDate(int year, int month, int day) {
  // Proleptic Gregorian day number, shifted so that 1899-12-30 is day 0.
  const int y = year - (month <= 2);
  const int era = y / 400;
  const int yoe = y - era * 400;
  // Years start in March here, so the leap day falls last and needs no special case: 1 March gives
  // 0 and 1 January 306.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 693899;
}

void DecodeDate(TDate date, int& year, int& month, int& day) {
  const int z = date + 693899;
  const int era = z / 146097;
  const int doe = z - era * 146097;
  // Takes out the leap days counted in doe before dividing; the last term keeps day 146096, the
  // era's final leap day, in year 399 instead of 400.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = yoe + era * 400 + (month <= 2);
}

PG_TICK_PATH TDate Date() {
  const plat::TLocalDateTime now = plat::Platform().Now();
  return EncodeDate(now.Year, now.Month, now.Day);
}

TDate StrToDate(const std::string& text, const TFormatSettings& settings) {
  auto fail = [&]() -> TDate { throw EConvertError(Format(SInvalidDate, {text})); };
  int numbers[3];
  int count = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (;;) {
    std::string_view rest = std::string_view(text).substr(i);
    const std::optional<uint64_t> value = plat::ParseDecimal(rest);
    // At most four characters a number, which also keeps the cast to int in range.
    if (!value || text.size() - rest.size() - i > 4) fail();
    i = text.size() - rest.size();
    numbers[count++] = static_cast<int>(*value);
    if (i < text.size() && text[i] == settings.DateSeparator) {
      ++i;
      // One trailing separator may end the text.
      if (count == 3 || i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) break;
      continue;
    }
    break;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size() || count < 2) fail();

  const int currentYear = plat::Platform().Now().Year;
  const TDateOrder order = OrderOf(settings.ShortDateFormat);
  int year, month, day;
  if (count == 3) {
    switch (order) {
      case doDMY: day = numbers[0]; month = numbers[1]; year = numbers[2]; break;
      case doYMD: year = numbers[0]; month = numbers[1]; day = numbers[2]; break;
      default: month = numbers[0]; day = numbers[1]; year = numbers[2]; break;
    }
    // With 2024 as the current year, 99 becomes 2099 and 0 becomes 2000; no sliding window is
    // applied.
    if (year <= 99) year += currentYear / 100 * 100;
  } else {
    year = currentYear;
    // Year-first and month-first formats both leave month before day once the year is gone.
    if (order == doDMY) {
      day = numbers[0];
      month = numbers[1];
    } else {
      month = numbers[0];
      day = numbers[1];
    }
  }
  // 29 February without a year passes only when the current year is a leap year.
  if (!IsValidDate(year, month, day)) fail();
  return EncodeDate(year, month, day);
}

TDate StrToDate(const std::string& text) {
  const plat::TDateSettings user = plat::Platform().DateSettings();
  return StrToDate(text, TFormatSettings{user.DateSeparator, user.ShortDateFormat});
}

}  // namespace toolkit
