/*
 * Declares a tooltip window that is also an event sink of the loop; it keeps its lines between
 * calls, so a later Expose can be redrawn without the caller.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "x11/Loop.h"
#include "x11/Text.h"
#include "x11/WindowHandle.h"

namespace plat::x11 {

class TX11Platform;

// A tooltip: a small pale-yellow window outside the window manager's control.
class THintWindow : public IEventSink {
 public:
  explicit THintWindow(TX11Platform& platform);
  ~THintWindow() override;

  void Show(const std::string& text, int screenX, int screenY);
  void Hide();
  void HandleEvent(XEvent& event) override;

 private:
  void Draw();

  TX11Platform& FPlatform;
  TWindowHandle FHandle;
  TPlainColor FBackground;
  TPlainColor FInk;
  std::unique_ptr<TGc> FGc;
  std::vector<std::string> FLines;
  int FWidth = 1, FHeight = 1;
  // Set by Show and Hide themselves, not by map events.
  bool FShown = false;
};

}  // namespace plat::x11
