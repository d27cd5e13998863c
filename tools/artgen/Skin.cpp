#include "Skin.h"

#include <algorithm>

#include "Letters.h"
#include "PixelFont.h"

using toolkit::DrawPixelText;

namespace {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Yellow = 0xFFCB00;
constexpr uint32_t PaleYellow = 0xFFFF66;
constexpr uint32_t Orange = 0xFF9800;
constexpr uint32_t DarkOrange = 0xE68600;
constexpr uint32_t Amber = 0xFFAF13;
constexpr uint32_t Charcoal = 0x272727;

// Two-tone greys: each surface is a checkerboard of the pair.
struct TTone {
  uint32_t Even;
  uint32_t Odd;
};
constexpr TTone MidGrey{0x959595, 0x9F9F9F};
constexpr TTone EdgeGrey{0x5E5E5E, 0x666666};
constexpr TTone LightGrey{0xD7D7D7, 0xDFDFDF};
constexpr TTone PaleGrey{0xE7E7E7, 0xEFEFEF};
constexpr TTone PanelGrey{0xABABAB, 0xA7A5A3};
constexpr TTone ShadeGrey{0x4E4E4E, 0x575757};
constexpr TTone CellGrey{0x464646, 0x4E4E4E};
constexpr TTone WhiteTone{White, White};
constexpr TTone BlackTone{Black, Black};
constexpr TTone SolidEdge{0x5E5E5E, 0x5E5E5E};

void Dither(TCanvas& c, int x0, int y0, int x1, int y1, TTone tone) { c.Dither(x0, y0, x1, y1, tone.Even, tone.Odd); }

uint32_t Mix(uint32_t a, uint32_t b, int num, int den) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>(a >> shift & 0xFF);
    const int cb = static_cast<int>(b >> shift & 0xFF);
    out |= static_cast<uint32_t>(ca + (cb - ca) * num / den) << shift;
  }
  return out;
}

// A square mark of the title strip: dark line on top and left, pale rim, and a face that
// shades from pale yellow to amber across the diagonal, in a few steps to spare the palette.
void DrawMark(TCanvas& c, int x0, int y0, int size) {
  const int x1 = x0 + size - 1;
  const int y1 = y0 + size - 1;
  constexpr int Steps = 5;
  for (int y = y0 + 1; y < y1; ++y)
    for (int x = x0 + 1; x < x1; ++x) {
      const int t = (x - x0 - 1) + (y - y0 - 1);
      const int span = 2 * (size - 3);
      c.Set(x, y, Mix(PaleYellow, Amber, t * Steps / std::max(span, 1), Steps));
    }
  c.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 1, PaleYellow);
  c.Fill(x0 + 1, y0 + 1, x0 + 1, y1 - 1, PaleYellow);
  c.Fill(x0 + 1, y1, x1, y1, PaleYellow);
  c.Fill(x1, y0 + 1, x1, y1, PaleYellow);
  c.Fill(x0, y0, x1, y0, DarkOrange);
  c.Fill(x0, y0, x0, y1, DarkOrange);
}

void DrawTitleStrip(TCanvas& c) {
  c.Fill(0, 0, StripWidth - 1, StripHeight - 1, Yellow);
  Dither(c, 0, 0, 121, 0, MidGrey);
  Dither(c, 0, 0, 0, StripHeight - 1, MidGrey);
  c.Fill(1, 1, 120, 1, PaleYellow);
  c.Fill(1, 1, 1, StripHeight - 1, PaleYellow);
  c.Fill(121, 1, 121, StripHeight - 1, Orange);
  c.Fill(122, 0, 122, StripHeight - 1, EdgeGrey.Even);
  c.Fill(123, 0, 123, StripHeight - 1, EdgeGrey.Odd);

  DrawMark(c, 4, 4, 14);
  DrawMark(c, 109, 7, 11);
  DrawMark(c, 106, 4, 9);
  DrawTitleName(c, 31, 8, Black);
}

// The bevelled frame of the body, outermost line first. Top and left lines run the full
// length; right and bottom ones are drawn after them and so own the corners.
void DrawBodyFrame(TCanvas& c) {
  struct TLine {
    TTone TopLeft;
    TTone Right;
    TTone Bottom;
  };
  const TLine lines[] = {
      {MidGrey, EdgeGrey, EdgeGrey},   {WhiteTone, LightGrey, LightGrey}, {PaleGrey, PaleGrey, PaleGrey},
      {LightGrey, WhiteTone, WhiteTone}, {MidGrey, MidGrey, MidGrey},    {BlackTone, PanelGrey, SolidEdge},
      {WhiteTone, ShadeGrey, ShadeGrey},
  };
  for (int k = 0; k < 7; ++k) {
    const int left = k;
    const int top = StripHeight + k;
    const int right = WindowWidth - 1 - k;
    const int bottom = WindowHeight - 1 - k;
    Dither(c, left, top, right, top, lines[k].TopLeft);
    Dither(c, left, top, left, bottom, lines[k].TopLeft);
    Dither(c, right, top, right, bottom, lines[k].Right);
    Dither(c, left, bottom, right, bottom, lines[k].Bottom);
  }
  Dither(c, 7, 26, 266, 104, PanelGrey);

  // The tab's yellow runs on into the body's top row.
  c.Set(0, StripHeight, PaleYellow);
  c.Fill(1, StripHeight, 120, StripHeight, Yellow);
  c.Set(121, StripHeight, Orange);
  c.Set(122, StripHeight, EdgeGrey.Even);
}

void DrawChip(TCanvas& c) {
  // Bright pins, each with its shadow in the gap after it, so the rows read as pins on the
  // light panel.
  constexpr uint32_t Pin = 0xE7E7E7;
  constexpr uint32_t PinTip = 0x959595;
  constexpr uint32_t PinShadow = 0x6E6E6E;
  for (int y = 39; y <= 91; y += 2) {
    c.Fill(16, y, 18, y, Pin);
    c.Set(15, y, PinTip);
    c.Fill(16, y + 1, 18, y + 1, PinShadow);
    c.Fill(74, y, 76, y, Pin);
    c.Set(77, y, PinTip);
    c.Fill(74, y + 1, 77, y + 1, PinShadow);
    c.Set(78, y, PinShadow);
  }
  for (int x = 21; x <= 71; x += 2) {
    c.Fill(x, 35, x, 36, Pin);
    c.Set(x, 34, PinTip);
    c.Fill(x + 1, 35, x + 1, 36, PinShadow);
    c.Fill(x, 94, x, 95, Pin);
    c.Set(x, 96, PinTip);
    c.Fill(x + 1, 94, x + 1, 96, PinShadow);
  }
  c.Fill(19, 37, 73, 93, Black);
  c.Fill(20, 38, 72, 92, Charcoal);
  c.Fill(20, 38, 72, 38, 0x3C3C3C);
  c.Fill(20, 92, 72, 92, 0x353535);
  c.Fill(22, 40, 23, 41, 0x161616);  // pin-one mark

  DrawLogo(c, 28, 44, White);
  DrawPixelText(c.Buffer(), 28, 71, "KV-820", White, {20, 38, 73, 93});
}

// A sunken socket holding a green lamp with its bar's number.
void DrawBadge(TCanvas& c, int x0, int y0, char digit) {
  const int x1 = x0 + 17;
  const int y1 = y0 + 17;
  Dither(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, PanelGrey);
  c.Fill(x0, y0, x1, y0, ShadeGrey.Even);
  c.Fill(x0, y0, x0, y1, ShadeGrey.Even);
  c.Fill(x0 + 1, y1, x1, y1, White);
  c.Fill(x1, y0 + 1, x1, y1, White);
  c.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 1, EdgeGrey.Even);
  c.Fill(x0 + 1, y0 + 1, x0 + 1, y1 - 1, EdgeGrey.Even);

  // Lamp of 13 x 13 with a soft shadow falling right and down inside the socket.
  const int lx = x0 + 2;
  const int ly = y0 + 2;
  c.Fill(lx + 2, ly + 13, lx + 14, ly + 14, 0x8E8E8E);
  c.Fill(lx + 13, ly + 2, lx + 14, ly + 14, 0x8E8E8E);
  c.Fill(lx + 3, ly + 14, lx + 14, ly + 14, 0x9C9C9C);
  c.Fill(lx + 14, ly + 3, lx + 14, ly + 14, 0x9C9C9C);
  c.Fill(lx, ly, lx + 12, ly + 12, 0x00E400);
  c.Fill(lx + 11, ly + 1, lx + 11, ly + 11, 0x00B200);
  c.Fill(lx + 1, ly + 11, lx + 11, ly + 11, 0x00B200);
  c.Fill(lx + 12, ly, lx + 12, ly + 12, 0x005000);
  c.Fill(lx, ly + 12, lx + 12, ly + 12, 0x005000);
  c.Fill(lx + 1, ly + 1, lx + 3, ly + 1, White);
  c.Fill(lx + 1, ly + 1, lx + 1, ly + 3, White);

  static const char* const One[] = {"..##.", ".###.", "####.", "..##.", "..##.", "..##.", "..##.", "######"};
  static const char* const Two[] = {".####.", "##..##", "....##", "...##.", "..##..", ".##...", "##....", "######"};
  c.Art(lx + 3, ly + 2, digit == '1' ? One : Two, 8, Black);
}

// A sunken trough with a black frame holding the twenty unlit cells of one bar.
void DrawWell(TCanvas& c, int top) {
  const int bottom = top + 20;
  Dither(c, 106, top, 252, top + 1, ShadeGrey);
  Dither(c, 106, top, 107, bottom, ShadeGrey);
  Dither(c, 108, bottom - 1, 252, bottom, LightGrey);
  Dither(c, 251, top + 2, 252, bottom, LightGrey);
  c.Fill(108, top + 2, 250, bottom - 2, Black);
  for (int i = 0; i < 20; ++i) Dither(c, 110 + 7 * i, top + 4, 115 + 7 * i, top + 16, CellGrey);
}

}  // namespace

TCanvas DrawWindowArt() {
  TCanvas c(WindowWidth, WindowHeight, Black);
  DrawBodyFrame(c);
  DrawTitleStrip(c);
  DrawChip(c);
  DrawBadge(c, 84, 44, '1');
  DrawBadge(c, 84, 71, '2');
  DrawWell(c, 42);
  DrawWell(c, 69);
  return c;
}

TCanvas TitleStrip(const TCanvas& window) { return window.Crop(0, 0, StripWidth, StripHeight); }

TCanvas Body(const TCanvas& window) { return window.Crop(0, StripHeight, WindowWidth, WindowHeight - StripHeight); }

TCanvas GreetingFrame(const TCanvas& window, bool frameB) {
  TCanvas c = window.Crop(GreetingLeft, GreetingTop, GreetingWidth, GreetingHeight);

  // Three tiers, the tip at x 7..8 and the widest rows at x 1..14.
  struct TSpan {
    int Left;
    int Right;
  };
  constexpr TSpan Rows[] = {{7, 8}, {6, 9}, {6, 9}, {5, 10}, {4, 11}, {5, 10}, {4, 11}, {3, 12},
                            {3, 12}, {4, 11}, {3, 12}, {2, 13}, {2, 13}, {1, 14}, {1, 14}};
  constexpr uint32_t Needles[] = {0x051E05, 0x072107};
  constexpr uint32_t Shade = 0x044704;
  constexpr uint32_t Light = 0x1E7A1E;
  for (int i = 0; i < 15; ++i) {
    const int y = i + 1;
    const TSpan span = Rows[i];
    for (int x = span.Left; x <= span.Right; ++x) c.Set(x, y, Needles[(x + y) % 2]);
    // Light catches each tier's left edge and the rows where a tier widens.
    c.Set(span.Left, y, Light);
    if (i == 0 || span.Left < Rows[i - 1].Left || span.Right > Rows[i - 1].Right) {
      for (int x = span.Left + 1; x <= span.Right - 2 && x < 8; ++x) c.Set(x, y, Shade);
    }
    if (span.Right - span.Left >= 3) c.Set(span.Right - 1, y, Shade);
  }
  c.Fill(7, 16, 8, 16, 0x2A1402);
  c.Fill(4, 17, 12, 17, 0x5F2704);
  c.Fill(5, 18, 11, 21, 0x5F2704);
  c.Fill(10, 18, 11, 21, 0x501E00);
  c.Fill(5, 21, 11, 21, 0x501E00);
  c.Fill(4, 18, 12, 18, 0x501E00);

  constexpr uint32_t Pink = 0xCFA0CA;
  constexpr uint32_t Pale[] = {0xCEC18F, 0xD4CA93};
  if (frameB) {
    c.Set(9, 7, Pale[0]);
    c.Set(11, 13, Pale[1]);
    c.Set(3, 14, Pale[0]);
    c.Set(5, 10, Pink);
  } else {
    c.Set(9, 6, Pink);
    c.Set(6, 13, Pink);
    c.Set(13, 14, Pink);
    c.Set(5, 9, Pale[1]);
    c.Set(11, 11, Pale[0]);
  }
  return c;
}
