/*
 * Turns integers into decimal text, fills format strings, rounds to whole numbers and finds a
 * text's last code point. The functions share no state, but Format gets its digits from IntToStr.
 * Format uses its arguments strictly in order, and a specifier that does not suit its argument
 * throws, so no partial text is returned.
 */
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "Numbers.h"
#include "TickPath.h"

namespace toolkit {

std::string IntToStr(int64_t value) {
  // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room and
  // ec needs no check.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

PG_TICK_PATH long double RoundHalfEven(long double value) {
  // From 2^63 up every value is whole in any of the processor's precisions; NaN goes through.
  constexpr long double Whole = 9223372036854775808.0L;
  // Written as a negation because both comparisons are false for NaN. It also keeps the cast below
  // within int64_t.
  if (!(value > -Whole && value < Whole)) return value;
  const auto truncated = static_cast<int64_t>(value);
  // 2.5 leaves 0.5 over an even 2 and stays 2; 3.5 leaves 0.5 over an odd 3 and becomes 4.
  const long double fraction = value - static_cast<long double>(truncated);  // exact
  int64_t rounded = truncated;
  if (fraction > 0.5L || (fraction == 0.5L && truncated % 2 != 0))
    ++rounded;
  else if (fraction < -0.5L || (fraction == -0.5L && truncated % 2 != 0))
    --rounded;
  // An integer zero has no sign, so -0.3 gets its minus back here.
  if (rounded == 0) return value < 0 ? -0.0L : 0.0L;
  return static_cast<long double>(rounded);
}

std::string Format(std::string_view format, const std::vector<TFormatArg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i < format.size() && format[i] == '%') {
      out += '%';
      continue;
    }
    // A width or precision of digits, 0 where there are none.
    const auto number = [&] {
      std::string_view rest = format.substr(i);
      const std::optional<uint64_t> value = plat::ParseDecimal(rest);
      // What is left of rest after the digits gives the new position.
      i = format.size() - rest.size();
      return static_cast<int>(std::min<uint64_t>(value.value_or(0), INT_MAX));
    };
    int width = number(), precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = number();
    }
    // A lone % at the end of the format also ends here. Arguments left over after the last
    // specifier are ignored.
    if (i >= format.size() || next >= args.size()) throw EConvertError("Format '" + std::string(format) + "' invalid");
    const TFormatArg& arg = args[next++];
    std::string field;
    if (format[i] == 'd' && !arg.IsText) {
      const bool negative = arg.Int < 0;
      std::string digits = IntToStr(arg.Int);
      // The sign is set aside so that zeros go between it and the digits: -7 with "%3.3d" gives
      // "-007", already wider than 3.
      if (negative) digits.erase(0, 1);
      if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
      field = negative ? "-" + digits : digits;
    } else if (format[i] == 's' && arg.IsText) {
      field = arg.Text;
    } else {
      throw EConvertError("Format '" + std::string(format) + "' invalid");
    }
    // Width counts bytes, not characters, and never cuts a longer field.
    if (width > static_cast<int>(field.size())) field.insert(0, width - field.size(), ' ');
    out += field;
  }
  return out;
}

uint32_t LastCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const auto lead = static_cast<unsigned char>(text[start]);
  // extra only picks the mask for the lead byte. For E3 81 82 it is 2, the mask is 0x0F, and 3, 1
  // and 2 join into 0x3042.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (size_t i = start + 1; i < text.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return cp;
}

}  // namespace toolkit
