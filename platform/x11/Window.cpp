#include "x11/Window.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "x11/ErrorTrap.h"
#include "x11/Hint.h"
#include "x11/KeepAbove.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {

// How long a map request may go unanswered before it is sent again, and how often.
constexpr uint32_t MapRetryMs = 1000;
constexpr int MapTries = 10;
// How long the end waits for the server to show that it answers before the place is saved.
constexpr int EndAnswerMs = 1000;

// Window-manager decoration hints: flags, functions, decorations, input mode, status.
constexpr long MwmHintsDecorations = 1L << 1;

// Whether a visual's pixels are the buffer's own: 0RGB in 32 bits.
bool VisualTakes0RGB(const TDisplay& display, const Visual* visual, int depth) {
  if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF)
    return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display.Get(), &count);
  bool thirtyTwo = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) thirtyTwo = formats[i].bits_per_pixel == 32;
  if (formats) XFree(formats);
  return thirtyTwo;
}

// A 32-bit visual whose fourth byte is alpha, as compositing X servers offer. A compositor
// that ignores the window's shape (a Wayland desktop's, through XWayland) then shows what is
// behind the pixels left unpainted, the cut-away, instead of black.
std::optional<XVisualInfo> FindArgbVisual(const TDisplay& display) {
  XVisualInfo wanted{};
  wanted.screen = display.ScreenNumber();
  wanted.depth = 32;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* infos =
      XGetVisualInfo(display.Get(), VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
  std::optional<XVisualInfo> found;
  for (int i = 0; i < count && !found; ++i)
    if (infos[i].red_mask == 0xFF0000 && infos[i].green_mask == 0xFF00 && infos[i].blue_mask == 0xFF)
      found = infos[i];
  if (infos) XFree(infos);
  return found;
}

}  // namespace

TX11Window::TX11Window(TX11Platform& platform, IWindowEvents& events)
    : FPlatform(&platform), FDisplay(platform.Display().Get()), FEvents(events) {
  TDisplay& display = platform.Display();
  const TAtoms& atoms = display.Atoms();
  XSetWindowAttributes attributes{};
  // No background: the first picture is set as one before the map, and nothing flashes.
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          EnterWindowMask | LeaveWindowMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                          FocusChangeMask;
  unsigned long mask = CWBackPixmap | CWEventMask;
  FVisual = display.VisualOf();
  FDepth = display.Depth();
  // Only beside the usual 24-bit screen: the alpha channel then costs nothing but a byte that
  // X servers without a compositor ignore, and the picture is the same there.
  if (VisualTakes0RGB(display, FVisual, FDepth)) {
    if (const std::optional<XVisualInfo> argb = FindArgbVisual(display)) {
      FVisual = argb->visual;
      FDepth = argb->depth;
      FColormap = TColormapHandle(FDisplay, XCreateColormap(FDisplay, display.Root(), FVisual, AllocNone));
      // A visual other than the root's needs its own colormap and border pixel.
      attributes.colormap = FColormap.Get();
      attributes.border_pixel = 0;
      mask |= CWColormap | CWBorderPixel;
      FHasAlpha = true;
    }
  }
  FHandle = TWindowHandle(FDisplay, XCreateWindow(FDisplay, display.Root(), FLeft, FTop, FWidth, FHeight, 0,
                                                  FDepth, InputOutput, FVisual, mask, &attributes));
  const ::Window window = FHandle.Get();
  FGc = std::make_unique<TGc>(FDisplay, window);
  FDirectImage = VisualTakes0RGB(display, FVisual, FDepth);
  if (FHasAlpha) {
    constexpr unsigned long Alpha = 0xFF000000;
    XSetPlaneMask(FDisplay, FGc->Get(), ~Alpha);
    FAlphaGc = std::make_unique<TGc>(FDisplay, window);
    XSetForeground(FDisplay, FAlphaGc->Get(), Alpha);
    XSetPlaneMask(FDisplay, FAlphaGc->Get(), Alpha);
  }
  FParent = display.Root();

  XClassHint classHint{const_cast<char*>("pulsegrid"), const_cast<char*>("Pulsegrid")};
  XSetClassHint(FDisplay, window, &classHint);
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMHints(FDisplay, window, &wmHints);
  SetDeleteProtocol(display, window);
  const long motif[5] = {MwmHintsDecorations, 0, 0, 0, 0};
  XChangeProperty(FDisplay, window, atoms.MotifWmHints, atoms.MotifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  const long type = static_cast<long>(atoms.NetWmWindowTypeNormal);
  XChangeProperty(FDisplay, window, atoms.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  // The pid names a process only together with the machine it runs on.
  const long pid = getpid();
  XChangeProperty(FDisplay, window, atoms.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0])
    XChangeProperty(FDisplay, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
  SetTitle(platform.Title());
  SetSizeHints();
  platform.Loop().Register(window, this);
}

TX11Window::~TX11Window() {
  if (!FPlatform) return;
  if (FMapRetry) FPlatform->Loop().KillTimer(FMapRetry);
  if (FPlaceTimer) FPlatform->Loop().KillTimer(FPlaceTimer);
  FPlatform->Loop().Unregister(FHandle.Get());
  FPlatform->MainWindowGone(this);
}

void TX11Window::Detach() {
  if (!FPlatform) return;
  if (FMapRetry) FPlatform->Loop().KillTimer(FMapRetry);
  FMapRetry = 0;
  if (FPlaceTimer) FPlatform->Loop().KillTimer(FPlaceTimer);
  FPlaceTimer = 0;
  FPlatform->Loop().Unregister(FHandle.Get());
  FKeepAbove.reset();
  FHint.reset();
  FAlphaGc.reset();
  FGc.reset();
  FFirstPicture.Reset();
  FHandle.Reset();
  FColormap.Reset();
  FPlatform = nullptr;
}

void TX11Window::Destroyed() {
  // Whoever destroyed the window took it from us: no request may name it again.
  FPlatform->Loop().Unregister(FHandle.Get());
  FHandle.Forget();
  FPlatform->MainWindowGone(this);
  Detach();
  FEvents.EndRequest();
}

void TX11Window::EndRequest() {
  // A server that is stopped (or hangs) would hold the end, and the save with it, for as long
  // as it does: it is asked only once it has shown that it answers, and otherwise the place
  // last heard of is saved. Every move was heard, so that is where the window is, unless a
  // window manager moved its frame without a word.
  if (FPlatform && FVisible && FPlatform->Display().Answers(FHandle.Get(), EndAnswerMs)) AskPlace();
  FEvents.EndRequest();
}

void TX11Window::SetAccessible(IAccessibleSource* source) {
  if (FPlatform) FPlatform->SetAccessible(this, source);
}

void TX11Window::AccessibleChanged(int id, TAccessibleChange change) {
  if (FPlatform) FPlatform->AccessibleChanged(id, change);
}

int TX11Window::Scale() const { return FPlatform ? FPlatform->DisplayScale() : 1; }

void TX11Window::SetTitle(const std::string& title) {
  if (FPlatform) SetWindowTitle(FPlatform->Display(), FHandle.Get(), title);
}

void TX11Window::SetSizeHints() {
  // A window manager places new windows as it likes unless told the user chose the place.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
  hints.x = FLeft;
  hints.y = FTop;
  hints.width = hints.min_width = hints.max_width = FWidth;
  hints.height = hints.min_height = hints.max_height = FHeight;
  // The client area itself goes to x, y, whatever frame the window manager adds.
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(FDisplay, FHandle.Get(), &hints);
}

void TX11Window::SetBounds(int left, int top, int width, int height) {
  if (!FPlatform) return;
  FLeft = FAskedLeft = left;
  FTop = FAskedTop = top;
  FWidth = width > 0 ? width : 1;
  FHeight = height > 0 ? height : 1;
  SetSizeHints();
  XMoveResizeWindow(FDisplay, FHandle.Get(), FLeft, FTop, static_cast<unsigned>(FWidth),
                    static_cast<unsigned>(FHeight));
}

void TX11Window::SetVisible(bool visible) {
  if (!FPlatform || visible == FVisible) return;
  FVisible = visible;
  if (visible) {
    // The window manager drops _NET_WM_STATE when a window is withdrawn.
    WriteStateProperty();
    ShowFirstPicture();
    XMapRaised(FDisplay, FHandle.Get());
    DrawHeldPicture();
    FMapped = false;
    FPlacing = true;
    FPlaceAsked = false;
    FHeldPlace.reset();
    FMapTries = 0;
    if (!FMapRetry) FMapRetry = FPlatform->Loop().SetTimer(MapRetryMs, [this] { RetryMap(); });
  } else {
    TDisplay& display = FPlatform->Display();
    XWithdrawWindow(FDisplay, FHandle.Get(), display.ScreenNumber());
    // The state we keep when nobody manages the window goes, as a manager's would.
    if (!display.WmRunning()) XDeleteProperty(FDisplay, FHandle.Get(), display.Atoms().WmState);
    if (FHint) ShowHint("", 0, 0);
  }
  XFlush(FDisplay);
}

void TX11Window::RetryMap() {
  if (FMapped || !FVisible || ++FMapTries > MapTries) {
    FPlatform->Loop().KillTimer(FMapRetry);
    FMapRetry = 0;
    return;
  }
  XMoveResizeWindow(FDisplay, FHandle.Get(), FAskedLeft, FAskedTop, static_cast<unsigned>(FWidth),
                    static_cast<unsigned>(FHeight));
  XMapRaised(FDisplay, FHandle.Get());
  XFlush(FDisplay);
}

void TX11Window::Invalidate(const TRect& rect) {
  FDirty = UnionRect(FDirty, rect);
  if (FPlatform) FPlatform->Loop().RequestIdle();
}

void TX11Window::Validate(const TRect& rect) {
  // Only one rectangle is kept: a pending paint is dropped only when all of it was presented.
  if (UnionRect(FDirty, rect) == rect) FDirty = {};
}

void TX11Window::Present(const TPixelBuffer& buffer, const TRect& rect) {
  if (!FPlatform) return;
  const TRect area = IntersectRect(rect, {0, 0, buffer.Width, buffer.Height});
  if (area.Empty()) return;
  if (FExposed) {
    PresentTo(FHandle.Get(), buffer, area);
    return;
  }
  // Once the map is asked for the server may paint the background at any moment: what changes
  // after that is drawn at the first Expose.
  if (FVisible) {
    FPresentedSinceMap = true;
    return;
  }
  if (!FPlatform->Display().WmRunningAtStart()) {
    // Nobody redirects the map: the window shows the moment it is mapped, and the picture goes
    // straight onto it after the map request (SetVisible), with no pixmap for the server to
    // make. The form keeps its buffer until it paints again, and shows the window right after.
    FHeldPicture = &buffer;
    FFirstPictureArea = UnionRect(FFirstPictureArea, area);
    return;
  }
  if (!FFirstPicture) {
    FFirstPicture = TPixmapHandle(FDisplay, XCreatePixmap(FDisplay, FHandle.Get(), static_cast<unsigned>(FWidth),
                                                          static_cast<unsigned>(FHeight), static_cast<unsigned>(FDepth)));
    FFirstPictureArea = {};
  }
  PresentTo(FFirstPicture.Get(), buffer, area);
  FFirstPictureArea = UnionRect(FFirstPictureArea, area);
}

void TX11Window::ShowFirstPicture() {
  if (FExposed || !FFirstPicture) return;
  // Only a whole picture: the rest of a new pixmap holds whatever the server had there. A
  // window resized since gets the usual first paint.
  const TRect whole{0, 0, FWidth, FHeight};
  if (IntersectRect(FFirstPictureArea, whole) != whole) {
    DropFirstPicture();
    return;
  }
  XSetWindowBackgroundPixmap(FDisplay, FHandle.Get(), FFirstPicture.Get());
  FFirstPictureShown = true;
  // Every exposure of the first map shows it.
  FFirstPictureAfter = ~0UL;
  FPresentedSinceMap = false;
}

void TX11Window::DrawHeldPicture() {
  const TPixelBuffer* picture = std::exchange(FHeldPicture, nullptr);
  const TRect whole{0, 0, FWidth, FHeight};
  if (!picture || FExposed || IntersectRect(FFirstPictureArea, whole) != whole) return;
  FFirstPictureAfter = NextRequest(FDisplay);
  PresentTo(FHandle.Get(), *picture, IntersectRect(whole, {0, 0, picture->Width, picture->Height}));
  FPresentedSinceMap = false;
}

void TX11Window::DropFirstPicture() {
  // Later exposures are painted by us; a background would flash the first picture first.
  if (FFirstPictureShown && FHandle.Get()) XSetWindowBackgroundPixmap(FDisplay, FHandle.Get(), None);
  FFirstPictureShown = false;
  FFirstPicture.Reset();
}

void TX11Window::PresentTo(Drawable target, const TPixelBuffer& buffer, const TRect& area) {
  if (FAlphaGc)
    XFillRectangle(FDisplay, target, FAlphaGc->Get(), area.Left, area.Top, static_cast<unsigned>(area.Width()),
                   static_cast<unsigned>(area.Height()));
  if (!FDirectImage) {
    PresentConverted(target, buffer, area);
    return;
  }
  // The buffer already is a 32-bit ZPixmap for this visual: describe it, do not copy it.
  FImage = XImage{};
  FImage.width = buffer.Width;
  FImage.height = buffer.Height;
  FImage.format = ZPixmap;
  FImage.data = reinterpret_cast<char*>(const_cast<uint32_t*>(buffer.Pixels.data()));
  FImage.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  FImage.bitmap_unit = 32;
  FImage.bitmap_bit_order = FImage.byte_order;
  FImage.bitmap_pad = 32;
  FImage.depth = FDepth;
  FImage.bytes_per_line = buffer.Width * 4;
  FImage.bits_per_pixel = 32;
  FImage.red_mask = 0xFF0000;
  FImage.green_mask = 0xFF00;
  FImage.blue_mask = 0xFF;
  XInitImage(&FImage);
  XPutImage(FDisplay, target, FGc->Get(), &FImage, area.Left, area.Top, area.Left, area.Top,
            static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
}

void TX11Window::PresentConverted(Drawable target, const TPixelBuffer& buffer, const TRect& area) {
  // Unusual visuals (16-bit, other channel orders, colour maps): convert pixel by pixel.
  Visual* visual = FVisual;
  // Pixels that index the default colour map are drawn in the nearest colours taken from it.
  TPalette& palette = FPlatform->Palette();
  const bool indexed = palette.Indexed() && visual == FPlatform->Display().VisualOf();
  const int width = area.Width(), height = area.Height();
  char* data = static_cast<char*>(std::malloc(static_cast<size_t>(width) * height * 4));
  if (!data) return;
  XImage* image = XCreateImage(FDisplay, visual, static_cast<unsigned>(FDepth), ZPixmap, 0, data,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) {
    std::free(data);
    return;
  }
  const auto scale = [](uint32_t value8, unsigned long mask) -> unsigned long {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return ((value8 * max + 127) / 255) << shift;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = buffer.At(area.Left + x, area.Top + y);
      XPutPixel(image, x, y,
                indexed ? palette.PixelOf(p)
                                  : scale((p >> 16) & 0xFF, visual->red_mask) | scale((p >> 8) & 0xFF, visual->green_mask) |
                                        scale(p & 0xFF, visual->blue_mask));
    }
  XPutImage(FDisplay, target, FGc->Get(), image, 0, 0, area.Left, area.Top,
            static_cast<unsigned>(width), static_cast<unsigned>(height));
  XDestroyImage(image);
}

void TX11Window::Idle() {
  if (FDirty.Empty() || !FExposed) return;
  const TRect rect = FDirty;
  FDirty = {};
  FEvents.Paint(rect);
}

void TX11Window::UpdatePosition(const XConfigureEvent& event) {
  FWidth = event.width;
  FHeight = event.height;
  // Real events inside a window manager's frame are relative to the frame, and asking
  // the server for our root position races with the manager still placing the frame.
  // It tells us where we are with synthetic events in root coordinates instead, if it keeps
  // to the rules; where the place matters it is asked of the server (AskPlace), and every
  // button, motion and crossing event carries it too.
  if (!event.send_event && FParent != FPlatform->Display().Root()) return;
  MovedTo(event.x, event.y);
}

void TX11Window::MovedTo(int left, int top) {
  if (FPlacing) {
    Placed(left, top);
    return;
  }
  // Still where the window manager put it on its own: the form keeps the place it asked for.
  if (FHeldPlace && FHeldPlace->X == left && FHeldPlace->Y == top) return;
  FHeldPlace.reset();
  if (left == FLeft && top == FTop) return;
  FLeft = left;
  FTop = top;
  FEvents.Moved(FLeft, FTop);
}

// Not every window manager reports the moves of its frame, so this is asked where the place
// matters: before it is saved. A window out of sight (minimised) keeps its last place on screen.
void TX11Window::AskPlace() {
  if (!FPlatform || !FVisible || FPlacing || FPlatform->Display().Lost()) return;
  if (const std::optional<TPoint> place = RealPlace()) MovedTo(place->X, place->Y);
}

std::optional<TPoint> TX11Window::RealPlace() {
  // Someone else may destroy the window at any moment.
  TErrorTrap trap(FDisplay);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(FDisplay, FHandle.Get(), &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  int left = 0, top = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(FDisplay, FHandle.Get(), FPlatform->Display().Root(), 0, 0, &left, &top, &child) ||
      trap.Failed())
    return std::nullopt;
  return TPoint{left, top};
}

void TX11Window::SetViewable(bool viewable) {
  if (viewable == FViewable) return;
  FViewable = viewable;
  FPlatform->AccessibleChanged(AccessibleWindow, acShowing);
}

void TX11Window::HandleKey(XKeyEvent& event) {
  char text[16];
  KeySym sym = NoSymbol;
  const int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
  TAtspiKey key;
  key.Pressed = event.type == KeyPress;
  key.KeySym = static_cast<int32_t>(sym);
  key.KeyCode = static_cast<int16_t>(event.keycode);
  key.Modifiers = static_cast<int16_t>(event.state);
  key.Time = static_cast<int32_t>(event.time);
  // Readers take a key that types something by its text, and any other by its name.
  if (length > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F) {
    key.Text.assign(text, static_cast<size_t>(length));
    key.IsText = true;
  } else if (const char* name = XKeysymToString(sym)) {
    key.Text = name;
  }
  const bool shift = (event.state & ShiftMask) != 0;
  FPlatform->HandKeyToReaders(key, [this, alive = std::weak_ptr<bool>(FAlive), sym, shift,
                                    pressed = key.Pressed](bool consumed) {
    if (consumed || !pressed || !alive.lock() || !FPlatform || FPlatform->Loop().Modal()) return;
    KeyToToolkit(sym, shift);
  });
}

void TX11Window::KeyToToolkit(KeySym sym, bool shift) {
  switch (sym) {
    case XK_Tab: FEvents.KeyDown(vkTab, shift); break;
    case XK_ISO_Left_Tab: FEvents.KeyDown(vkTab, true); break;
    case XK_Left:
    case XK_KP_Left: FEvents.KeyDown(vkLeft, shift); break;
    case XK_Up:
    case XK_KP_Up: FEvents.KeyDown(vkUp, shift); break;
    case XK_Right:
    case XK_KP_Right: FEvents.KeyDown(vkRight, shift); break;
    case XK_Down:
    case XK_KP_Down: FEvents.KeyDown(vkDown, shift); break;
    case XK_Return:
    case XK_KP_Enter: FEvents.KeyDown(vkReturn, shift); break;
    case XK_space:
    case XK_KP_Space: FEvents.KeyDown(vkSpace, shift); break;
    default: break;
  }
}

void TX11Window::HandleEvent(XEvent& event) {
  if (!FPlatform) return;
  if (FDragging && HandleDragEvent(event)) return;
  const bool modal = FPlatform->Loop().Modal();
  switch (event.type) {
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      if (!FExposed) {
        FExposed = true;
        // The first picture is there already: the server painted the first map's exposures
        // with it, as the background, or it was drawn after they came about (their serial, the
        // last request the server had done then, is older than the picture's).
        FFirstExposes = !FPresentedSinceMap && e.serial < FFirstPictureAfter;
        DropFirstPicture();
      }
      if (!FFirstExposes) Invalidate({e.x, e.y, e.x + e.width, e.y + e.height});
      if (e.count == 0) FFirstExposes = false;
      break;
    }
    case ConfigureNotify:
      UpdatePosition(event.xconfigure);
      break;
    case MapNotify:
      Mapped();
      SetViewable(true);
      break;
    case UnmapNotify:
      SetViewable(false);
      break;
    case FocusIn:
    case FocusOut: {
      // A grab (the popup menu's) moves the keyboard for a while; the window stays the
      // active one.
      const XFocusChangeEvent& e = event.xfocus;
      if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer || e.detail == NotifyInferior)
        break;
      FEvents.ActiveChanged(event.type == FocusIn);
      break;
    }
    case KeyPress:
    case KeyRelease:
      HandleKey(event.xkey);
      break;
    case ReparentNotify:
      FParent = event.xreparent.parent;
      // Back on the root (the window manager went away): the event says where, on the screen,
      // and with nobody to place it, where it is is the form's place.
      if (FParent == FPlatform->Display().Root()) {
        if (!FPlacing) FHeldPlace.reset();
        MovedTo(event.xreparent.x, event.xreparent.y);
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == FHandle.Get()) Destroyed();
      break;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& e = event.xbutton;
      if (e.same_screen) MovedTo(e.x, e.y, e.x_root, e.y_root);
      if (modal || e.button < Button1 || e.button > Button3) break;  // 4 and 5 are the wheel
      const TMouseButton button = e.button == Button1 ? mbLeft : e.button == Button3 ? mbRight : mbMiddle;
      if (event.type == ButtonPress) {
        // The user sees the window where it is now: whatever moves it from here is theirs.
        if (FPlacing) EndPlacing();
        FPressX = e.x_root;
        FPressY = e.y_root;
        FEvents.MouseDown(button, e.x, e.y);
      } else {
        FEvents.MouseUp(button, e.x, e.y);
      }
      break;
    }
    case MotionNotify: {
      // Only the latest position matters.
      while (XCheckTypedWindowEvent(FDisplay, FHandle.Get(), MotionNotify, &event)) {
      }
      const XMotionEvent& e = event.xmotion;
      if (e.same_screen) MovedTo(e.x, e.y, e.x_root, e.y_root);
      if (!modal) FEvents.MouseMove(e.x, e.y);
      break;
    }
    case EnterNotify: {
      // Among others, the pointer coming back when a window manager's move lets it go.
      const XCrossingEvent& e = event.xcrossing;
      if (e.same_screen) MovedTo(e.x, e.y, e.x_root, e.y_root);
      break;
    }
    case LeaveNotify:
      // A grab elsewhere (a menu) takes the pointer away as much as leaving does.
      if (event.xcrossing.mode != NotifyUngrab) FEvents.MouseLeave();
      break;
    case ClientMessage: {
      const XClientMessageEvent& e = event.xclient;
      const TAtoms& atoms = FPlatform->Display().Atoms();
      if (e.message_type == atoms.WmProtocols && static_cast<Atom>(e.data.l[0]) == atoms.WmDeleteWindow &&
          !modal) {
        AskPlace();
        FEvents.CloseRequest();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace plat::x11
