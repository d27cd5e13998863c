// Writing a Windows icon file of one 8-bit picture with a transparency mask.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform.h"

// The pixels of maskColour become transparent (mask bit set, colour black, as the screen is
// then left as it was); all others are opaque. Empty when the picture is larger than 256 x 256
// or uses more than 256 colours, black included.
std::vector<uint8_t> EncodeIco8(const plat::TPixelBuffer& picture, uint32_t maskColour);
