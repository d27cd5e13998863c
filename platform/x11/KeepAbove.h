#pragma once

#include <X11/Xlib.h>

#include "x11/Loop.h"

namespace plat::x11 {

class TX11Platform;

// Keeps a window above the ordinary ones when no window manager does: watches the root's
// children and restacks the window just above any ordinary one that comes over it.
class TKeepAbove : public IEventSink {
 public:
  TKeepAbove(TX11Platform& platform, ::Window window);
  ~TKeepAbove() override;
  TKeepAbove(const TKeepAbove&) = delete;
  TKeepAbove& operator=(const TKeepAbove&) = delete;

  void Restack();
  void HandleEvent(XEvent& event) override;

 private:
  bool Ordinary(::Window other) const;

  TX11Platform& FPlatform;
  ::Window FWindow;
};

}  // namespace plat::x11
