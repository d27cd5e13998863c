/*
 * Ties Xft fonts, colours and window drawing, and plain Xlib graphics contexts, to objects that
 * acquire them on construction and release them on destruction. The Xft calls go through the one
 * TXftLibrary::Get(). Font, colour and graphics context keep the raw display pointer for their
 * release, so the connection must outlive them. SplitLines cuts a text into the single lines that
 * DrawText draws.
 */
#include "x11/Text.h"

#include <stdexcept>
#include <string>

#include "x11/XftLibrary.h"

namespace plat::x11 {

TXftFont::TXftFont(const TDisplay& display, double pixelSize) : FDisplay(display.Get()) {
  const TXftLibrary& xft = TXftLibrary::Get();
  // Families in order of preference; fontconfig substitutes the closest font it has.
  const std::string pattern = "IPAPGothic,sans:pixelsize=" + std::to_string(pixelSize);
  FFont = xft.FontOpenName(FDisplay, display.ScreenNumber(), pattern.c_str());
  if (!FFont) FFont = xft.FontOpenName(FDisplay, display.ScreenNumber(), "sans");
  // Throwing here keeps FFont non-null in every constructed object; Ascent() and LineHeight()
  // dereference it unchecked.
  if (!FFont) throw std::runtime_error("no font for dialog text");
}

TXftFont::~TXftFont() { TXftLibrary::Get().FontClose(FDisplay, FFont); }

int TXftFont::TextWidth(std::string_view utf8) const {
  XGlyphInfo extents{};
  TXftLibrary::Get().TextExtentsUtf8(FDisplay, FFont, reinterpret_cast<const FcChar8*>(utf8.data()),
                     static_cast<int>(utf8.size()), &extents);
  // The advance, not the inked width, so trailing spaces count too.
  return extents.xOff;
}

TXftColor::TXftColor(const TDisplay& display, uint32_t rgb)
    : FDisplay(display.Get()), FVisual(display.VisualOf()), FColormap(display.ColormapOf()) {
  XRenderColor value{};
  // Times 0x101 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF the full 0xFFFF,
  // where a shift by 8 would stop at 0xFF00.
  value.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
  value.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
  value.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  value.alpha = 0xFFFF;
  TXftLibrary::Get().ColorAllocValue(FDisplay, FVisual, FColormap, &value, &FColor);
}

TXftColor::~TXftColor() { TXftLibrary::Get().ColorFree(FDisplay, FVisual, FColormap, &FColor); }

TTextDraw::TTextDraw(const TDisplay& display, ::Window window)
    : FDraw(TXftLibrary::Get().DrawCreate(display.Get(), window, display.VisualOf(), display.ColormapOf())) {}

TTextDraw::~TTextDraw() {
  if (FDraw) TXftLibrary::Get().DrawDestroy(FDraw);
}

void TTextDraw::DrawText(const TXftFont& font, const TXftColor& color, int x, int y, std::string_view utf8) {
  if (!FDraw) return;
  // Xft positions text by its baseline: with y 10 and an ascent of 12 it is drawn at 22.
  TXftLibrary::Get().DrawStringUtf8(FDraw, color.Get(), font.Get(), x, y + font.Ascent(),
                    reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
}

TGc::TGc(::Display* display, ::Window window) : FDisplay(display), FGc(XCreateGC(display, window, 0, nullptr)) {}

TGc::~TGc() { XFreeGC(FDisplay, FGc); }

// Empty lines are kept: "a\r\nb\n" gives "a", "b" and "", and an empty text gives one empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace plat::x11
