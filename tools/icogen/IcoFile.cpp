#include "IcoFile.h"

#include <map>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeIco8(const plat::TPixelBuffer& picture, uint32_t maskColour) {
  const int width = picture.Width, height = picture.Height;
  if (width <= 0 || height <= 0 || width > 256 || height > 256 ||
      picture.Pixels.size() != static_cast<size_t>(width) * height)
    return {};
  // Index 0 is black: the colour under a transparent pixel must leave the screen unchanged.
  std::vector<uint32_t> palette{0x000000};
  std::map<uint32_t, uint8_t> index{{0x000000, 0}};
  for (uint32_t colour : picture.Pixels) {
    colour &= 0xFFFFFF;
    if (colour == maskColour || index.contains(colour)) continue;
    if (palette.size() == 256) return {};
    index[colour] = static_cast<uint8_t>(palette.size());
    palette.push_back(colour);
  }

  const uint32_t colourRow = (static_cast<uint32_t>(width) + 3) / 4 * 4;
  const uint32_t maskRow = (static_cast<uint32_t>(width) + 31) / 32 * 4;
  const uint32_t imageSize = 40 + 256 * 4 + (colourRow + maskRow) * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.reserve(22 + imageSize);
  // Directory: reserved, type 1 (icon), one image.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  // Its entry: 256 is written as 0; 0 colours means 256.
  out.push_back(static_cast<uint8_t>(width));
  out.push_back(static_cast<uint8_t>(height));
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, imageSize);
  Put32(out, 22);
  // The image: a bitmap header whose height counts the colour and the mask rows together.
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height) * 2);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);
  Put32(out, (colourRow + maskRow) * static_cast<uint32_t>(height));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 256);
  Put32(out, 0);
  for (size_t i = 0; i < 256; ++i) Put32(out, i < palette.size() ? palette[i] : 0);
  // Rows bottom-up, each padded to four bytes: first the colours, then the mask.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = picture.At(x, y) & 0xFFFFFF;
      out.push_back(colour == maskColour ? 0 : index.at(colour));
    }
    out.resize(out.size() + colourRow - static_cast<uint32_t>(width), 0);
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < width; ++x)
      if ((picture.At(x, y) & 0xFFFFFF) == maskColour) row[static_cast<size_t>(x) / 8] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
