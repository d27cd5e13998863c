#pragma once

#include <optional>
#include <string_view>

#include "Platform.h"
#include "posix/ProcFile.h"

namespace plat::posix {

// /proc/meminfo text to bytes. Without MemAvailable (old kernels) the available memory is
// estimated as MemFree + Buffers + Cached. Empty when MemTotal is missing. Only complete
// lines count, so a read that cut the text short cannot yield a truncated number.
std::optional<TMemoryStatus> ParseMemInfo(std::string_view text);

class TMemoryReader {
 public:
  // Zeros when /proc/meminfo cannot be read.
  TMemoryStatus Read() const;

 private:
  TProcFile FFile{"/proc/meminfo"};
};

}  // namespace plat::posix
