#include "posix/Memory.h"

#include "posix/ProcText.h"

namespace plat::posix {

std::optional<TMemoryStatus> ParseMemInfo(std::string_view text) {
  std::optional<uint64_t> total, available, free, buffers, cached;
  ForEachLine(text, [&](std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view key = line.substr(0, colon);
    std::optional<uint64_t>* slot = key == "MemTotal"       ? &total
                                    : key == "MemAvailable" ? &available
                                    : key == "MemFree"      ? &free
                                    : key == "Buffers"      ? &buffers
                                    : key == "Cached"       ? &cached
                                                            : nullptr;
    if (!slot) return;
    std::string_view rest = line.substr(colon + 1);
    if (auto kb = ParseUnsigned(rest)) *slot = *kb * 1024u;
  });
  if (!total) return std::nullopt;
  TMemoryStatus status;
  status.TotalPhys = *total;
  status.AvailPhys = available ? *available : free.value_or(0) + buffers.value_or(0) + cached.value_or(0);
  return status;
}

TMemoryStatus TMemoryReader::Read() const {
  // The five lines we need come first; the rest of the file is not worth reading.
  char buffer[1024];
  return ParseMemInfo(FFile.Read(buffer, sizeof buffer)).value_or(TMemoryStatus{});
}

}  // namespace plat::posix
