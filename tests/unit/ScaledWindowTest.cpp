#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Enlarge.h"
#include "ScaledWindow.h"

namespace {

// The system's window as the scaling layer drives it: what it was asked, in order.
class TRecordingWindow : public plat::IWindow {
 public:
  explicit TRecordingWindow(int scale) : FScale(scale) {}
  void SetBounds(int left, int top, int width, int height) override {
    Calls.push_back("bounds " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) +
                    "x" + std::to_string(height));
  }
  void SetVisible(bool) override {}
  void Invalidate(const plat::TRect&) override { Calls.push_back("invalidate"); }
  void Present(const plat::TPixelBuffer& buffer, const plat::TRect& rect) override {
    Presented = buffer;
    PresentedRect = rect;
  }
  void Validate(const plat::TRect&) override {}
  void SetOutline(const std::vector<plat::TPoint>& polygon) override {
    Calls.push_back("outline " + std::to_string(polygon.size()));
  }
  void BeginMoveDrag() override {}
  void SetStayOnTop(bool) override {}
  void SetIcon(const plat::TPixelBuffer&) override {}
  void ShowHint(const std::string&, int, int) override {}
  int Scale() const override { return FScale; }

  std::vector<std::string> Calls;
  plat::TPixelBuffer Presented;
  plat::TRect PresentedRect;

 private:
  int FScale;
};

class TRecordingEvents : public plat::IWindowEvents {
 public:
  void MouseDown(plat::TMouseButton, int, int) override {}
  void MouseUp(plat::TMouseButton, int, int) override {}
  void MouseMove(int, int) override {}
  void MouseLeave() override {}
  void Moved(int left, int top) override { Moves.push_back({left, top}); }
  void CloseRequest() override {}
  void EndRequest() override {}
  void Paint(const plat::TRect&) override {}
  std::vector<plat::TPoint> Moves;
};

struct TScaled {
  explicit TScaled(int nativeScale, int fixedScale = 0)
      : Window(Events, fixedScale, [&](plat::IWindowEvents& native) {
          NativeEvents = &native;
          auto window = std::make_unique<TRecordingWindow>(nativeScale);
          Native = window.get();
          return window;
        }) {}
  TRecordingEvents Events;
  plat::IWindowEvents* NativeEvents = nullptr;
  TRecordingWindow* Native = nullptr;
  plat::TScaledWindow Window;
};

plat::TPixelBuffer Filled(int width, int height, uint32_t pixel) {
  plat::TPixelBuffer p;
  p.Resize(width, height, pixel);
  return p;
}

// A move keeps the enlarged picture: what was presented before stays as it was around the
// next, smaller present.
TEST(ScaledWindow, AMoveKeepsTheEnlargedPicture) {
  TScaled s(2);
  s.Window.SetBounds(10, 10, 3, 2);
  plat::TPixelBuffer form = Filled(3, 2, 7);
  s.Window.Present(form, {0, 0, 3, 2});
  ASSERT_EQ(s.Native->Presented.Pixels, plat::Enlarged(form, 2).Pixels);
  s.Window.SetBounds(50, 60, 3, 2);
  form.At(0, 0) = 9;
  s.Window.Present(form, {0, 0, 1, 1});
  EXPECT_EQ(s.Native->PresentedRect, (plat::TRect{0, 0, 2, 2}));
  EXPECT_EQ(s.Native->Presented.Pixels, plat::Enlarged(form, 2).Pixels);
  // A new size is a new picture, of that size.
  s.Window.SetBounds(50, 60, 4, 2);
  s.Window.Present(Filled(4, 2, 5), {0, 0, 4, 2});
  EXPECT_EQ(s.Native->Presented.Width, 8);
  EXPECT_EQ(s.Native->Presented.Pixels, std::vector<uint32_t>(32, 5));
}

// The window never shows its whole rectangle at the new size: the outline comes first.
TEST(ScaledWindow, AtAScaleChangeTheOutlineIsSetBeforeTheSize) {
  TScaled s(1);
  s.Window.SetBounds(10, 20, 4, 3);
  s.Window.SetOutline({{0, 0}, {0, 3}, {4, 3}, {4, 1}, {2, 1}, {2, 0}});
  s.Native->Calls.clear();
  s.NativeEvents->ScaleChanged(2, 100, 200);
  EXPECT_EQ(s.Native->Calls, (std::vector<std::string>{"outline 6", "bounds 100,200 8x6", "invalidate"}));
  EXPECT_EQ(s.Events.Moves, (std::vector<plat::TPoint>{{100, 200}}));
  EXPECT_EQ(s.Window.Scale(), 2);
}

// Another resolution of the same whole scale (120 dpi after 96, say): nothing moves.
TEST(ScaledWindow, ANewResolutionOfTheSameScaleKeepsThePlace) {
  for (int scale : {1, 2}) {
    TScaled s(scale);
    s.Window.SetBounds(10, 20, 4, 3);
    s.Native->Calls.clear();
    s.NativeEvents->ScaleChanged(scale, 300, 400);
    EXPECT_TRUE(s.Native->Calls.empty()) << scale;
    EXPECT_TRUE(s.Events.Moves.empty()) << scale;
  }
  // A scale the user chose holds wherever the window goes.
  TScaled chosen(1, 3);
  chosen.Window.SetBounds(10, 20, 4, 3);
  chosen.Native->Calls.clear();
  chosen.NativeEvents->ScaleChanged(2, 300, 400);
  EXPECT_TRUE(chosen.Native->Calls.empty());
  EXPECT_EQ(chosen.Window.Scale(), 3);
}

}  // namespace
