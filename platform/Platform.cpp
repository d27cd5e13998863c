#include "Platform.h"

#include <algorithm>
#include <cmath>

#include "ScaledWindow.h"

namespace plat {

TRect UnionRect(const TRect& a, const TRect& b) {
  // An empty rectangle adds nothing; a default one would otherwise stretch the union to 0, 0.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  return r.Empty() ? TRect{} : r;
}

void TPixelBuffer::Resize(int w, int h, uint32_t fill) {
  Width = w;
  Height = h;
  const size_t count = static_cast<size_t>(w) * h;
  // A buffer that shrinks gives its memory back: a form is sized more than once as it is made,
  // and its first, larger size would otherwise stay with it for the run.
  if (Pixels.capacity() > count) std::vector<uint32_t>().swap(Pixels);
  Pixels.assign(count, fill);
}

// Null until SetPlatform is called, and Platform() dereferences it unchecked, so that call comes
// first.
TPlatform* detail::GPlatform = nullptr;

void SetPlatform(TPlatform* platform) { detail::GPlatform = platform; }

std::vector<int> ShownAccessibles(const IAccessibleSource& source) {
  std::vector<int> shown;
  const int count = source.AccessibleCount();
  for (int id = 0; id < count; ++id)
    if (source.AccessibleItem(id).Showing) shown.push_back(id);
  return shown;
}

int AccessibleIndex(const IAccessibleSource& source, int id) {
  if (id < 0 || id >= source.AccessibleCount() || !source.AccessibleItem(id).Showing) return -1;
  int index = 0;
  for (int other = 0; other < id; ++other)
    if (source.AccessibleItem(other).Showing) ++index;
  return index;
}

int AccessibleChildNumber(const IAccessibleSource& source, int id) {
  if (id == AccessibleWindow) return 0;
  const int index = AccessibleIndex(source, id);
  return index < 0 ? AccessibleNothing : index + 1;
}

int AccessibleOfChildNumber(const IAccessibleSource& source, int number) {
  if (number == 0) return AccessibleWindow;
  const std::vector<int> shown = ShownAccessibles(source);
  return number >= 1 && number <= static_cast<int>(shown.size()) ? shown[static_cast<size_t>(number) - 1]
                                                                  : AccessibleNothing;
}

int AccessibleSibling(const IAccessibleSource& source, int id, int step) {
  const std::vector<int> shown = ShownAccessibles(source);
  const int index = AccessibleIndex(source, id);
  if (index < 0) return AccessibleWindow;
  const int to = index + step;
  return to >= 0 && to < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(to)] : AccessibleWindow;
}

namespace {

// Spans of one pixel row, sampled at the row's centre line y + 0.5 and at pixel centres,
// which leaves out right and bottom edges exactly as a polygon region does.
// The buffers are the caller's, kept from row to row: a window's outline is worked out before
// it first shows, a row at a time.
void RowSpans(const std::vector<TPoint>& poly, int y, std::vector<std::pair<double, int>>& crossings,
              std::vector<std::pair<int, int>>& spans) {
  const double sy = y + 0.5;
  crossings.clear();  // x, winding direction
  spans.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const TPoint& a = poly[i];
    const TPoint& b = poly[(i + 1) % poly.size()];
    if (a.Y == b.Y) continue;
    const bool down = b.Y > a.Y;
    const double y0 = down ? a.Y : b.Y, y1 = down ? b.Y : a.Y;
    if (sy < y0 || sy >= y1) continue;
    const double x = a.X + (sy - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y);
    crossings.emplace_back(x, down ? 1 : -1);
  }
  std::sort(crossings.begin(), crossings.end());
  int winding = 0;
  double start = 0;
  for (const auto& [x, dir] : crossings) {
    const int before = winding;
    winding += dir;
    if (before == 0 && winding != 0) start = x;
    if (before != 0 && winding == 0) {
      // Pixel centres px + 0.5 inside [start, x).
      const int from = static_cast<int>(std::ceil(start - 0.5));
      const int to = static_cast<int>(std::ceil(x - 0.5));
      if (to > from) {
        if (!spans.empty() && spans.back().second >= from)
          spans.back().second = std::max(spans.back().second, to);
        else
          spans.emplace_back(from, to);
      }
    }
  }
}

}  // namespace

std::vector<TRect> RasterisePolygon(const std::vector<TPoint>& polygon) {
  std::vector<TRect> out;
  if (polygon.size() < 3) return out;
  auto [minIt, maxIt] = std::minmax_element(polygon.begin(), polygon.end(),
                                            [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
  std::vector<std::pair<int, int>> previous, spans;
  std::vector<std::pair<double, int>> crossings;
  std::vector<size_t> open;  // indices in out of the rectangles continuing from the previous row
  for (int y = minIt->Y; y < maxIt->Y; ++y) {
    RowSpans(polygon, y, crossings, spans);
    if (spans == previous) {
      for (size_t i : open) out[i].Bottom = y + 1;
      continue;
    }
    open.clear();
    for (const auto& [from, to] : spans) {
      open.push_back(out.size());
      out.push_back({from, y, to, y + 1});
    }
    std::swap(previous, spans);
  }
  return out;
}

std::unique_ptr<IWindow> TPlatform::CreateMainWindow(IWindowEvents& events) {
  // The lambda captures this platform, which must outlive any call of it.
  return std::make_unique<TScaledWindow>(events, ChosenScale(),
                                         [this](IWindowEvents& native) { return CreateNativeWindow(native); });
}

}  // namespace plat
