// What the machine tells: memory, processor time, clock and the user's date settings.
#pragma once

#include <cstdint>

#include "Platform.h"

namespace plat::win32 {

TMemoryStatus ReadMemoryStatus();
TProcessorTimes ReadProcessorTimes();
uint32_t ReadTickCount();
TLocalDateTime ReadLocalTime();
TDateSettings ReadDateSettings();

}  // namespace plat::win32
