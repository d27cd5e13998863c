/*
 * Shows a modal box with an icon, lines of text and one OK button, drawn directly with Xlib.
 * ShowMessageBox builds the box on the stack; Run maps it and turns a nested loop that feeds
 * HandleEvent until FClosed is set or the program quits. The constructor works out the layout
 * once, and drawing and hit-testing read the same fields, so the window is held to one size.
 * Closing only sets the flag: the window itself goes in the destructor, once the loop has
 * returned.
 */
#include "x11/MessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>

#include "x11/ErrorTrap.h"
#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {
constexpr int Margin = 16, IconSize = 32, IconGap = 12;
// The dialog text's size at 96 dpi.
constexpr double FontPixels = 13;
constexpr int ButtonWidth = 75, ButtonHeight = 23, FooterPad = 11, MinBoxWidth = 180;
}  // namespace

TMessageBox::TMessageBox(TX11Platform& platform, const std::string& caption, const std::string& text,
                         TMsgIcon icon)
    : TUiLengths(platform.UiScale()),
      FPlatform(platform),
      FDisplay(platform.Display().Get()),
      FIcon(icon),
      FLines(SplitLines(text)),
      FFont(platform.Display(), FontPixels * platform.UiScale()),
      FWhite(platform.Display(), 0xFFFFFF),
      FFooter(platform.Display(), 0xF0F0F0),
      FInk(platform.Display(), 0x000000),
      FButtonFace(platform.Display(), 0xE1E1E1),
      FButtonEdge(platform.Display(), 0xADADAD),
      FButtonFocus(platform.Display(), 0x0078D7),
      FRed(platform.Display(), 0xE81123),
      FYellow(platform.Display(), 0xFFB900),
      FBlue(platform.Display(), 0x0063B1) {
  TDisplay& display = platform.Display();
  const TAtoms& atoms = display.Atoms();
  const TXftFont& font = FFont;

  // Sized to the text: icon at the left, text beside it, the button in a footer below.
  int textWidth = 0;
  for (const auto& line : FLines) textWidth = std::max(textWidth, font.TextWidth(line));
  const int textHeight = static_cast<int>(FLines.size()) * font.LineHeight();
  const int contentHeight = std::max(Px(IconSize), textHeight);
  FTextX = Px(Margin) + Px(IconSize) + Px(IconGap);
  FTextY = Px(Margin) + (contentHeight - textHeight) / 2;
  FIconY = Px(Margin) + (contentHeight - Px(IconSize)) / 2;
  // At scale 1, text 100 wide gives 60 + 100 + 16 + 8 = 184, just over the minimum of 180; with
  // the 32 high icon the height is 16 + 32 + 16 + 23 + 22 = 109, and the button starts at (98,
  // 75).
  FWidth = std::max({FTextX + textWidth + Px(Margin) + Px(8), Px(ButtonWidth) + 2 * Px(FooterPad), Px(MinBoxWidth)});
  FHeight = Px(Margin) + contentHeight + Px(Margin) + Px(ButtonHeight) + 2 * Px(FooterPad);
  const int buttonLeft = FWidth - Px(FooterPad) - Px(ButtonWidth), buttonTop = FHeight - Px(FooterPad) - Px(ButtonHeight);
  FButton = {buttonLeft, buttonTop, buttonLeft + Px(ButtonWidth), buttonTop + Px(ButtonHeight)};

  // In the middle of the primary monitor, not on the seam between two.
  const TRect screen = PrimaryMonitorOf(platform.Monitors()).Bounds;
  // A box larger than the monitor starts at the monitor's top left corner instead of beyond it.
  const int left = screen.Left + std::max(0, (screen.Width() - FWidth) / 2);
  const int top = screen.Top + std::max(0, (screen.Height() - FHeight) / 2);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = FWhite.Pixel();
  // StructureNotifyMask brings the MapNotify on which the box takes the keyboard.
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  FHandle = TWindowHandle(FDisplay, XCreateWindow(FDisplay, display.Root(), left, top, static_cast<unsigned>(FWidth),
                                                  static_cast<unsigned>(FHeight), 0, CopyFromParent, InputOutput,
                                                  CopyFromParent, CWBackPixel | CWEventMask, &attributes));
  const ::Window window = FHandle.Get();
  FGc = std::make_unique<TGc>(FDisplay, window);
  FDraw = std::make_unique<TTextDraw>(display, window);

  SetWindowTitle(display, window, caption);
  XClassHint classHint{const_cast<char*>("pulsegrid"), const_cast<char*>("Pulsegrid")};
  XSetClassHint(FDisplay, window, &classHint);
  XWMHints wmHints{};
  wmHints.flags = InputHint;
  wmHints.input = True;
  XSetWMHints(FDisplay, window, &wmHints);
  XSizeHints sizeHints{};
  sizeHints.flags = USPosition | PPosition | PMinSize | PMaxSize;
  sizeHints.x = left;
  sizeHints.y = top;
  // Equal minimum and maximum ask the window manager not to resize the box; nothing here would lay
  // it out again.
  sizeHints.min_width = sizeHints.max_width = FWidth;
  sizeHints.min_height = sizeHints.max_height = FHeight;
  XSetWMNormalHints(FDisplay, window, &sizeHints);
  SetDeleteProtocol(display, window);
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits, so the
  // atom is widened first.
  const long type = static_cast<long>(atoms.NetWmWindowTypeDialog);
  XChangeProperty(FDisplay, window, atoms.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  // Written as a property because the window is not mapped yet; a window manager reads the state
  // when the window is mapped.
  const long modal = static_cast<long>(atoms.NetWmStateModal);
  XChangeProperty(FDisplay, window, atoms.NetWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&modal), 1);
  if (TX11Window* owner = platform.MainWindow()) XSetTransientForHint(FDisplay, window, owner->Handle());
  // The loop keeps a plain pointer to this box, so the destructor must take it out again.
  platform.Loop().Register(window, this);
}

TMessageBox::~TMessageBox() {
  // Events must stop before the window goes. The drawing objects are released before the window
  // they draw on, and by hand, so that the flush at the end also sends the window's removal.
  FPlatform.Loop().Unregister(FHandle.Get());
  FDraw.reset();
  FGc.reset();
  FHandle.Reset();
  XFlush(FDisplay);
}

void TMessageBox::Run() {
  XMapRaised(FDisplay, FHandle.Get());
  // The scope counts up for just as long as the nested loop runs. FClosed is never set back, so a
  // box serves for one Run.
  TLoop::TModalScope modal(FPlatform.Loop());
  FPlatform.Loop().RunUntil([this] { return FClosed; });
}

void TMessageBox::HandleEvent(XEvent& event) {
  switch (event.type) {
    case Expose:
      // Draw repaints everything, so only the last of a series of Expose events needs it.
      if (event.xexpose.count == 0) Draw();
      break;
    case MapNotify: {
      // Without a window manager nobody else gives the box the keyboard. The box need not be
      // viewable when the request arrives: a window manager may be reparenting it.
      TErrorTrap trap(FDisplay);
      // The server answers BadMatch for a window that is not viewable, hence the trap.
      XSetInputFocus(FDisplay, FHandle.Get(), RevertToParent, CurrentTime);
      break;
    }
    case KeyPress: {
      // Index 0 is the key without modifiers, so Shift with Enter closes the box too.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) FClosed = true;
      break;
    }
    case ButtonPress:
      if (event.xbutton.button == Button1 && FButton.Contains(event.xbutton.x, event.xbutton.y)) {
        // The press holds the pointer for this window, so the release arrives even when it happens
        // outside the box.
        FButtonDown = true;
        DrawButton();
      }
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button1 && FButtonDown) {
        FButtonDown = false;
        // As with any button: a press that slides off and is released elsewhere does nothing.
        if (FButton.Contains(event.xbutton.x, event.xbutton.y))
          FClosed = true;
        else
          DrawButton();
      }
      break;
    case ClientMessage:
      if (event.xclient.message_type == FPlatform.Display().Atoms().WmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == FPlatform.Display().Atoms().WmDeleteWindow)
        FClosed = true;
      break;
    default:
      break;
  }
}

// The white area is not painted here: the server has already filled it with the window's
// background pixel.
void TMessageBox::Draw() {
  const TXftFont& font = FFont;
  const int footerTop = FButton.Top - Px(FooterPad);
  XSetForeground(FDisplay, FGc->Get(), FFooter.Pixel());
  XFillRectangle(FDisplay, FHandle.Get(), FGc->Get(), 0, footerTop, static_cast<unsigned>(FWidth),
                 static_cast<unsigned>(FHeight - footerTop));
  DrawIcon(Px(Margin), FIconY);
  int y = FTextY;
  for (const auto& line : FLines) {
    FDraw->DrawText(font, FInk, FTextX, y, line);
    y += font.LineHeight();
  }
  DrawButton();
}

void TMessageBox::DrawIcon(int x, int y) {
  GC gc = FGc->Get();
  const ::Window w = FHandle.Get();
  XSetLineAttributes(FDisplay, gc, UPx(3), LineSolid, CapButt, JoinMiter);
  switch (FIcon) {
    case miError:
      XSetForeground(FDisplay, gc, FRed.Pixel());
      // Arc angles are in 64ths of a degree, so this is the full circle.
      XFillArc(FDisplay, w, gc, x, y, UPx(IconSize), UPx(IconSize), 0, 360 * 64);
      XSetForeground(FDisplay, gc, FWhite.Pixel());
      XDrawLine(FDisplay, w, gc, x + Px(10), y + Px(10), x + Px(21), y + Px(21));
      XDrawLine(FDisplay, w, gc, x + Px(21), y + Px(10), x + Px(10), y + Px(21));
      break;
    case miWarning: {
      XPoint triangle[] = {{static_cast<short>(x + Px(16)), static_cast<short>(y + Px(1))},
                           {static_cast<short>(x + Px(31)), static_cast<short>(y + Px(29))},
                           {static_cast<short>(x + Px(1)), static_cast<short>(y + Px(29))}};
      XSetForeground(FDisplay, gc, FYellow.Pixel());
      XFillPolygon(FDisplay, w, gc, triangle, 3, Convex, CoordModeOrigin);
      XSetForeground(FDisplay, gc, FInk.Pixel());
      XFillRectangle(FDisplay, w, gc, x + Px(15), y + Px(10), UPx(3), UPx(11));
      XFillRectangle(FDisplay, w, gc, x + Px(15), y + Px(23), UPx(3), UPx(3));
      break;
    }
    case miInformation:
      XSetForeground(FDisplay, gc, FBlue.Pixel());
      XFillArc(FDisplay, w, gc, x, y, UPx(IconSize), UPx(IconSize), 0, 360 * 64);
      XSetForeground(FDisplay, gc, FWhite.Pixel());
      XFillRectangle(FDisplay, w, gc, x + Px(15), y + Px(7), UPx(3), UPx(3));
      XFillRectangle(FDisplay, w, gc, x + Px(15), y + Px(12), UPx(3), UPx(13));
      break;
  }
  // DrawButton uses the same GC for its border, which would otherwise come out as thick as the
  // error cross.
  XSetLineAttributes(FDisplay, gc, 1, LineSolid, CapButt, JoinMiter);
}

void TMessageBox::DrawButton() {
  GC gc = FGc->Get();
  const ::Window w = FHandle.Get();
  const TRect& b = FButton;
  XSetForeground(FDisplay, gc, FButtonDown ? FButtonEdge.Pixel() : FButtonFace.Pixel());
  XFillRectangle(FDisplay, w, gc, b.Left, b.Top, static_cast<unsigned>(b.Width()), static_cast<unsigned>(b.Height()));
  // The default button: the one Enter presses.
  XSetForeground(FDisplay, gc, FButtonFocus.Pixel());
  // XDrawRectangle covers one pixel more than the size it is given: 74 by 22 outlines a button of
  // 75 by 23.
  XDrawRectangle(FDisplay, w, gc, b.Left, b.Top, static_cast<unsigned>(b.Width() - 1),
                 static_cast<unsigned>(b.Height() - 1));
  const TXftFont& font = FFont;
  const char* caption = "OK";
  const int offset = FButtonDown ? 1 : 0;
  // Centred, and moved one pixel right and down while pressed: a caption 17 wide in 75 starts at
  // 29, or at 30 when held.
  FDraw->DrawText(font, FInk, b.Left + (b.Width() - font.TextWidth(caption)) / 2 + offset,
                  b.Top + (b.Height() - font.LineHeight()) / 2 + offset, caption);
  // Also sends what Draw has queued before calling this.
  XFlush(FDisplay);
}

void TX11Platform::ShowMessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) {
  // With the connection gone no box can appear or be answered, so the text goes to stderr and the
  // caller continues at once.
  if (FDisplay.Lost()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return;
  }
  TMessageBox box(*this, caption, text, icon);
  box.Run();
}

}  // namespace plat::x11
