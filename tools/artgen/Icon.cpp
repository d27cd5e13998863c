#include <cmath>

#include "Skin.h"

namespace {

// Pixels outside the drawing; the icon's mask is made from this colour.
constexpr uint32_t MaskColour = 0xFF00FF;

// A rectangle turned by an angle, tested in its own coordinates at each pixel centre.
struct TTilted {
  double CentreX;
  double CentreY;
  double HalfWidth;
  double HalfHeight;
  double Degrees;

  // Position of pixel x, y in the rectangle's frame: u along it, v across.
  void Local(int x, int y, double& u, double& v) const {
    const double a = Degrees * 3.14159265358979 / 180.0;
    const double dx = x + 0.5 - CentreX;
    const double dy = y + 0.5 - CentreY;
    u = dx * std::cos(a) + dy * std::sin(a);
    v = -dx * std::sin(a) + dy * std::cos(a);
  }
};

// The art is laid out at 32 x 32; smaller icons are drawn from the same shapes scaled down,
// with outlines kept one pixel wide.
TTilted Scaled(TTilted shape, double scale) {
  shape.CentreX *= scale;
  shape.CentreY *= scale;
  shape.HalfWidth *= scale;
  shape.HalfHeight *= scale;
  return shape;
}

void DrawSheet(TCanvas& c, const TTilted& sheet) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      double u = 0;
      double v = 0;
      sheet.Local(x, y, u, v);
      if (std::abs(u) > sheet.HalfWidth || std::abs(v) > sheet.HalfHeight) continue;
      const bool edge = std::abs(u) > sheet.HalfWidth - 1 || std::abs(v) > sheet.HalfHeight - 1;
      c.Set(x, y, edge ? 0x959595 : 0xFFFFFF);
    }
}

void DrawGauge(TCanvas& c, const TTilted& panel, double scale) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      double u = 0;
      double v = 0;
      panel.Local(x, y, u, v);
      const double eu = panel.HalfWidth - std::abs(u);
      const double ev = panel.HalfHeight - std::abs(v);
      if (eu < 0 || ev < 0) continue;
      uint32_t colour = 0xD7D7D7;
      if (eu < 1 || ev < 1) colour = (u > 0 || v > 0) && (eu < 1 ? u > 0 : v > 0) ? 0x5E5E5E : 0xEFEFEF;
      // The screen, with two bars of lit cells of different lengths.
      const double inset = 2.5 * scale;
      if (u > -panel.HalfWidth + inset && u < panel.HalfWidth - inset && std::abs(v) < panel.HalfHeight - inset) {
        colour = 0x272727;
        const double left = -panel.HalfWidth + 4 * scale;
        const bool upper = v > -3.5 * scale && v < -1 * scale;
        const bool lower = v > 1 * scale && v < 3.5 * scale;
        const double end = upper ? 6 * scale : 0;
        if ((upper || lower) && u > left && u < end) colour = u < (left + end) / 2 ? 0x00B200 : 0x00E400;
      }
      c.Set(x, y, colour);
    }
}

}  // namespace

TCanvas DrawIcon(int size) {
  const double scale = size / 32.0;
  TCanvas c(size, size, MaskColour);
  DrawSheet(c, Scaled({16.5, 21.5, 13, 8, 8}, scale));
  DrawSheet(c, Scaled({15.5, 20, 13, 8, -4}, scale));
  DrawSheet(c, Scaled({16, 18.5, 13, 8, 3}, scale));
  DrawGauge(c, Scaled({16, 13.5, 14, 8.5, -14}, scale), scale);
  return c;
}
