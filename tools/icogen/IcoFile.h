// Writing a Windows icon file that holds the icon in several sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform.h"

// One image of an icon file: a bitmap (header, palette, colours, mask) or a PNG file.
struct TIcoImage {
  int Width = 0;
  int Height = 0;
  uint16_t BitCount = 0;
  std::vector<uint8_t> Data;
};

// The picture at size x size, each pixel taken whole from the picture (nearest neighbour),
// so that no colour is blended and the mask colour stays exact.
plat::TPixelBuffer ScaleWhole(const plat::TPixelBuffer& picture, int size);

// An 8-bit bitmap image: the pixels of maskColour become transparent (mask bit set, colour
// black, as the screen is then left as it was); all others are opaque. Empty when the picture
// is larger than 256 x 256 or uses more than 256 colours, black included.
TIcoImage Ico8Image(const plat::TPixelBuffer& picture, uint32_t maskColour);

// An image stored as PNG, transparent where the picture has maskColour: how icons of
// 256 x 256 are kept small.
TIcoImage IcoPngImage(const plat::TPixelBuffer& picture, uint32_t maskColour);

// The icon file: its directory, then the images in the order given. Empty if one is empty.
std::vector<uint8_t> WriteIco(const std::vector<TIcoImage>& images);
