#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x11/Extensions.h"

namespace plat::x11 {

struct TAtoms {
  Atom WmProtocols, WmDeleteWindow, WmState, Utf8String, MotifWmHints;
  Atom NetSupported, NetWmName, NetWmIconName, NetWmIcon, NetWmPid, NetWmMoveResize;
  Atom NetWmState, NetWmStateAbove, NetWmStateModal;
  Atom NetWmWindowType, NetWmWindowTypeNormal, NetWmWindowTypeDialog;
};

// The connection to the X server with the atoms and extensions the backend uses.
class TDisplay {
 public:
  // Opens the display and sends the atoms' and extensions' questions (throws
  // std::runtime_error without a display); TakeAnswers takes the answers, meanwhile the caller
  // may make what needs no answer.
  TDisplay();
  ~TDisplay();
  // The atoms, and the extensions' versions and the monitors sent for. Before it, Atoms() and
  // Extensions() are not to be used.
  void TakeAnswers();
  TDisplay(const TDisplay&) = delete;
  TDisplay& operator=(const TDisplay&) = delete;

  ::Display* Get() const { return FDisplay; }
  int ScreenNumber() const { return FScreen; }
  ::Window Root() const { return FRoot; }
  Visual* VisualOf() const { return ::XDefaultVisual(FDisplay, FScreen); }
  int Depth() const { return ::XDefaultDepth(FDisplay, FScreen); }
  Colormap ColormapOf() const { return ::XDefaultColormap(FDisplay, FScreen); }
  const TAtoms& Atoms() const { return FAtoms; }
  bool HasShape() const { return FExtensions->HasShape(); }
  bool HasInputShape() { return FExtensions->HasInputShape(); }
  TExtensions& Extensions() { return *FExtensions; }
  // Whether the running window manager lists the atom in _NET_SUPPORTED. Asked each
  // time: a window manager may start or be replaced while we run.
  bool WmSupports(Atom atom) const;
  // Whether any window manager runs, EWMH or not: one client redirects the root's map
  // and configure requests. Asked each time, as WmSupports.
  bool WmRunning() const;
  // The same, as it was when the display opened: asked with the atoms, so no round trip of
  // its own; for what start-up decides before a window maps.
  bool WmRunningAtStart();

  // The resolution the desktop asks fonts to be drawn at (the Xft.dpi resource), 0 when unset.
  double ResourceDpi() const;

  // What to do when the connection to the server is lost (the session's X server ended, or a
  // client killed ours). It runs inside Xlib, which it must not return into: the process
  // ends after it, with the exit code it returns.
  void SetOnLost(std::function<int()> onLost) { FOnLost = std::move(onLost); }
  // The program is ending, its work done: from here on a lost connection ends the process at
  // once with this status, quietly, and calls nothing of the program's.
  void Ending(int status) { FEndStatus = status; }
  // Once lost, nothing may ask the server anything; nor once it has stopped answering, which
  // a server that is stopped or hangs does: every question would wait as long as it does.
  bool Lost() const { return FLost || FSilent; }
  // Whether the server answers within the time given: a message to one of our own windows
  // comes back, or the server is taken for silent from now on. Events meanwhile stay queued.
  bool Answers(::Window own, int timeoutMs);
  bool Silent() const { return FSilent; }

 private:
  ::Display* FDisplay = nullptr;
  int FScreen = 0;
  ::Window FRoot = 0;
  TAtoms FAtoms{};
  std::vector<unsigned> FAtomsAsked;  // the atoms' questions, until answered
  xcb_connection_t* FConnection = nullptr;  // Xlib's own, under FDisplay
  std::unique_ptr<TExtensions> FExtensions;
  std::optional<unsigned> FRootAsked;  // the root's attributes, until answered
  bool FWmAtStart = false;
  bool FLost = false;
  bool FSilent = false;
  std::optional<int> FEndStatus;
  std::function<int()> FOnLost;

  [[noreturn]] static void ConnectionLost(::Display* display, void* self);
};

// Sets a UTF-8 title as WM_NAME (for old window managers) and _NET_WM_NAME.
void SetWindowTitle(const TDisplay& display, ::Window window, const std::string& title);
// The window takes part in WM_DELETE_WINDOW: its close is asked of it, not forced. As
// XSetWMProtocols does, without the round trip that Xlib's own lookup of the atom takes once
// the atoms are not interned through Xlib.
void SetDeleteProtocol(const TDisplay& display, ::Window window);
// The source indication an EWMH request carries when an application, not a pager, sends it.
constexpr long SourceApplication = 1;
// Sends an EWMH client message about `window` to the root window.
void SendRootMessage(const TDisplay& display, ::Window window, Atom type, long l0, long l1 = 0,
                     long l2 = 0, long l3 = 0, long l4 = 0);

}  // namespace plat::x11
