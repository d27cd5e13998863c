/*
 * Turns a strftime date format into a short-date pattern and separator. SystemDateSettings fetches
 * the locale's format and passes it to DateSettingsFromFormat, which expands composite
 * conversions, collects the field order and separator, and then builds the pattern.
 */
#include "posix/DateSettings.h"

#include <langinfo.h>

#include <clocale>
#include <mutex>
#include <string>

namespace plat::posix {

namespace {

enum TField { fdNone, fdDay, fdMonth, fdYear2, fdYear4 };

TField FieldOf(char conversion) {
  switch (conversion) {
    case 'd':
    case 'e': return fdDay;
    case 'm': return fdMonth;
    case 'y': return fdYear2;
    case 'Y':
    case 'G': return fdYear4;
    default: return fdNone;
  }
}

// Independent of the locale, unlike isalpha.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// %D and %F stand for whole dates.
std::string Expand(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'D' || format[i + 1] == 'F')) {
      out += format[i + 1] == 'D' ? "%m/%d/%y" : "%Y-%m-%d";
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

// For "%d.%m.%Y" the fields are day, month and year with '.' between them, giving "dd.MM.yyyy";
// "%m/%d/%y" gives "M/d/yy".
TDateSettings DateSettingsFromFormat(std::string_view dateFormat) {
  const std::string format = Expand(dateFormat);
  TField fields[3] = {};
  int count = 0;
  char separator = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '%') {
      // Skip glibc's padding flags and E/O modifiers: %-d, %Ey, %Od.
      size_t j = i + 1;
      while (j < format.size() && (format[j] == '-' || format[j] == '_' || format[j] == '0' ||
                                   format[j] == '^' || format[j] == '#' || format[j] == 'E' || format[j] == 'O'))
        ++j;
      // A lone percent sign at the end has no conversion, so scanning stops.
      if (j >= format.size()) break;
      const TField field = FieldOf(format[j]);
      if (field != fdNone && count < 3) fields[count++] = field;
      i = j;
    } else if (count > 0 && count < 3 && separator == 0 && !IsAsciiLetter(c) &&
               static_cast<unsigned char>(c) < 0x80 && !(c >= '0' && c <= '9')) {
      // Only the first candidate between the first and third fields counts: "%d. %m. %Y" takes '.'
      // and drops the spaces. Bytes from 0x80 up are excluded because they can be parts of a
      // multibyte character.
      separator = c;
    }
  }

  bool day = false, month = false, year = false;
  for (TField field : fields) {
    day = day || field == fdDay;
    month = month || field == fdMonth;
    year = year || field == fdYear2 || field == fdYear4;
  }
  TDateSettings settings;
  // A repeated field leaves another one missing, so "%d %d %m" returns the defaults.
  if (count != 3 || !day || !month || !year) return settings;
  const bool monthFirst = fields[0] == fdMonth;

  settings.DateSeparator = separator ? separator : '/';
  settings.ShortDateFormat.clear();
  for (int i = 0; i < count; ++i) {
    if (i > 0) settings.ShortDateFormat += settings.DateSeparator;
    switch (fields[i]) {
      case fdDay: settings.ShortDateFormat += monthFirst ? "d" : "dd"; break;
      case fdMonth: settings.ShortDateFormat += monthFirst ? "M" : "MM"; break;
      case fdYear2: settings.ShortDateFormat += "yy"; break;
      default: settings.ShortDateFormat += "yyyy"; break;
    }
  }
  return settings;
}

TDateSettings SystemDateSettings() {
  // The process starts in the "C" locale; the user's date order needs LC_TIME from the
  // environment. Only LC_TIME, so number formatting elsewhere stays predictable.
  static std::once_flag once;
  // Runs once because setlocale changes state shared by the whole process.
  std::call_once(once, [] { std::setlocale(LC_TIME, ""); });
  const char* format = nl_langinfo(D_FMT);
  return DateSettingsFromFormat(format ? format : "");
}

}  // namespace plat::posix
