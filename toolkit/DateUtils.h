// Calendar dates as whole day numbers, and the short-date conversion.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

// Days since 30 December 1899, so that the difference of two dates is a count of days.
using TDate = int32_t;

struct TFormatSettings {
  char DateSeparator = '/';
  // Only the field order is taken from it: the first of d, m, y and e decides.
  std::string ShortDateFormat = "yyyy/MM/dd";
};

bool IsValidDate(int year, int month, int day);
// The date must be valid.
TDate EncodeDate(int year, int month, int day);
void DecodeDate(TDate date, int& year, int& month, int& day);
// Today's local date.
TDate Date();

// Reads a date of two or three numbers in the settings' field order; a two-number date takes
// the current year, and a year below 100 the current century. Throws EConvertError.
TDate StrToDate(const std::string& text, const TFormatSettings& settings);
// The same, with the user's regional settings.
TDate StrToDate(const std::string& text);

}  // namespace toolkit
