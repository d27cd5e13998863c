// What the machine tells: memory, processor time, local time and the user's date settings.
#pragma once

#include <cstdint>

#include "Platform.h"

namespace plat::win32 {

TMemoryStatus ReadMemoryStatus();
TProcessorTimes ReadProcessorTimes();
TLocalDateTime ReadLocalTime();
TDateSettings ReadDateSettings();

}  // namespace plat::win32
