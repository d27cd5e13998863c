#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform.h"
#include "posix/ProcFile.h"

namespace plat::posix {

// /proc/meminfo text to bytes. Without MemAvailable (old kernels) the available memory is
// estimated as MemFree + Buffers + Cached. Empty when MemTotal is missing, and when neither
// MemAvailable nor MemFree is there: nothing says how much is free. Only complete
// lines count, so a read that cut the text short cannot yield a truncated number; a field
// whose number is damaged counts as missing. Available never exceeds total: the gauge's
// arithmetic takes the share of free memory to be at most all of it.
std::optional<TMemoryStatus> ParseMemInfo(std::string_view text);

class TMemoryReader {
 public:
  // Another path than the kernel's is for tests.
  explicit TMemoryReader(const char* path = "/proc/meminfo") : FFile(path), FPath(path) {}
  // Zeros when the file cannot be read or its figures are beyond any machine; the first time,
  // that is said on standard error.
  TMemoryStatus Read() const;

 private:
  TProcFile FFile;
  std::string FPath;
  mutable bool FSaid = false;
};

}  // namespace plat::posix
