#include "ScaledWindow.h"

#include <algorithm>

#include "Enlarge.h"
#include "Scale.h"

namespace plat {

TScaledWindow::TScaledWindow(IWindowEvents& events, int fixedScale, const TFactory& createNative)
    : FEvents(events), FFixedScale(fixedScale), FNative(createNative(*this)) {
  FScale = FFixedScale > 0 ? FFixedScale : FNative->Scale();
  if (FScale < 1 || FScale > MaxScale) FScale = 1;
}

void TScaledWindow::SetBounds(int left, int top, int width, int height) {
  FWidth = width;
  FHeight = height;
  SizeBig();
  FNative->SetBounds(left, top, width * FScale, height * FScale);
}

void TScaledWindow::SizeBig() {
  // Only a new size needs a new picture: a move keeps the one already enlarged.
  const int width = FScale > 1 ? std::max(FWidth, 0) * FScale : 0;
  const int height = FScale > 1 ? std::max(FHeight, 0) * FScale : 0;
  if (width != FBig.Width || height != FBig.Height) FBig.Resize(width, height);
}

void TScaledWindow::Invalidate(const TRect& rect) { FNative->Invalidate(Enlarged(rect, FScale)); }

void TScaledWindow::Validate(const TRect& rect) { FNative->Validate(Enlarged(rect, FScale)); }

void TScaledWindow::Present(const TPixelBuffer& buffer, const TRect& rect) {
  if (FScale == 1) {
    FNative->Present(buffer, rect);
    return;
  }
  const TRect area = IntersectRect(rect, {0, 0, buffer.Width, buffer.Height});
  if (area.Empty()) return;
  // FBig is sized with the window (SetBounds); EnlargeArea keeps within it.
  EnlargeArea(buffer, area, FScale, FBig);
  FNative->Present(FBig, Enlarged(area, FScale));
}

void TScaledWindow::SetOutline(const std::vector<TPoint>& polygon) {
  FOutline = polygon;
  FNative->SetOutline(Enlarged(polygon, FScale));
}

void TScaledWindow::SetAccessible(IAccessibleSource* source) {
  // The native window lets go of the old adapter before it goes.
  auto scaled = source ? std::make_unique<TScaledSource>(*source, FScale) : nullptr;
  FNative->SetAccessible(scaled.get());
  FAccessible = std::move(scaled);
}

TAccessibleItem TScaledWindow::TScaledSource::AccessibleItem(int id) const {
  TAccessibleItem item = FSource.AccessibleItem(id);
  item.Bounds = Enlarged(item.Bounds, FScale);
  return item;
}

void TScaledWindow::MouseDown(TMouseButton button, int x, int y) {
  FEvents.MouseDown(button, Reduced(x, FScale), Reduced(y, FScale));
}

void TScaledWindow::MouseUp(TMouseButton button, int x, int y) {
  FEvents.MouseUp(button, Reduced(x, FScale), Reduced(y, FScale));
}

void TScaledWindow::MouseMove(int x, int y) { FEvents.MouseMove(Reduced(x, FScale), Reduced(y, FScale)); }

void TScaledWindow::Paint(const TRect& rect) { FEvents.Paint(Reduced(rect, FScale)); }

void TScaledWindow::ScaleChanged(int scale, int left, int top) {
  // Another resolution of the same whole scale changes nothing we draw: the window stays
  // where it is rather than going where the system suggests.
  if (FFixedScale > 0 || scale < 1 || scale > MaxScale || scale == FScale) return;
  FScale = scale;
  // The place first: the form's idea of where it is must hold before anything asks it.
  FEvents.Moved(left, top);
  // The outline before the size, so that the window never shows its whole rectangle.
  if (!FOutline.empty()) FNative->SetOutline(Enlarged(FOutline, FScale));
  SetBounds(left, top, FWidth, FHeight);
  // The old picture is the wrong size everywhere: all of it is painted again.
  FNative->Invalidate({0, 0, FWidth * FScale, FHeight * FScale});
  // Every extent a reader has is now the wrong size.
  if (FAccessible) FNative->AccessibleChanged(AccessibleWindow, acBounds);
}

}  // namespace plat
