#include "win32/Text.h"
#include "win32/Win32Platform.h"
#include "win32/Window.h"

namespace plat::win32 {

void TWin32Platform::ShowPopupMenu(const std::vector<TMenuEntry>& items, int screenX, int screenY,
                                   std::function<void(int)> onChoose) {
  if (items.empty()) return;
  TMenuHandle menu(CreatePopupMenu());
  if (!menu) return;
  // Command ids start at 1: TrackPopupMenu returns 0 when nothing was chosen.
  for (size_t i = 0; i < items.size(); ++i)
    AppendMenuW(menu.Get(), MF_STRING, i + 1, Utf8ToWide(items[i].Caption).c_str());
  HWND owner = FMainWindow ? FMainWindow->Handle() : FApplication.Handle();
  // Without the foreground the menu would not close when the user clicks elsewhere; the posted
  // message lets the menu's own loop finish cleanly.
  SetForegroundWindow(owner);
  const int chosen = static_cast<int>(TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN |
                                                                     TPM_TOPALIGN,
                                                     screenX, screenY, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  menu.Reset();
  if (chosen > 0 && onChoose) onChoose(chosen - 1);
}

}  // namespace plat::win32
