/*
 * Wraps fonts, colours and graphics contexts so that each is released with its object, and draws
 * text in two ways. Dialog text goes through Xft, whose functions are reached through the shared
 * TXftLibrary. Pixel captions need just TPlainColor, TGc and core Xlib requests, so they work
 * without Xft. The destructors use the display pointer they were given, so these objects must go
 * before the display is closed.
 */
#include "x11/Text.h"

#include <stdexcept>
#include <string>

#include "PixelGlyphs.h"
#include "x11/XftLibrary.h"

namespace plat::x11 {

TXftFont::TXftFont(const TDisplay& display, double pixelSize)
    : FDisplay(display.Get()), FXft(TXftLibrary::Use(display.Get())) {
  const TXftLibrary& xft = *FXft;
  // Families in order of preference; fontconfig substitutes the closest font it has.
  const std::string pattern = "IPAPGothic,sans:pixelsize=" + std::to_string(pixelSize);
  FFont = xft.FontOpenName(FDisplay, display.ScreenNumber(), pattern.c_str());
  // The second attempt drops both the preferred family and the size, so any sans font will do.
  if (!FFont) FFont = xft.FontOpenName(FDisplay, display.ScreenNumber(), "sans");
  // The destructor does not run after this throw, but the FXft member still lets go of the
  // library.
  if (!FFont) throw std::runtime_error("no font for dialog text");
}

TXftFont::~TXftFont() { FXft->FontClose(FDisplay, FFont); }

int TXftFont::TextWidth(std::string_view utf8) const {
  XGlyphInfo extents{};
  FXft->TextExtentsUtf8(FDisplay, FFont, reinterpret_cast<const FcChar8*>(utf8.data()),
                     static_cast<int>(utf8.size()), &extents);
  // The advance, not the width of the ink, so trailing spaces count as well.
  return extents.xOff;
}

TXftColor::TXftColor(const TDisplay& display, uint32_t rgb)
    : FDisplay(display.Get()),
      FXft(TXftLibrary::Use(display.Get())),
      FVisual(display.VisualOf()),
      FColormap(display.ColormapOf()) {
  XRenderColor value{};
  // Multiplying by 0x101 repeats the byte, which spreads 8 bits over the full 16: 0xFF becomes
  // 0xFFFF and 0x91 becomes 0x9191.
  value.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
  value.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
  value.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  value.alpha = 0xFFFF;
  FXft->ColorAllocValue(FDisplay, FVisual, FColormap, &value, &FColor);
}

TXftColor::~TXftColor() { FXft->ColorFree(FDisplay, FVisual, FColormap, &FColor); }

TTextDraw::TTextDraw(const TDisplay& display, ::Window window)
    : FXft(TXftLibrary::Use(display.Get())),
      FDraw(FXft->DrawCreate(display.Get(), window, display.VisualOf(), display.ColormapOf())) {}

TTextDraw::~TTextDraw() {
  if (FDraw) FXft->DrawDestroy(FDraw);
}

void TTextDraw::DrawText(const TXftFont& font, const TXftColor& color, int x, int y, std::string_view utf8) {
  if (!FDraw) return;
  // Xft places text by its baseline, so the ascent is added to the top that the caller gives.
  FXft->DrawStringUtf8(FDraw, color.Get(), font.Get(), x, y + font.Ascent(),
                    reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
}

TPlainColor::TPlainColor(const TDisplay& display, uint32_t rgb)
    : FDisplay(display.Get()), FColormap(display.ColormapOf()) {
  const unsigned red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  const Visual* visual = display.VisualOf();
  if (visual->c_class == TrueColor) {
    // Worked out from the masks: no round trip to the server.
    const auto place = [](unsigned value, unsigned long mask) {
      // Without this, the search below for the lowest set bit would never end.
      if (mask == 0) return 0UL;
      int shift = 0, bits = 0;
      while (!((mask >> shift) & 1)) ++shift;
      while ((mask >> (shift + bits)) & 1) ++bits;
      // Fits the 8-bit value to the mask's width. For the mask 0xF800, shift is 11 and bits is 5,
      // so 0x91 becomes 0x12 and lands as 0x9000. A 10-bit mask shifts it up instead, to 0x244.
      const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
      return scaled << shift;
    };
    FPixel = place(red, visual->red_mask) | place(green, visual->green_mask) | place(blue, visual->blue_mask);
    return;
  }
  XColor colour{};
  colour.red = static_cast<unsigned short>(red * 0x101);
  colour.green = static_cast<unsigned short>(green * 0x101);
  colour.blue = static_cast<unsigned short>(blue * 0x101);
  // Remembered because black and white, used when this fails, were not allocated here and must not
  // be freed. The choice between them turns at a sum of 381: 0x979797 adds up to 453 and becomes
  // white.
  FAllocated = XAllocColor(FDisplay, FColormap, &colour) != 0;
  // A full colormap: the nearer of black and white.
  FPixel = FAllocated ? colour.pixel
                      : (red + green + blue > 3 * 127 ? WhitePixel(FDisplay, display.ScreenNumber())
                                                      : BlackPixel(FDisplay, display.ScreenNumber()));
}

TPlainColor::~TPlainColor() {
  if (FAllocated) XFreeColors(FDisplay, FColormap, &FPixel, 1, 0);
}

int PixelCaptionWidth(std::string_view text, int scale) { return PixelTextWidth(text) * scale; }

int PixelCaptionHeight(int scale) { return PixelFontHeight * scale; }

void DrawPixelCaption(::Display* display, Drawable drawable, GC gc, int x, int y, int scale, std::string_view text) {
  TPixelBuffer glyphs;
  glyphs.Resize(PixelTextWidth(text), PixelFontHeight);
  // Drawn here at one pixel per dot; the rectangles below do the enlarging.
  DrawPixelText(glyphs, 0, 0, text, 1, {0, 0, glyphs.Width, glyphs.Height});
  // Each row's runs of set pixels, as one request.
  std::vector<XRectangle> runs;
  for (int row = 0; row < glyphs.Height; ++row) {
    for (int column = 0; column < glyphs.Width;) {
      if (!glyphs.At(column, row)) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < glyphs.Width && glyphs.At(column, row)) ++column;
      // With scale 2, dots 3 to 5 of row 1 become one rectangle at x + 6, y + 2, 6 wide and 2
      // high.
      runs.push_back({static_cast<short>(x + start * scale), static_cast<short>(y + row * scale),
                      static_cast<unsigned short>((column - start) * scale), static_cast<unsigned short>(scale)});
    }
  }
  // A caption without any set dots sends no request.
  if (!runs.empty()) XFillRectangles(display, drawable, gc, runs.data(), static_cast<int>(runs.size()));
}

// The context starts with X's default values, so a foreground colour must be set before drawing.
TGc::TGc(::Display* display, ::Window window) : FDisplay(display), FGc(XCreateGC(display, window, 0, nullptr)) {}

TGc::~TGc() { XFreeGC(FDisplay, FGc); }

// Returns at least one line, even for empty text, and a final newline adds an empty one:
// "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Drops a single carriage return, so text with Windows line ends splits the same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace plat::x11
