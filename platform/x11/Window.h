#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

#include "Platform.h"
#include "x11/AtspiTree.h"
#include "x11/Loop.h"
#include "x11/Text.h"
#include "x11/WindowHandle.h"

namespace plat::x11 {

class THintWindow;
class TKeepAbove;
class TX11Platform;

// The application's main window: undecorated, placed where asked, shaped by its outline.
class TX11Window : public IWindow, public IEventSink, private IAtspiWindow {
 public:
  TX11Window(TX11Platform& platform, IWindowEvents& events);
  ~TX11Window() override;

  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void Invalidate(const TRect& rect) override;
  void Present(const TPixelBuffer& buffer, const TRect& rect) override;
  void Validate(const TRect& rect) override;
  void SetOutline(const std::vector<TPoint>& polygon) override;
  void BeginMoveDrag() override;
  void SetStayOnTop(bool onTop) override;
  void SetIcon(const TPixelBuffer& icon) override;
  void ShowHint(const std::string& text, int screenX, int screenY) override;
  int Scale() const override;
  void SetAccessible(IAccessibleSource* source) override;
  void AccessibleChanged(int id, TAccessibleChange change) override;

  void HandleEvent(XEvent& event) override;
  void Idle() override;

  ::Window Handle() const { return FHandle.Get(); }
  // Where the window is against the form's place, which the toolkit reckons screen points
  // from: not nothing only while a window manager keeps the window at a place of its own.
  TPoint PlaceShift() const {
    return FHeldPlace ? TPoint{FHeldPlace->X - FLeft, FHeldPlace->Y - FTop} : TPoint{0, 0};
  }
  void SetTitle(const std::string& title);
  void Minimise();
  // The platform is going away before the window: free the X resources now.
  void Detach();
  // The program has to end: the place is taken from the server while it can still be asked,
  // then the close path runs.
  void EndRequest();

 private:
  void SetSizeHints();
  void ApplyOutline();
  void WriteStateProperty();
  void WriteWmState(long state);
  void Mapped();
  // From the map until the window manager has placed the window: where it puts the window
  // elsewhere than asked, the window asks once more; that placement is never the form's.
  void Placed(int left, int top);
  void EndPlacing();
  // Asks for the map (and the place) again until the window is mapped.
  void RetryMap();
  void UpdatePosition(const XConfigureEvent& event);
  void MovedTo(int left, int top);
  // From an event that carries both our and the root's coordinates of one point.
  void MovedTo(int x, int y, int xRoot, int yRoot) { MovedTo(xRoot - x, yRoot - y); }
  void AskPlace();
  // Where the window is on the screen, asked of the server; nothing while it is not viewable.
  std::optional<TPoint> RealPlace();
  void Destroyed();
  // Whether a window manager manages the window; a rule of its own may leave it alone.
  bool Managed();
  bool HandleDragEvent(XEvent& event);
  void EndDrag();
  void PresentTo(Drawable target, const TPixelBuffer& buffer, const TRect& area);
  void PresentConverted(Drawable target, const TPixelBuffer& buffer, const TRect& area);
  void ShowFirstPicture();
  void DrawHeldPicture();
  void DropFirstPicture();
  // IAtspiWindow
  TRect AccessibleScreenBounds() const override {
    const TPoint at = FHeldPlace.value_or(TPoint{FLeft, FTop});
    return {at.X, at.Y, at.X + FWidth, at.Y + FHeight};
  }
  bool AccessibleShowing() const override { return FVisible && FViewable; }
  void SetViewable(bool viewable);
  // Every key goes to the readers first; what they leave is the toolkit's.
  void HandleKey(XKeyEvent& event);
  void KeyToToolkit(KeySym sym, bool shift);

  TX11Platform* FPlatform;
  ::Display* FDisplay;
  IWindowEvents& FEvents;
  // The window's own colormap, for a visual other than the screen's; outlives the window.
  TColormapHandle FColormap;
  TWindowHandle FHandle;
  Visual* FVisual = nullptr;
  int FDepth = 0;
  // With an alpha channel: colours are put without touching it, and it is set opaque
  // separately, so that the cut-away left unpainted stays transparent.
  bool FHasAlpha = false;
  std::unique_ptr<TGc> FGc;
  std::unique_ptr<TGc> FAlphaGc;
  std::unique_ptr<THintWindow> FHint;
  // Stay-on-top with no window manager to keep it.
  std::unique_ptr<TKeepAbove> FKeepAbove;
  int FLeft = 0, FTop = 0, FWidth = 1, FHeight = 1;
  // The place the program last asked for; FLeft and FTop follow wherever the window goes.
  int FAskedLeft = 0, FAskedTop = 0;
  // While placing: the window manager's placement is being watched and corrected once.
  bool FPlacing = false;
  bool FPlaceAsked = false;
  uint32_t FPlaceTimer = 0;
  // Where the window manager put the window on its own, against the place asked: not a move
  // of the user's, so the form keeps the place asked until the window goes somewhere else.
  std::optional<TPoint> FHeldPlace;
  ::Window FParent = 0;  // the root, or a window manager's frame
  bool FVisible = false;
  bool FMapped = false;
  // Mapped and not since unmapped (minimised, withdrawn): what a reader hears as showing.
  bool FViewable = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  // A window manager that is just starting may drop the requests it redirects: they are
  // sent again a few times until the window is mapped.
  uint32_t FMapRetry = 0;
  int FMapTries = 0;
  bool FStayOnTop = false;
  TRect FDirty;
  // The outline as the shape's rectangles, for setting it again.
  std::vector<xcb_rectangle_t> FOutline;
  // Until the first Expose nothing drawn on the window shows. The first picture goes up before
  // the map instead, into a pixmap the window takes as its background: the server shows it
  // the moment the window maps, with no wait for the Expose and its answer.
  bool FExposed = false;
  TPixmapHandle FFirstPicture;
  TRect FFirstPictureArea;  // what of the pixmap is painted
  bool FFirstPictureShown = false;
  // Something was presented after the map was asked for: the background may not have it.
  bool FPresentedSinceMap = false;
  // Without a window manager the first picture is drawn on the window right after the map
  // request instead, from the form's buffer, held till then.
  const TPixelBuffer* FHeldPicture = nullptr;
  // The exposures that show the first picture already: those the server reports as made before
  // this request (the picture's first when drawn after the map; all, as the background; none).
  unsigned long FFirstPictureAfter = 0;
  // The Exposes of the first map, which show the first picture already.
  bool FFirstExposes = false;
  // Describes the caller's pixel buffer in place when the visual matches it.
  XImage FImage{};
  bool FDirectImage = false;
  // Where the last press was, on the screen: a move starts from there, wherever the
  // pointer went before we got to the press.
  int FPressX = 0, FPressY = 0;
  // Our own move, without a window manager: pointer offset within the window.
  bool FDragging = false;
  int FDragX = 0, FDragY = 0;
};

}  // namespace plat::x11
