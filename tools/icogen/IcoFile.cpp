/*
 * Turns pixel buffers into the bytes of a Windows icon file, all in memory. A picture can first be
 * brought to a square size, then encoded either as an 8-bit bitmap with a mask or as a PNG, and
 * the encoded images are finally joined behind a directory. Failure travels as emptiness: an
 * encoder that refuses a picture returns an image without data, and one such image makes the whole
 * file come back empty.
 */
#include "IcoFile.h"

#include <map>

#include "Numbers.h"
#include "Png.h"

namespace {

// The 256 limit comes from the directory, which has one byte for each side. The pixel count must
// match too, as the encoders visit every x, y.
bool Fits(const plat::TPixelBuffer& picture) {
  return picture.Width > 0 && picture.Height > 0 && picture.Width <= 256 && picture.Height <= 256 &&
         picture.Pixels.size() == static_cast<size_t>(picture.Width) * picture.Height;
}

}  // namespace

// Nearest-pixel scaling in integers. From width 32 to size 16, x = 0 reads column 1 and x = 15
// reads column 31; as 2x + 1 stays below 2 * size, the source index never reaches the width.
plat::TPixelBuffer ScaleWhole(const plat::TPixelBuffer& picture, int size) {
  plat::TPixelBuffer out;
  if (picture.Width <= 0 || picture.Height <= 0 || size <= 0) return out;
  out.Resize(size, size);
  // The source pixel under each target pixel's centre.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      out.At(x, y) = picture.At((2 * x + 1) * picture.Width / (2 * size), (2 * y + 1) * picture.Height / (2 * size));
  return out;
}

TIcoImage Ico8Image(const plat::TPixelBuffer& picture, uint32_t maskColour) {
  if (!Fits(picture)) return {};
  const int width = picture.Width, height = picture.Height;
  // Index 0 is black: the colour under a transparent pixel must leave the screen unchanged.
  std::vector<uint32_t> palette{0x000000};
  std::map<uint32_t, uint8_t> index{{0x000000, 0}};
  for (uint32_t colour : picture.Pixels) {
    colour &= 0xFFFFFF;
    // The top byte is cleared before comparing, so maskColour must have a zero top byte to match.
    // Masked pixels take up no palette entry.
    if (colour == maskColour || index.contains(colour)) continue;
    if (palette.size() == 256) return {};
    index[colour] = static_cast<uint8_t>(palette.size());
    palette.push_back(colour);
  }

  // Both row lengths round up to four bytes: width 22 gives 24 colour bytes and 4 mask bytes.
  const uint32_t colourRow = (static_cast<uint32_t>(width) + 3) / 4 * 4;
  const uint32_t maskRow = (static_cast<uint32_t>(width) + 31) / 32 * 4;
  TIcoImage image{width, height, 8, {}};
  std::vector<uint8_t>& out = image.Data;
  out.reserve(40 + 256 * 4 + (colourRow + maskRow) * static_cast<uint32_t>(height));
  // A bitmap header whose height counts the colour and the mask rows together.
  plat::AppendLittle32(out, 40);
  plat::AppendLittle32(out, static_cast<uint32_t>(width));
  plat::AppendLittle32(out, static_cast<uint32_t>(height) * 2);
  plat::AppendLittle16(out, 1);
  plat::AppendLittle16(out, 8);
  plat::AppendLittle32(out, 0);
  plat::AppendLittle32(out, (colourRow + maskRow) * static_cast<uint32_t>(height));
  plat::AppendLittle32(out, 0);
  plat::AppendLittle32(out, 0);
  plat::AppendLittle32(out, 256);
  plat::AppendLittle32(out, 0);
  for (size_t i = 0; i < 256; ++i) plat::AppendLittle32(out, i < palette.size() ? palette[i] : 0);
  // Rows bottom-up, each padded to four bytes: first the colours, then the mask.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = picture.At(x, y) & 0xFFFFFF;
      out.push_back(colour == maskColour ? 0 : index.at(colour));
    }
    out.resize(out.size() + colourRow - static_cast<uint32_t>(width), 0);
  }
  for (int y = height - 1; y >= 0; --y) {
    // A set bit means transparent, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1.
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < width; ++x)
      if ((picture.At(x, y) & 0xFFFFFF) == maskColour) row[static_cast<size_t>(x) / 8] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return image;
}

TIcoImage IcoPngImage(const plat::TPixelBuffer& picture, uint32_t maskColour) {
  if (!Fits(picture)) return {};
  return {picture.Width, picture.Height, 32,
          plat::EncodePng(picture, [&](int x, int y) { return (picture.At(x, y) & 0xFFFFFF) != maskColour; })};
}

std::vector<uint8_t> WriteIco(const std::vector<TIcoImage>& images) {
  if (images.empty() || images.size() > 0xFFFF) return {};
  std::vector<uint8_t> out;
  // Directory: reserved, type 1 (icon), the count; then one 16-byte entry per image.
  plat::AppendLittle16(out, 0);
  plat::AppendLittle16(out, 1);
  plat::AppendLittle16(out, static_cast<uint32_t>(images.size()));
  // Data starts right after the directory, so three images put the first at 6 + 48 = 54.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const TIcoImage& image : images) {
    if (image.Data.empty()) return {};
    // 256 is written as 0; so is the colour count of images with more than 256 colours.
    out.push_back(static_cast<uint8_t>(image.Width));
    out.push_back(static_cast<uint8_t>(image.Height));
    out.push_back(0);
    out.push_back(0);
    plat::AppendLittle16(out, 1);
    plat::AppendLittle16(out, image.BitCount);
    plat::AppendLittle32(out, static_cast<uint32_t>(image.Data.size()));
    plat::AppendLittle32(out, offset);
    offset += static_cast<uint32_t>(image.Data.size());
  }
  // Same order as the entries, or their offsets would point at the wrong image.
  for (const TIcoImage& image : images) out.insert(out.end(), image.Data.begin(), image.Data.end());
  return out;
}
