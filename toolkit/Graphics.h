// Colours, pens, brushes, fonts and bitmaps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "BmpFile.h"
#include "Platform.h"

// The system's Windows headers define these names as macros: set them aside while the toolkit
// declares its own, so that one file may include both.
#pragma push_macro("DEFAULT_CHARSET")
#pragma push_macro("SHIFTJIS_CHARSET")
#pragma push_macro("SRCCOPY")
#undef DEFAULT_CHARSET
#undef SHIFTJIS_CHARSET
#undef SRCCOPY

namespace toolkit {

// $00BBGGRR; a top byte of $02 asks for the nearest palette entry on a palette display,
// which we never have, so it is plain RGB. $80 marks a system colour.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

// The colour as a 0x00RRGGBB pixel.
uint32_t ColorToPixel(TColor color);

enum TFontCharset : uint8_t { DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };

// Pens, brushes and fonts tell their control when they change, so it repaints.
class TGraphicsObject {
 public:
  std::function<void()> OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange();
  }
};

class TPen : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // 0 draws a one-pixel line, as 1 does.
  int Width() const { return FWidth; }
  void SetWidth(int width);

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
};

class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

 private:
  TColor FColor = clWhite;
};

class TFont : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // Negative: character height; positive: cell height, in pixels.
  int Height() const { return FHeight; }
  void SetHeight(int height);
  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset);

 private:
  TColor FColor = clWindowText;
  int FHeight = -12;
  std::string FName;
  TFontCharset FCharset = DEFAULT_CHARSET;
};

class TBitmap {
 public:
  int Width() const { return FStored ? FStored->Width : FPixels.Width; }
  int Height() const { return FStored ? FStored->Height : FPixels.Height; }
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // Throws Exception when the data is not a bitmap we can read.
  void LoadFromBmp(std::span<const unsigned char> data);
  // The same for a picture the program holds for all its run (one built into it): an 8-bit
  // one is read where it lies, and its pixels are made only if they are asked for.
  void LoadFromStoredBmp(std::span<const unsigned char> data);
  const plat::TPixelBuffer& Pixels() const {
    Decode();
    return FPixels;
  }
  plat::TPixelBuffer& Pixels() {
    Decode();
    return FPixels;
  }
  // Copies count pixels of row y, from x on, to `to`; the caller keeps within the picture.
  void CopyRow(int x, int y, int count, uint32_t* to) const;

 private:
  void Decode() const;

  mutable plat::TPixelBuffer FPixels;
  mutable std::optional<TBmpView> FStored;  // until its pixels are made
};

enum TCopyMode { SRCCOPY };

// Copies a w x h block from src (sx, sy) to dest (dx, dy), clipped to both bitmaps.
void BitBlt(TBitmap& dest, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy, TCopyMode mode);

}  // namespace toolkit

#pragma pop_macro("DEFAULT_CHARSET")
#pragma pop_macro("SHIFTJIS_CHARSET")
#pragma pop_macro("SRCCOPY")
