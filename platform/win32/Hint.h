#pragma once

#include <string>

#include "win32/Handles.h"
#include "win32/WindowClass.h"

namespace plat::win32 {

// A tooltip: a small topmost popup with the text on the system's tooltip colours. Drawn by
// ourselves rather than with the common controls, which a static program would have to
// initialise and ship a manifest for.
class THintWindow : public IMessageHandler {
 public:
  explicit THintWindow(HWND owner);
  ~THintWindow() override;

  void Show(const std::string& text, int screenX, int screenY);
  void Hide();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND FOwner;
  TWindowHandle FHandle;
  TOwned<HFONT, TGdiCloser> FFont;
  std::wstring FText;
};

}  // namespace plat::win32
