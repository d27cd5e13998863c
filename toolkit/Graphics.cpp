#include "Graphics.h"

#include <algorithm>

#include "BmpFile.h"
#include "SysUtils.h"

namespace toolkit {

namespace {

uint32_t SystemColorPixel(uint32_t index) {
  switch (index) {
    case 5:   // window
    case 14:  // highlight text
      return 0xFFFFFF;
    case 15:  // button face
      return 0xF0F0F0;
    default:  // texts and frames
      return 0x000000;
  }
}

}  // namespace

uint32_t ColorToPixel(TColor color) {
  // Only a top byte of exactly $80 selects the system table; otherwise the top byte is dropped.
  if ((color & 0xFF000000u) == 0x80000000u) return SystemColorPixel(color & 0xFF);
  const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  // Red and blue swap places: $000000FF, pure red, becomes 0xFF0000.
  return (r << 16) | (g << 8) | b;
}

void TPen::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TPen::SetWidth(int width) {
  if (width == FWidth) return;
  FWidth = width;
  Changed();
}

void TBrush::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TFont::SetName(const std::string& name) {
  if (name == FName) return;
  FName = name;
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Changed();
}

void TBitmap::LoadFromBmp(std::span<const unsigned char> data) {
  plat::TPixelBuffer pixels;
  if (!DecodeBmp(data, pixels)) throw Exception("Bitmap image is not valid");
  FPixels = std::move(pixels);
  FStored.reset();
}

void TBitmap::LoadFromStoredBmp(std::span<const unsigned char> data) {
  // Kept as it lies, a picture costs no memory of its own: the pixels would be made before the
  // window first shows, in fresh pages, each of which costs more to come by than to fill.
  TBmpView view;
  if (!ViewBmp8(data, view)) {
    LoadFromBmp(data);
    return;
  }
  FPixels = {};
  FStored = view;
}

void TBitmap::Decode() const {
  if (!FStored) return;
  plat::TPixelBuffer pixels;
  pixels.Resize(FStored->Width, FStored->Height);
  for (int y = 0; y < FStored->Height; ++y) CopyRow(0, y, FStored->Width, pixels.Row(y));
  FPixels = std::move(pixels);
  FStored.reset();
}

void TBitmap::CopyRow(int x, int y, int count, uint32_t* to) const {
  if (!FStored) {
    std::copy_n(FPixels.Row(y) + x, count, to);
    return;
  }
  const uint8_t* in = FStored->Row(y) + x;
  for (int i = 0; i < count; ++i) to[i] = FStored->Palette[in[i]];
}

void BitBlt(TBitmap& dest, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy, TCopyMode) {
  // Clip against both bitmaps, moving source and destination together.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  // With sy = -3, dy = 0 and h = 10, this gives sy = 0, dy = 3 and h = 7.
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  // A block clipped away entirely leaves w or h at zero or below, so the loops copy nothing.
  w = std::min({w, src.Width() - sx, dest.Width() - dx});
  h = std::min({h, src.Height() - sy, dest.Height() - dy});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dest.Pixels().At(dx + x, dy + y) = src.Pixels().At(sx + x, sy + y);
}

}  // namespace toolkit
