// The window's tree for screen readers through MSAA: an IAccessible for the window's client
// area whose children are the toolkit's showing items, as simple elements with ids 1 .. n in
// the toolkit's order. UI Automation clients reach it through the system's own proxy.
#pragma once

#include "Platform.h"
#include "win32/Win32.h"

#include <oleacc.h>

namespace plat::win32 {

class TAccessibleClient;

// What the main window does for readers: answers WM_GETOBJECT, tells of changes, and does a
// pressed item's action once the reader has had its answer.
class TAccessibleServer {
 public:
  explicit TAccessibleServer(HWND window) : FWindow(window) {}
  ~TAccessibleServer();
  TAccessibleServer(const TAccessibleServer&) = delete;
  TAccessibleServer& operator=(const TAccessibleServer&) = delete;

  // Null: the tree is gone, and every reader holding it is told so by COM.
  void SetSource(IAccessibleSource* source);
  // WM_GETOBJECT: the client object for OBJID_CLIENT; the system's answer otherwise.
  LRESULT GetObject(WPARAM wParam, LPARAM lParam);
  void Changed(int id, TAccessibleChange change) const;
  // The message the window receives for a pressed item; wParam is the item's id.
  static constexpr UINT WmAction = WM_APP + 2;
  void DoAction(WPARAM id);

 private:
  void Disconnect();

  HWND FWindow;
  IAccessibleSource* FSource = nullptr;
  // One reference is ours; readers hold the others through COM.
  TAccessibleClient* FClient = nullptr;
  // COM is started on the GUI thread when the first reader asks, not before.
  bool FComStarted = false;
};

// The child id a reader knows an item by: its place among the showing items, from 1.
LONG AccessibleChildId(const IAccessibleSource& source, int id);

}  // namespace plat::win32
