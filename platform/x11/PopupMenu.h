#pragma once

#include <memory>
#include <vector>

#include "Platform.h"
#include "x11/AtspiTree.h"
#include "x11/Loop.h"
#include "x11/Text.h"
#include "x11/WindowHandle.h"

namespace plat::x11 {

class TX11Platform;

// A popup menu at the pointer. It grabs the pointer and keyboard so that a click anywhere
// else, or Escape, closes it.
class TX11PopupMenu : public IEventSink, private TUiLengths, private IAtspiMenu {
 public:
  // `time` is the server time of the click that opens the menu.
  TX11PopupMenu(TX11Platform& platform, const std::vector<TMenuEntry>& items, int screenX, int screenY, Time time);
  ~TX11PopupMenu() override;
  TX11PopupMenu(const TX11PopupMenu&) = delete;
  TX11PopupMenu& operator=(const TX11PopupMenu&) = delete;

  // The chosen index, or -1 when dismissed.
  int Run();
  void HandleEvent(XEvent& event) override;

 private:
  static bool IsSeparator(const TMenuEntry& item) { return item.Caption == "-"; }
  int ItemAt(int x, int y) const;
  void Highlight(int index);
  void Step(int direction);
  void Close(int choice);
  // Takes the pointer and keyboard; while another client holds them, tries again for a short
  // while, and then closes with no choice, since a menu without its grabs cannot be dismissed.
  void Grab();
  void Draw();
  void DrawItem(int index);
  // IAtspiMenu: the items that can be chosen, separators left out.
  int AccessibleItemCount() const override { return static_cast<int>(FChoosable.size()); }
  std::string AccessibleItemName(int index) const override;
  bool AccessibleItemChecked(int index) const override {
    return FItems[static_cast<size_t>(FChoosable[static_cast<size_t>(index)])].Checked;
  }
  TRect AccessibleScreenBounds() const override { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  TRect AccessibleItemBounds(int index) const override;
  void AccessibleChoose(int index) override;

  TX11Platform& FPlatform;
  ::Display* FDisplay;
  std::vector<TMenuEntry> FItems;
  std::vector<int> FTops;  // top of each item, and the end
  TWindowHandle FHandle;
  std::unique_ptr<TGc> FGc;
  TPlainColor FFace, FEdge, FInk, FHighlight, FSeparator;
  std::vector<int> FChoosable;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int FHighlighted = -1;
  // The release of the click that opened the menu must not choose; a release counts once
  // the pointer has moved onto an item or a button went down inside the menu.
  bool FArmed = false;
  bool FClosed = false;
  int FChoice = -1;
  Time FTime;
  bool FPointerGrabbed = false;
  bool FKeyboardGrabbed = false;
  int FGrabTries = 0;
  uint32_t FGrabRetry = 0;
};

}  // namespace plat::x11
