// The short-date conversion of the greeting's date: any text either converts to a real date
// that reads back as itself, or is refused with a conversion error; nothing else happens.
// Input: the date separator, a byte choosing the field order, then the text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "DateUtils.h"
#include "FuzzCheck.h"
#include "HeadlessPlatform.h"
#include "SysUtils.h"

using toolkit::DecodeDate;
using toolkit::EConvertError;
using toolkit::EncodeDate;
using toolkit::IsValidDate;
using toolkit::StrToDate;
using toolkit::TDate;
using toolkit::TFormatSettings;

namespace {

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::headless::THeadlessPlatform platform;
  static const bool installed = (plat::SetPlatform(&platform), true);
  (void)installed;
  if (size < 2) return 0;

  static const char* const Formats[] = {"yyyy/MM/dd", "dd/MM/yyyy", "M/d/yyyy", "ggge/M/d", ""};
  TFormatSettings settings{static_cast<char>(data[0]), Formats[data[1] % 5]};
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  TDate date;
  try {
    date = StrToDate(text, settings);
  } catch (const EConvertError&) {
    return 0;
  }
  int year, month, day;
  DecodeDate(date, year, month, day);
  FUZZ_CHECK(IsValidDate(year, month, day), "a converted date is a real date");
  FUZZ_CHECK(EncodeDate(year, month, day) == date, "a converted date decodes and encodes to itself");

  // Written back in the same order with the year in full, it converts to the same day: only a
  // year below 100 takes the current century, and a digit cannot separate numbers.
  if (year < 100 || std::isdigit(data[0])) return 0;
  const std::string sep(1, settings.DateSeparator);
  std::string again;
  switch (data[1] % 5) {
    case 0: case 3: again = std::to_string(year) + sep + Two(month) + sep + Two(day); break;
    case 1: again = Two(day) + sep + Two(month) + sep + std::to_string(year); break;
    default: again = Two(month) + sep + Two(day) + sep + std::to_string(year); break;
  }
  bool same = false;
  try {
    same = StrToDate(again, settings) == date;
  } catch (const EConvertError&) {
  }
  FUZZ_CHECK(same, "a converted date written back in the same order converts to the same day");
  return 0;
}
