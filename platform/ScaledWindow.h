// The gauge at a whole scale: the toolkit paints and thinks in its own pixels, the system's
// window is N times larger. Every backend puts its window behind one of these.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Enlarge.h"
#include "Platform.h"

namespace plat {

class TScaledWindow : public IWindow, private IWindowEvents {
 public:
  using TFactory = std::function<std::unique_ptr<IWindow>(IWindowEvents& events)>;
  // `fixedScale` (1 .. MaxScale) is the user's choice and holds wherever the window goes; 0
  // takes the native window's own scale and follows its changes.
  TScaledWindow(IWindowEvents& events, int fixedScale, const TFactory& createNative);

  int Scale() const override { return FScale; }
  IWindow& Native() const { return *FNative; }

  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override { FNative->SetVisible(visible); }
  void Invalidate(const TRect& rect) override;
  void Present(const TPixelBuffer& buffer, const TRect& rect) override;
  void Validate(const TRect& rect) override;
  void SetOutline(const std::vector<TPoint>& polygon) override;
  void BeginMoveDrag() override { FNative->BeginMoveDrag(); }
  void SetStayOnTop(bool onTop) override { FNative->SetStayOnTop(onTop); }
  void SetIcon(const TPixelBuffer& icon) override { FNative->SetIcon(icon); }
  void ShowHint(const std::string& text, int screenX, int screenY) override {
    FNative->ShowHint(text, screenX, screenY);
  }
  void SetAccessible(IAccessibleSource* source) override;
  void AccessibleChanged(int id, TAccessibleChange change) override { FNative->AccessibleChanged(id, change); }

 private:
  // IWindowEvents, from the native window: its pixels in, the toolkit's out.
  void MouseDown(TMouseButton button, int x, int y) override;
  void MouseUp(TMouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseLeave() override { FEvents.MouseLeave(); }
  void Moved(int left, int top) override { FEvents.Moved(left, top); }
  void CloseRequest() override { FEvents.CloseRequest(); }
  void EndRequest() override { FEvents.EndRequest(); }
  void ActiveChanged(bool active) override { FEvents.ActiveChanged(active); }
  void KeyDown(TKey key, bool shift) override { FEvents.KeyDown(key, shift); }
  void Paint(const TRect& rect) override;
  void ScaleChanged(int scale, int left, int top) override;
  void SizeBig();

  // The toolkit's tree with its extents in the native window's pixels.
  class TScaledSource : public IAccessibleSource {
   public:
    TScaledSource(IAccessibleSource& source, const int& scale) : FSource(source), FScale(scale) {}
    std::string AccessibleTitle() const override { return FSource.AccessibleTitle(); }
    int AccessibleCount() const override { return FSource.AccessibleCount(); }
    TAccessibleItem AccessibleItem(int id) const override;
    bool AccessibleCanAct(int id) const override { return FSource.AccessibleCanAct(id); }
    bool AccessibleAction(int id) override { return FSource.AccessibleAction(id); }
    bool AccessibleActive() const override { return FSource.AccessibleActive(); }
    int AccessibleFocus() const override { return FSource.AccessibleFocus(); }
    int AccessibleAt(int x, int y) const override {
      return FSource.AccessibleAt(Reduced(x, FScale), Reduced(y, FScale));
    }

   private:
    IAccessibleSource& FSource;
    const int& FScale;
  };

  IWindowEvents& FEvents;
  const int FFixedScale;
  int FScale = 1;
  int FWidth = 0, FHeight = 0;
  std::vector<TPoint> FOutline;
  // The enlarged picture the native window presents from; unused at 1×.
  TPixelBuffer FBig;
  std::unique_ptr<TScaledSource> FAccessible;
  std::unique_ptr<IWindow> FNative;
};

}  // namespace plat
