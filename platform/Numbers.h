// Numbers in bytes and in text, for the toolkit, every backend and the tools alike:
// little-endian fields, hex digits and decimal numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Fields stored least significant byte first (the registry's DWORD, BMP and ICO headers, the
// D-Bus messages we write).
inline uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Little32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void PutLittle16(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 2; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutLittle32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
// Onto the end of a byte vector or a string.
template <class TBytes>
void AppendLittle16(TBytes& out, uint32_t value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<typename TBytes::value_type>((value >> (8 * i)) & 0xFF));
}
template <class TBytes>
void AppendLittle32(TBytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<typename TBytes::value_type>((value >> (8 * i)) & 0xFF));
}

// The value of a hex digit of either case; -1 for any other character.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// The low `digits` hex digits of value, lower case, with leading zeros.
inline void AppendHex(std::string& out, uint32_t value, int digits) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += Digits[(value >> shift) & 0xF];
}

// The decimal digits at the start of text, consumed from it. Empty, with text as it was, when
// no digit is there or the number does not fit in 64 bits.
inline std::optional<uint64_t> ParseDecimal(std::string_view& text) {
  size_t i = 0;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (__builtin_mul_overflow(value, 10u, &value) ||
        __builtin_add_overflow(value, static_cast<unsigned>(text[i] - '0'), &value))
      return std::nullopt;
  if (i == 0) return std::nullopt;
  text.remove_prefix(i);
  return value;
}

}  // namespace plat
