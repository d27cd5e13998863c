// Pictures, shapes and message timers.
#pragma once

#include <cstdint>
#include <span>

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"

namespace toolkit {

// An opaque picture shown at its own size from the top-left corner.
class TImage : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

  // The picture's bitmap; after changing its pixels, Refresh or Invalidate shows them.
  TBitmap& Picture() { return FPicture; }
  void LoadPicture(std::span<const unsigned char> bmp);
  // A picture built into the program, which it holds for all its run: read where it lies.
  void LoadStoredPicture(std::span<const unsigned char> bmp);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);

  void Paint(plat::TPixelBuffer& target, const plat::TRect& clip) override;

 private:
  void AdjustSize();

  TBitmap FPicture;
  bool FAutoSize = false;
};

enum TShapeType { stRectangle };

// A rectangle: an outline in the pen, filled with the brush.
class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent* owner);

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TShapeType Shape() const { return stRectangle; }

  void Paint(plat::TPixelBuffer& target, const plat::TRect& clip) override;

 private:
  TPen FPen;
  TBrush FBrush;
};

// A periodic timer on the GUI thread. Periods below 10 ms run at 10 ms, as the system's
// message timers do everywhere, and the platform's timer granularity applies: the system clock
// tick on Windows, a 64 Hz grid on X11, exact periods on the headless platform.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner) : TComponent(owner) {}
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);

  static constexpr uint32_t MinimumPeriod = 10;

 private:
  void UpdateTimer();

  bool FEnabled = true;
  uint32_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  uint32_t FTimerId = 0;
};

}  // namespace toolkit
