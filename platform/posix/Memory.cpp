#include "posix/Memory.h"

#include <algorithm>
#include <limits>

#include "posix/ProcText.h"

namespace plat::posix {

namespace {

constexpr uint64_t MaxBytes = std::numeric_limits<uint64_t>::max();

// "   16303412 kB" -> bytes; nothing when anything else follows the number or the bytes do
// not fit in 64 bits.
std::optional<uint64_t> ReadKilobytes(std::string_view text) {
  const auto kb = ParseUnsigned(text);
  if (!kb || *kb > MaxBytes / 1024) return std::nullopt;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text != "kB") return std::nullopt;
  return *kb * 1024;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > MaxBytes - b ? MaxBytes : a + b; }

}  // namespace

std::optional<TMemoryStatus> ParseMemInfo(std::string_view text) {
  std::optional<uint64_t> total, available, free, buffers, cached;
  // Read on every tick: once both figures that matter are in, the rest is not looked at.
  ForEachLine(text, [&](std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view key = line.substr(0, colon);
    std::optional<uint64_t>* slot = key == "MemTotal"       ? &total
                                    : key == "MemAvailable" ? &available
                                    : key == "MemFree"      ? &free
                                    : key == "Buffers"      ? &buffers
                                    : key == "Cached"       ? &cached
                                                            : nullptr;
    if (slot)
      if (auto bytes = ReadKilobytes(line.substr(colon + 1))) *slot = *bytes;
    return !(total && available);
  });
  if (!total) return std::nullopt;
  TMemoryStatus status;
  status.TotalPhys = *total;
  const uint64_t estimate = SaturatingAdd(SaturatingAdd(free.value_or(0), buffers.value_or(0)), cached.value_or(0));
  status.AvailPhys = std::min(available.value_or(estimate), status.TotalPhys);
  return status;
}

TMemoryStatus TMemoryReader::Read() const {
  // The five lines we need come first; the rest of the file is not worth reading.
  char buffer[1024];
  return ParseMemInfo(FFile.Read(buffer, sizeof buffer)).value_or(TMemoryStatus{});
}

}  // namespace plat::posix
