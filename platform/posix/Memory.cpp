#include "posix/Memory.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

#include "Numbers.h"
#include "TickPath.h"


namespace plat::posix {

namespace {

constexpr uint64_t MaxBytes = std::numeric_limits<uint64_t>::max();

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The rest of a line after its colon, "   16303412 kB": the bytes, or nothing when anything
// else follows the number or the bytes do not fit in 64 bits. p is left at the line's end.
PG_TICK_PATH std::optional<uint64_t> ReadKilobytes(const char*& p, const char* end) {
  while (p < end && Blank(*p)) ++p;
  std::string_view digits(p, static_cast<size_t>(end - p));
  const std::optional<uint64_t> kb = ParseDecimal(digits);
  if (!kb || *kb > MaxBytes / 1024) return std::nullopt;
  p = digits.data();
  while (p < end && Blank(*p)) ++p;
  if (end - p >= 2 && p[0] == 'k' && p[1] == 'B') p += 2;
  while (p < end && Blank(*p)) ++p;
  if (p == end || *p != '\n') return std::nullopt;
  return *kb * 1024;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > MaxBytes - b ? MaxBytes : a + b; }

}  // namespace

PG_TICK_PATH std::optional<TMemoryStatus> ParseMemInfo(std::string_view text) {
  std::optional<uint64_t> total, available, free, buffers, cached;
  // Read on every tick, so one pass over the characters: once both figures that matter are
  // in (the first and third lines of a modern kernel's file), the rest is not looked at.
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && !(total && available)) {
    const char* const key = p;
    while (p < end && *p != ':' && *p != '\n') ++p;
    if (p < end && *p == ':') {
      const std::string_view name(key, static_cast<size_t>(p - key));
      std::optional<uint64_t>* slot = name == "MemTotal"       ? &total
                                      : name == "MemAvailable" ? &available
                                      : name == "MemFree"      ? &free
                                      : name == "Buffers"      ? &buffers
                                      : name == "Cached"       ? &cached
                                                               : nullptr;
      ++p;
      // Only complete lines count: a number cut short by the end of the read is not taken.
      if (slot)
        if (auto bytes = ReadKilobytes(p, end)) *slot = *bytes;
      while (p < end && *p != '\n') ++p;
    }
    if (p < end) ++p;
  }
  if (!total || (!available && !free)) return std::nullopt;
  TMemoryStatus status;
  status.TotalPhys = *total;
  const uint64_t estimate = SaturatingAdd(SaturatingAdd(free.value_or(0), buffers.value_or(0)), cached.value_or(0));
  status.AvailPhys = std::min(available.value_or(estimate), status.TotalPhys);
  return status;
}

PG_TICK_PATH TMemoryStatus TMemoryReader::Read() const {
  // The five lines we need come first; the rest of the file is not worth reading.
  char buffer[1024];
  const std::optional<TMemoryStatus> status = ParseMemInfo(FFile.Read(buffer, sizeof buffer));
  if (status && IsMemoryReading(*status)) return *status;
  // Read again at every tick, so once is enough to say it: the bar shows the figure as soon as
  // there is one.
  if (!FSaid) {
    std::fprintf(stderr, "pulsegrid: no memory figures can be read from %s; the memory bar stays dark until they can\n",
                 FPath.c_str());
    FSaid = true;
  }
  return {};
}

}  // namespace plat::posix
