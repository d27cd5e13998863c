/*
 * Draws pictures and rectangles into the form's pixel buffer and runs a periodic timer. Both Paint
 * methods work in form coordinates and rely on the clip lying inside the control, as
 * TForm::PaintRect passes it. The timer's setters go through UpdateTimer, which replaces the
 * platform timer and so starts a new period.
 */
#include "ExtCtrls.h"

#include <algorithm>

#include "Forms.h"

namespace toolkit {

void TImage::LoadPicture(std::span<const unsigned char> bmp) {
  FPicture.LoadFromBmp(bmp);
  AdjustSize();
  // AdjustSize does nothing without auto-size or for an empty picture, so the repaint is asked for
  // separately.
  Invalidate();
}

void TImage::LoadStoredPicture(std::span<const unsigned char> bmp) {
  FPicture.LoadFromStoredBmp(bmp);
  AdjustSize();
  Invalidate();
}

void TImage::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustSize();
}

void TImage::AdjustSize() {
  if (FAutoSize && !FPicture.Empty()) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
}

void TImage::Paint(plat::TPixelBuffer& target, const plat::TRect& clip) {
  // A picture smaller than the control leaves what lies beneath showing in the rest.
  const plat::TRect r = plat::IntersectRect(clip, {Left(), Top(), Left() + FPicture.Width(), Top() + FPicture.Height()});
  for (int y = r.Top; y < r.Bottom; ++y)
    FPicture.CopyRow(r.Left - Left(), y - Top(), r.Width(), &target.At(r.Left, y));
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
  FPen.OnChange = [this] { Invalidate(); };
  FBrush.OnChange = [this] { Invalidate(); };
}

void TShape::Paint(plat::TPixelBuffer& target, const plat::TRect& clip) {
  // A pen of width 0 or 1 draws the one-pixel outline on the control's own edge.
  const int pen = std::max(FPen.Width(), 1);
  const plat::TRect r = BoundsRect();
  const uint32_t line = ColorToPixel(FPen.Color());
  const uint32_t fill = ColorToPixel(FBrush.Color());
  for (int y = clip.Top; y < clip.Bottom; ++y)
    for (int x = clip.Left; x < clip.Right; ++x) {
      // Measured from the full bounds, not the clip, so a partial repaint matches: with bounds 10
      // to 20 and a pen of 1, columns 10 and 19 are outline.
      const bool edge = x < r.Left + pen || x >= r.Right - pen || y < r.Top + pen || y >= r.Bottom - pen;
      target.At(x, y) = edge ? line : fill;
    }
}

TTimer::~TTimer() {
  if (FTimerId) plat::Platform().KillTimer(FTimerId);
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FTimerId) plat::Platform().KillTimer(FTimerId);
  // Cleared before StartTimer, which may throw, so that a killed id is not killed again.
  FTimerId = 0;
  if (!FEnabled || FInterval == 0 || !FOnTimer) return;
  FTimerId = StartTimer(std::max(FInterval, MinimumPeriod), [this] {
    if (FOnTimer) FOnTimer(this);
  });
}

}  // namespace toolkit
