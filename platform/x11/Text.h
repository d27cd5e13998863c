#pragma once

#include <X11/Xft/Xft.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "x11/Display.h"
#include "x11/XftLibrary.h"

namespace plat::x11 {

// The dialog font: a Japanese-capable face from fontconfig, so that the messages'
// kanji and half-width katakana render as text, not boxes. Each Xft object below holds the
// library loaded while it lives.
class TXftFont {
 public:
  TXftFont(const TDisplay& display, double pixelSize);
  ~TXftFont();
  TXftFont(const TXftFont&) = delete;
  TXftFont& operator=(const TXftFont&) = delete;

  XftFont* Get() const { return FFont; }
  int Ascent() const { return FFont->ascent; }
  int LineHeight() const { return FFont->ascent + FFont->descent; }
  int TextWidth(std::string_view utf8) const;

 private:
  ::Display* FDisplay;
  std::shared_ptr<const TXftLibrary> FXft;
  XftFont* FFont = nullptr;
};

// A colour allocated for Xft drawing; Pixel() serves plain Xlib drawing too.
class TXftColor {
 public:
  TXftColor(const TDisplay& display, uint32_t rgb);
  ~TXftColor();
  TXftColor(const TXftColor&) = delete;
  TXftColor& operator=(const TXftColor&) = delete;

  const XftColor* Get() const { return &FColor; }
  unsigned long Pixel() const { return FColor.pixel; }

 private:
  ::Display* FDisplay;
  std::shared_ptr<const TXftLibrary> FXft;
  Visual* FVisual;
  Colormap FColormap;
  XftColor FColor{};
};

// Xft drawing on one window.
class TTextDraw {
 public:
  TTextDraw(const TDisplay& display, ::Window window);
  ~TTextDraw();
  TTextDraw(const TTextDraw&) = delete;
  TTextDraw& operator=(const TTextDraw&) = delete;

  // Draws one line with its top at y.
  void DrawText(const TXftFont& font, const TXftColor& color, int x, int y, std::string_view utf8);

 private:
  std::shared_ptr<const TXftLibrary> FXft;
  XftDraw* FDraw = nullptr;
};

// A colour for plain Xlib drawing, where no Xft is loaded.
class TPlainColor {
 public:
  TPlainColor(const TDisplay& display, uint32_t rgb);
  ~TPlainColor();
  TPlainColor(const TPlainColor&) = delete;
  TPlainColor& operator=(const TPlainColor&) = delete;

  unsigned long Pixel() const { return FPixel; }

 private:
  ::Display* FDisplay;
  Colormap FColormap;
  unsigned long FPixel = 0;
  bool FAllocated = false;
};

// ASCII text in the gauge's own pixel font, each pixel an N x N square: menus and hints draw
// their texts with it, so that showing one loads no font library that would stay for the run.
int PixelCaptionWidth(std::string_view text, int scale);
int PixelCaptionHeight(int scale);
// Draws one line with its top-left corner at x, y in the GC's foreground colour.
void DrawPixelCaption(::Display* display, Drawable drawable, GC gc, int x, int y, int scale, std::string_view text);

// A graphics context for plain Xlib drawing on one window.
class TGc {
 public:
  TGc(::Display* display, ::Window window);
  ~TGc();
  TGc(const TGc&) = delete;
  TGc& operator=(const TGc&) = delete;
  GC Get() const { return FGc; }

 private:
  ::Display* FDisplay;
  GC FGc;
};

std::vector<std::string> SplitLines(std::string_view text);

// Lengths of a 96-dpi layout at the gauge's scale, so that dialogs, menus and hints match it.
class TUiLengths {
 public:
  explicit TUiLengths(int scale) : FUiScale(scale) {}
  int Px(int length) const { return length * FUiScale; }
  unsigned UPx(int length) const { return static_cast<unsigned>(Px(length)); }

 private:
  int FUiScale;
};

}  // namespace plat::x11
