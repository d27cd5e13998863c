/*
 * Turns bitmap files into pixels or checked views, and palette pictures back into files. Both
 * readers go through ReadLayout, which tests sizes, depth and offsets before any pixel is touched;
 * for 8-bit pictures IndicesInPalette then tests every index, so later palette lookups need no
 * check. DecodeBmp copies into a buffer of its own, while ViewBmp8 leaves the rows in the caller's
 * data, which must outlive the view. EncodeBmp8 checks its own arguments and writes the plain
 * 40-byte header.
 */
#include "BmpFile.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "Numbers.h"

namespace toolkit {

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;
// The largest V5 header; newer or odd headers beyond it are not trusted.
constexpr uint32_t MaxInfoHeaderSize = 124;
// Far above any picture the program has; keeps a hostile header from asking for gigabytes.
constexpr int64_t MaxSide = 16384;
// This is 2^26 pixels: 16384 x 4096 just fits, while 16384 x 16384 passes the side limit but not
// this one.
constexpr int64_t MaxPixels = int64_t{1} << 26;

// Neither this nor ReadU32 checks `at`; callers make sure first that the bytes are there.
uint32_t ReadU16(std::span<const uint8_t> d, size_t at) { return plat::Little16(&d[at]); }

uint32_t ReadU32(std::span<const uint8_t> d, size_t at) { return plat::Little32(&d[at]); }

int32_t ReadI32(std::span<const uint8_t> d, size_t at) { return static_cast<int32_t>(ReadU32(d, at)); }

// What the headers say, checked against the data's size; the view's palette is only an 8-bit
// picture's.
struct TLayout {
  TBmpView View;
  uint32_t Bits = 0;
  // Stays 0 for 24 and 32 bits, where no palette is read.
  uint32_t Colours = 0;
};

// Whether every colour index of an 8-bit picture lies within its palette.
bool IndicesInPalette(const TLayout& layout) {
  for (int y = 0; y < layout.View.Height; ++y) {
    const uint8_t* in = layout.View.Row(y);
    for (int x = 0; x < layout.View.Width; ++x)
      if (in[x] >= layout.Colours) return false;
  }
  return true;
}

// May leave layout half filled when it returns false, so both callers pass a local one.
bool ReadLayout(std::span<const uint8_t> data, TLayout& layout) {
  const uint64_t size = data.size();
  // These 54 bytes cover all the fixed fields read below; the last of them ends at byte 50.
  if (size < FileHeaderSize + InfoHeaderSize) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const uint64_t pixelOffset = ReadU32(data, 10);
  const uint64_t headerSize = ReadU32(data, 14);
  if (headerSize < InfoHeaderSize || headerSize > MaxInfoHeaderSize) return false;
  if (FileHeaderSize + headerSize > size) return false;

  const int64_t width = ReadI32(data, 18);
  const int64_t rawHeight = ReadI32(data, 22);
  const uint32_t planes = ReadU16(data, 26);
  const uint32_t bits = ReadU16(data, 28);
  const uint32_t compression = ReadU32(data, 30);
  const uint64_t colorsUsed = ReadU32(data, 46);
  const bool topDown = rawHeight < 0;
  // Taken in 64 bits, so that even the lowest 32-bit height has a positive counterpart.
  const int64_t height = std::llabs(rawHeight);
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return false;
  if (width * height > MaxPixels) return false;
  if (planes != 1 || compression != 0) return false;
  if (bits != 8 && bits != 24 && bits != 32) return false;

  const uint64_t paletteOffset = FileHeaderSize + headerSize;
  if (bits == 8) {
    // A count of 0 means the full 256 at this depth.
    const uint64_t count = colorsUsed == 0 ? 256 : colorsUsed;
    if (count > 256) return false;
    // With a 40-byte header and 256 colours the palette ends at 54 + 1024 = 1078, so the pixels
    // may start there at the earliest.
    if (paletteOffset + count * 4 > size || paletteOffset + count * 4 > pixelOffset) return false;
    for (uint64_t i = 0; i < count; ++i) layout.View.Palette[i] = ReadU32(data, paletteOffset + i * 4) & 0xFFFFFF;
    layout.Colours = static_cast<uint32_t>(count);
  }
  if (pixelOffset < paletteOffset) return false;

  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and a stride of
  // 16.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits / 8 + 3) & ~uint64_t{3};
  // The offset is tested first, so that the subtraction can't wrap below zero.
  if (pixelOffset > size || stride * height > size - pixelOffset) return false;
  layout.View.Width = static_cast<int>(width);
  layout.View.Height = static_cast<int>(height);
  layout.View.TopDown = topDown;
  layout.View.Rows = data.data() + pixelOffset;
  layout.View.Stride = stride;
  layout.Bits = bits;
  return true;
}

}  // namespace

bool DecodeBmp(std::span<const uint8_t> data, plat::TPixelBuffer& out) {
  TLayout layout;
  if (!ReadLayout(data, layout) || (layout.Bits == 8 && !IndicesInPalette(layout))) return false;
  const TBmpView& view = layout.View;
  plat::TPixelBuffer picture;
  picture.Resize(view.Width, view.Height);
  // Row by row, one depth at a time: the pictures are decoded before the window first shows.
  for (int y = 0; y < view.Height; ++y) {
    uint32_t* pixels = picture.Row(y);
    const uint8_t* in = view.Row(y);
    if (layout.Bits == 8) {
      for (int x = 0; x < view.Width; ++x) pixels[x] = view.Palette[in[x]];
    } else {
      const size_t bytesPerPixel = layout.Bits / 8;
      // Stored blue, green, red: 0x10 0x20 0x30 becomes 0x302010. The step of 4 at 32 bits skips
      // the alpha byte.
      for (int x = 0; x < view.Width; ++x, in += bytesPerPixel) pixels[x] = in[0] | in[1] << 8 | in[2] << 16;
    }
  }
  out = std::move(picture);
  return true;
}

bool ViewBmp8(std::span<const uint8_t> data, TBmpView& out) {
  TLayout layout;
  if (!ReadLayout(data, layout) || layout.Bits != 8 || !IndicesInPalette(layout)) return false;
  out = layout.View;
  return true;
}

std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& palette) {
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return {};
  if (palette.empty() || palette.size() > 256) return {};
  if (indices.size() != static_cast<size_t>(width) * height) return {};
  for (uint8_t index : indices)
    if (index >= palette.size()) return {};

  const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
  const uint32_t pixelOffset = FileHeaderSize + InfoHeaderSize + paletteBytes;
  // At most 16384 * 16384 = 2^28, so it fits 32 bits with the headers added.
  const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
  constexpr uint32_t PixelsPerMetre = 3780;  // 96 pixels per inch

  std::vector<uint8_t> file;
  file.reserve(pixelOffset + imageBytes);
  file.push_back('B');
  file.push_back('M');
  plat::AppendLittle32(file, pixelOffset + imageBytes);
  plat::AppendLittle32(file, 0);
  plat::AppendLittle32(file, pixelOffset);
  plat::AppendLittle32(file, InfoHeaderSize);
  plat::AppendLittle32(file, static_cast<uint32_t>(width));
  // A positive height says that the bottom row comes first, which is how the loop at the end
  // writes them.
  plat::AppendLittle32(file, static_cast<uint32_t>(height));
  plat::AppendLittle16(file, 1);
  plat::AppendLittle16(file, 8);
  plat::AppendLittle32(file, 0);  // BI_RGB
  plat::AppendLittle32(file, imageBytes);
  plat::AppendLittle32(file, PixelsPerMetre);
  plat::AppendLittle32(file, PixelsPerMetre);
  plat::AppendLittle32(file, static_cast<uint32_t>(palette.size()));
  plat::AppendLittle32(file, 0);
  for (uint32_t colour : palette) plat::AppendLittle32(file, colour & 0xFFFFFF);
  for (int row = height - 1; row >= 0; --row) {
    const auto first = indices.begin() + static_cast<ptrdiff_t>(row) * width;
    file.insert(file.end(), first, first + width);
    // Zeros up to the stride: a width of 5 gets 3.
    file.resize(file.size() + (stride - width), 0);
  }
  return file;
}

}  // namespace toolkit
