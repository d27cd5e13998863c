#pragma once

#include <memory>

#include "Platform.h"
#include "win32/Accessible.h"
#include "win32/Handles.h"
#include "win32/WindowClass.h"

namespace plat::win32 {

class THintWindow;
class TWin32Platform;

// The main window: a frameless popup owned by the application window, showing the form's
// buffer and reporting mouse, moves and close requests.
class TWin32Window : public IWindow, public IMessageHandler {
 public:
  TWin32Window(TWin32Platform& platform, IWindowEvents& events);
  ~TWin32Window() override;

  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void Invalidate(const TRect& rect) override;
  void Present(const TPixelBuffer& buffer, const TRect& rect) override;
  void Validate(const TRect& rect) override;
  void SetOutline(const std::vector<TPoint>& polygon) override;
  void BeginMoveDrag() override;
  void SetStayOnTop(bool onTop) override;
  void SetIcon(const TPixelBuffer& icon) override;
  void ShowHint(const std::string& text, int screenX, int screenY) override;
  int Scale() const override;
  void SetAccessible(IAccessibleSource* source) override;
  void AccessibleChanged(int id, TAccessibleChange change) override;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND Handle() const { return FHandle.Get(); }
  void SetTitle(const std::string& title);
  // The taskbar's close, or anything else that asks on the window's behalf.
  void RequestClose() { FEvents.CloseRequest(); }
  // The session ends: the place is saved by the close path before the system ends the process.
  void RequestEnd() { FEvents.EndRequest(); }
  // The platform is going away before the window: free the system's objects now.
  void Detach();

 private:
  HWND CreateNative();
  void MouseButton(UINT message, WPARAM wParam, LPARAM lParam);
  void PositionChanged(const WINDOWPOS& position);

  TWin32Platform* FPlatform;
  IWindowEvents& FEvents;
  TWindowHandle FHandle;
  // Screen readers' view; goes before the window it answers for.
  std::unique_ptr<TAccessibleServer> FReaders;
  std::unique_ptr<THintWindow> FHint;
  TIconHandle FBigIcon, FSmallIcon;
  int FLeft = 0, FTop = 0, FWidth = 1, FHeight = 1;
  bool FStayOnTop = false;
  bool FTrackingLeave = false;
  // Set while WM_PAINT runs, so that the toolkit's Present draws into the paint's context.
  HDC FPaintDc = nullptr;
};

}  // namespace plat::win32
