#pragma once

#include <optional>
#include <string_view>

#include "Platform.h"
#include "posix/ProcFile.h"

namespace plat::posix {

// The aggregate "cpu" line of /proc/stat, in clock ticks. Busy leaves out idle and iowait;
// guest time is already part of user time and is not counted twice.
std::optional<TProcessorTimes> ParseProcStat(std::string_view text);

class TProcessorReader {
 public:
  // Zeros when /proc/stat cannot be read.
  TProcessorTimes Read() const;

 private:
  TProcFile FFile{"/proc/stat"};
};

}  // namespace plat::posix
