// Pictures written as PNG: the headless platform's snapshots and the tools' icons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform.h"

namespace plat {

// 0x00RRGGBB pixels as an RGBA PNG; `opaque` (optional) says which pixels show. Empty on failure.
std::vector<uint8_t> EncodePng(const TPixelBuffer& pixels, const std::function<bool(int x, int y)>& opaque);
// The same, written to a file.
bool WritePng(const std::string& path, const TPixelBuffer& pixels, const std::function<bool(int x, int y)>& opaque);

}  // namespace plat
