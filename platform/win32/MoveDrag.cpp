#include "win32/Window.h"

namespace plat::win32 {

void TWin32Window::BeginMoveDrag() {
  if (!FHandle) return;
  // The press captured the mouse; the system's move can only take it once we let it go.
  ReleaseCapture();
  // A press on a caption: the system's move loop runs inside this call until the button is
  // released. The message carries the pointer's screen position, as a real one would.
  POINT cursor{};
  GetCursorPos(&cursor);
  SendMessageW(FHandle.Get(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace plat::win32
