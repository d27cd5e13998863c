#pragma once

#include <cstdint>
#include <string>

#include "Platform.h"

// Writes pixels as an RGBA PNG; pixels equal to `transparent` get alpha 0.
bool WritePngFile(const std::string& path, const plat::TPixelBuffer& pixels, uint32_t transparent);
