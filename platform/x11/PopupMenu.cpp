/*
 * Shows a popup menu as an X window of its own and returns the index of the chosen entry, or -1.
 * The constructor lays out the rows and creates the window, and Run maps it and keeps the event
 * loop going until Close sets FClosed. The MapNotify that follows starts Grab, and from then on
 * HandleEvent turns pointer and key events into highlights and a choice. Clicks, keys and
 * accessibility requests all finish through Close. Indices count separators too, except in the
 * accessibility methods, whose indices go through FChoosable.
 */
#include "x11/PopupMenu.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {
// Border is used as it stands, one pixel at any scale; the other lengths go through Px.
constexpr int Border = 1, TextLeft = 28, TextRight = 24, ItemPadY = 7, SeparatorHeight = 7, MinMenuWidth = 120;
// Another client's grab (a window manager finishing with the click) lasts a moment at most.
constexpr int GrabTries = 25;
// With 25 tries there are 24 waits of 20 ms between them, so the menu gives up after about half a
// second.
constexpr uint32_t GrabRetryMs = 20;
}

TX11PopupMenu::TX11PopupMenu(TX11Platform& platform, const std::vector<TMenuEntry>& items, int screenX, int screenY,
                       Time time)
    : TUiLengths(platform.UiScale()),
      FPlatform(platform),
      FDisplay(platform.Display().Get()),
      FItems(items),
      FFace(platform.Display(), 0xF2F2F2),
      FEdge(platform.Display(), 0x979797),
      FInk(platform.Display(), 0x000000),
      FHighlight(platform.Display(), 0x91C9F7),
      FSeparator(platform.Display(), 0xD7D7D7),
      FTime(time) {
  TDisplay& display = platform.Display();
  // The captions are ASCII: the gauge's own font draws them, and no font library is loaded.
  const int scale = platform.UiScale();
  int textWidth = 0, y = Border;
  for (const auto& item : FItems) {
    FTops.push_back(y);
    y += IsSeparator(item) ? Px(SeparatorHeight) : PixelCaptionHeight(scale) + 2 * Px(ItemPadY);
    textWidth = std::max(textWidth, PixelCaptionWidth(item.Caption, scale));
  }
  // This extra entry lets ItemAt, DrawItem and AccessibleItemBounds read FTops[i + 1] as the
  // bottom edge of the last item too.
  FTops.push_back(y);
  // At scale 1, a widest caption of 40 pixels gives 28 + 40 + 24 + 2 = 94, so the minimum of 120
  // applies; one of 100 pixels gives 154.
  FWidth = std::max(Px(MinMenuWidth), Px(TextLeft) + textWidth + Px(TextRight) + 2 * Border);
  FHeight = y + Border;

  // Open towards the inside of the monitor it opens on, as menus do near its edges.
  const TPoint place = PopupPlace(MonitorAreaAt(platform.Monitors(), screenX, screenY), screenX, screenY, FWidth, FHeight);
  const int left = place.X, top = place.Y;
  FLeft = left;
  FTop = top;
  // For the captions "Open", "-", "Exit" this holds {0, 2}: accessible item 1 is entry 2.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!IsSeparator(FItems[i])) FChoosable.push_back(static_cast<int>(i));

  XSetWindowAttributes attributes{};
  // Keeps the window manager from placing or decorating the window, so it appears exactly at left,
  // top.
  attributes.override_redirect = True;
  attributes.background_pixel = FFace.Pixel();
  attributes.save_under = True;
  // StructureNotifyMask brings the MapNotify that HandleEvent needs to start the grabs.
  attributes.event_mask =
      ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | StructureNotifyMask;
  FHandle = TWindowHandle(FDisplay, XCreateWindow(FDisplay, display.Root(), left, top, static_cast<unsigned>(FWidth),
                                                  static_cast<unsigned>(FHeight), 0, CopyFromParent, InputOutput,
                                                  CopyFromParent,
                                                  CWOverrideRedirect | CWBackPixel | CWSaveUnder | CWEventMask,
                                                  &attributes));
  FGc = std::make_unique<TGc>(FDisplay, FHandle.Get());
  platform.Loop().Register(FHandle.Get(), this);
  platform.SetAccessibleMenu(this);
}

// The timer and the loop's registration both refer to this object, so they go before its window
// does. The GC is freed while the window still exists. The flush sends the ungrabs and the
// window's destruction at once; left in Xlib's buffer, they would keep the input grabbed until
// something else flushed it.
TX11PopupMenu::~TX11PopupMenu() {
  FPlatform.SetAccessibleMenu(nullptr);
  if (FGrabRetry) FPlatform.Loop().KillTimer(FGrabRetry);
  FPlatform.Loop().Unregister(FHandle.Get());
  if (FPointerGrabbed) XUngrabPointer(FDisplay, CurrentTime);
  if (FKeyboardGrabbed) XUngrabKeyboard(FDisplay, CurrentTime);
  FGc.reset();
  FHandle.Reset();
  XFlush(FDisplay);
}

int TX11PopupMenu::Run() {
  // Nothing could be chosen from an empty list, so the window is never mapped and no grab is
  // tried.
  if (FItems.empty()) return -1;
  XMapRaised(FDisplay, FHandle.Get());
  TLoop::TModalScope modal(FPlatform.Loop());
  FPlatform.Loop().RunUntil([this] { return FClosed; });
  return FChoice;
}

// Returns -1 for the side borders, for separators and for points outside the menu. Each row
// includes its top line but not its bottom one, so neighbouring rows never both match.
int TX11PopupMenu::ItemAt(int x, int y) const {
  if (x < Border || x >= FWidth - Border) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (y >= FTops[i] && y < FTops[i + 1]) return IsSeparator(FItems[i]) ? -1 : static_cast<int>(i);
  return -1;
}

void TX11PopupMenu::Highlight(int index) {
  // Motion within one row arrives as many events; this saves repainting the row for each.
  if (index == FHighlighted) return;
  const int old = FHighlighted;
  // Must change before the drawing below, as DrawItem compares its index with FHighlighted to pick
  // the background.
  FHighlighted = index;
  if (old >= 0) DrawItem(old);
  if (index >= 0) DrawItem(index);
}

// Moves past separators and wraps at both ends. With nothing highlighted, Down starts at the first
// entry and Up at the last. In a menu of three with a separator in the middle, Down from 0 tries
// 1, then lands on 2; Up from 0 gives (0 - 1 + 3) % 3 = 2. The limit on tries ends the search in a
// menu of separators alone.
void TX11PopupMenu::Step(int direction) {
  const int count = static_cast<int>(FItems.size());
  int index = FHighlighted;
  for (int tries = 0; tries < count; ++tries) {
    index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
    if (!IsSeparator(FItems[static_cast<size_t>(index)])) {
      Highlight(index);
      return;
    }
  }
}

// Just records the result: Run returns once the loop sees FClosed, and the destructor takes the
// window down.
void TX11PopupMenu::Close(int choice) {
  FChoice = choice;
  FClosed = true;
}

std::string TX11PopupMenu::AccessibleItemName(int index) const {
  return FItems[static_cast<size_t>(FChoosable[static_cast<size_t>(index)])].Caption;
}

// The rectangle is relative to the menu window, whereas AccessibleScreenBounds gives screen
// coordinates.
TRect TX11PopupMenu::AccessibleItemBounds(int index) const {
  const auto item = static_cast<size_t>(FChoosable[static_cast<size_t>(index)]);
  return {Border, FTops[item], FWidth - Border, FTops[item + 1]};
}

void TX11PopupMenu::AccessibleChoose(int index) {
  // A request that arrives after the menu has closed must not replace the choice already made.
  if (!FClosed) Close(FChoosable[static_cast<size_t>(index)]);
}

void TX11PopupMenu::Grab() {
  // Clearing the old timer first means that no more than one retry is pending.
  if (FGrabRetry) FPlatform.Loop().KillTimer(FGrabRetry);
  FGrabRetry = 0;
  // With the pointer grabbed to the menu, every click comes here, in menu coordinates,
  // wherever it is on the screen.
  // The click's time keeps a grab from overtaking an older one. Once another client's grab came
  // in between, the server holds that time as too old, and every retry with it would fail the
  // same way: a retry carries the current time.
  const auto tried = [this](int result) {
    if (result == AlreadyGrabbed || result == GrabInvalidTime) FTime = CurrentTime;
    return result == GrabSuccess;
  };
  // A grab once won is kept, and a retry asks just for the one still lacking.
  if (!FPointerGrabbed)
    FPointerGrabbed = tried(XGrabPointer(FDisplay, FHandle.Get(), False,
                                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                         GrabModeAsync, None, None, FTime));
  if (!FKeyboardGrabbed)
    FKeyboardGrabbed = tried(XGrabKeyboard(FDisplay, FHandle.Get(), False, GrabModeAsync, GrabModeAsync, FTime));
  if (FPointerGrabbed && FKeyboardGrabbed) return;
  if (++FGrabTries >= GrabTries) {
    // If one of the two grabs did succeed, the destructor releases it.
    Close(-1);
    return;
  }
  FGrabRetry = FPlatform.Loop().SetTimer(GrabRetryMs, [this] { Grab(); });
}

void TX11PopupMenu::HandleEvent(XEvent& event) {
  switch (event.type) {
    case MapNotify:
      // Grabs need a viewable window.
      Grab();
      break;
    case Expose:
      // The server sends exposed areas as a series counting down to 0; one full drawing at the
      // last covers them all.
      if (event.xexpose.count == 0) Draw();
      break;
    case MotionNotify: {
      // Off the items the index is -1, which clears the highlight but leaves FArmed set.
      const int index = ItemAt(event.xmotion.x, event.xmotion.y);
      if (index >= 0) FArmed = true;
      Highlight(index);
      break;
    }
    case ButtonPress: {
      const XButtonEvent& e = event.xbutton;
      // The grab reports presses outside the menu too: one 5 pixels left of it arrives with x =
      // -5.
      if (e.x < 0 || e.y < 0 || e.x >= FWidth || e.y >= FHeight)
        Close(-1);
      else
        FArmed = true;
      break;
    }
    case ButtonRelease: {
      const int index = ItemAt(event.xbutton.x, event.xbutton.y);
      // A release on a separator or the border leaves the menu open.
      if (FArmed && index >= 0) Close(index);
      break;
    }
    case KeyPress: {
      // Index 0 is the key's unshifted symbol, so Shift does not change what a key does here.
      // FHighlighted cannot be a separator, as neither ItemAt nor Step yields one, so Enter may
      // pass it on unchecked.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Escape)
        Close(-1);
      else if (key == XK_Down)
        Step(1);
      else if (key == XK_Up)
        Step(-1);
      else if ((key == XK_Return || key == XK_KP_Enter || key == XK_space) && FHighlighted >= 0)
        Close(FHighlighted);
      break;
    }
    default:
      break;
  }
}

void TX11PopupMenu::Draw() {
  XSetForeground(FDisplay, FGc->Get(), FEdge.Pixel());
  // XDrawRectangle covers one pixel more than the size it is given, hence the - 1: a width of 120
  // must reach pixel 119.
  XDrawRectangle(FDisplay, FHandle.Get(), FGc->Get(), 0, 0, static_cast<unsigned>(FWidth - 1),
                 static_cast<unsigned>(FHeight - 1));
  for (size_t i = 0; i < FItems.size(); ++i) DrawItem(static_cast<int>(i));
}

void TX11PopupMenu::DrawItem(int index) {
  const auto i = static_cast<size_t>(index);
  GC gc = FGc->Get();
  const int top = FTops[i], height = FTops[i + 1] - top, width = FWidth - 2 * Border;
  // A separator has no highlighted state, so it needs no fill and relies on the window's
  // background colour.
  if (IsSeparator(FItems[i])) {
    XSetForeground(FDisplay, gc, FSeparator.Pixel());
    XDrawLine(FDisplay, FHandle.Get(), gc, Border + Px(TextLeft) - Px(4), top + height / 2, FWidth - Border - 2,
              top + height / 2);
    return;
  }
  // Filling the whole row first wipes the previous highlight, so Highlight can redraw single rows
  // without clearing the window.
  XSetForeground(FDisplay, gc, index == FHighlighted ? FHighlight.Pixel() : FFace.Pixel());
  XFillRectangle(FDisplay, FHandle.Get(), gc, Border, top, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSetForeground(FDisplay, gc, FInk.Pixel());
  DrawPixelCaption(FDisplay, FHandle.Get(), gc, Border + Px(TextLeft), top + Px(ItemPadY), FPlatform.UiScale(),
                   FItems[i].Caption);
}

void TX11Platform::ShowPopupMenu(const std::vector<TMenuEntry>& items, int screenX, int screenY,
                                 std::function<void(int)> onChoose) {
  // Declared outside the inner block so that it outlives the menu, whose destructor runs at the
  // closing brace.
  int choice;
  {
    const TPoint shift = FMainWindow ? FMainWindow->PlaceShift() : TPoint{0, 0};
    TX11PopupMenu menu(*this, items, screenX + shift.X, screenY + shift.Y, FLoop.LastEventTime());
    choice = menu.Run();
  }
  // The menu is gone before the command runs, as the command may open a dialog.
  if (choice >= 0 && onChoose) onChoose(choice);
}

}  // namespace plat::x11
