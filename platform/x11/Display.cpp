#include "x11/Display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <xcb/xcbext.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "Scale.h"
#include "posix/Clock.h"
#include "x11/XcbConnection.h"

namespace plat::x11 {

namespace {

// Requests can fail for reasons outside our control (a window manager that just went away,
// a grab someone else holds). Xlib's default handler would end the process; report instead.
int ReportError(::Display* display, XErrorEvent* error) {
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "pulsegrid: X error: %s (request %d.%d)\n", text, error->request_code,
               error->minor_code);
  return 0;
}

// Xlib's own handler would end the process here; ConnectionLost, which runs next, decides.
int IgnoreConnectionLost(::Display*) { return 0; }

// Each atom's name and the field it goes to.
constexpr std::pair<const char*, Atom TAtoms::*> AtomNames[] = {
    {"WM_PROTOCOLS", &TAtoms::WmProtocols},
    {"WM_DELETE_WINDOW", &TAtoms::WmDeleteWindow},
    {"WM_STATE", &TAtoms::WmState},
    {"UTF8_STRING", &TAtoms::Utf8String},
    {"_MOTIF_WM_HINTS", &TAtoms::MotifWmHints},
    {"_NET_SUPPORTED", &TAtoms::NetSupported},
    {"_NET_WM_NAME", &TAtoms::NetWmName},
    {"_NET_WM_ICON_NAME", &TAtoms::NetWmIconName},
    {"_NET_WM_ICON", &TAtoms::NetWmIcon},
    {"_NET_WM_PID", &TAtoms::NetWmPid},
    {"_NET_WM_MOVERESIZE", &TAtoms::NetWmMoveResize},
    {"_NET_WM_STATE", &TAtoms::NetWmState},
    {"_NET_WM_STATE_ABOVE", &TAtoms::NetWmStateAbove},
    {"_NET_WM_STATE_MODAL", &TAtoms::NetWmStateModal},
    {"_NET_WM_WINDOW_TYPE", &TAtoms::NetWmWindowType},
    {"_NET_WM_WINDOW_TYPE_NORMAL", &TAtoms::NetWmWindowTypeNormal},
    {"_NET_WM_WINDOW_TYPE_DIALOG", &TAtoms::NetWmWindowTypeDialog},
};
// Every field has its name.
static_assert(sizeof(TAtoms) == std::size(AtomNames) * sizeof(Atom));

}  // namespace

void TDisplay::ConnectionLost(::Display*, void* data) {
  auto* self = static_cast<TDisplay*>(data);
  self->FLost = true;
  int code = 0;
  if (self->FEndStatus) {
    // The program was already ending (a session end often takes the server at the same
    // moment): its status stands, and the half-destroyed program is not called.
    code = *self->FEndStatus;
  } else {
    std::fprintf(stderr, "pulsegrid: the connection to the X display is lost\n");
    code = self->FOnLost ? self->FOnLost() : 1;
  }
  std::fflush(nullptr);
  // Not exit(): destructors and atexit handlers would run under the caller's feet, with the
  // worker threads still going.
  std::_Exit(code);
}

TDisplay::TDisplay() {
  // The keyboard extension's state machine is not needed for the few keys the gauge takes
  // (Tab, the arrows, Return, Space), which the core keyboard mapping gives as well: its two
  // round trips are not worth the start's time.
  XkbIgnoreExtension(True);
  FDisplay = XOpenDisplay(nullptr);
  if (!FDisplay) {
    // Say which one: an unset DISPLAY and a server that is not there need different remedies.
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) throw std::runtime_error("cannot open the X display: DISPLAY is not set");
    throw std::runtime_error(std::string("cannot open the X display ") + XDisplayName(name));
  }
  // A server gone in the middle of a write is a lost connection, which Xlib reports to
  // ConnectionLost; the signal would end the process first, unsaved and with no word.
  std::signal(SIGPIPE, SIG_IGN);
  XSetErrorHandler(ReportError);
  XSetIOErrorHandler(IgnoreConnectionLost);
  XSetIOErrorExitHandler(FDisplay, ConnectionLost, this);
  FScreen = DefaultScreen(FDisplay);
  FRoot = RootWindow(FDisplay, FScreen);
  // Asked now, answered with the atoms.
  xcb_connection_t* connection = XcbConnectionOf(FDisplay);
  if (!connection) {
    XCloseDisplay(FDisplay);
    throw std::runtime_error("cannot speak to the X display: its XCB connection is not to be found");
  }
  FConnection = connection;
  FExtensions = std::make_unique<TExtensions>(connection, static_cast<xcb_window_t>(FRoot));
  FRootAsked = xcb_get_window_attributes(connection, static_cast<xcb_window_t>(FRoot)).sequence;

  // Through XCB: Xlib's XInternAtoms reads its answers one system call at a time.
  FAtomsAsked.reserve(std::size(AtomNames));
  for (const auto& atom : AtomNames)
    FAtomsAsked.push_back(
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(atom.first)), atom.first).sequence);
  xcb_flush(connection);
  // While the server answers: the local time zone, which the first look at the date would
  // otherwise read from its file after the answers.
  tzset();
}

void TDisplay::TakeAnswers() {
  if (FAtomsAsked.empty()) return;
  for (size_t i = 0; i < FAtomsAsked.size(); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, {FAtomsAsked[i]}, nullptr);
    FAtoms.*AtomNames[i].second = reply ? reply->atom : None;
    std::free(reply);
  }
  FAtomsAsked.clear();
  FExtensions->AskVersions();
}

// Closing asks the server to take everything down and waits for it: a silent one would keep
// the process. What Xlib holds goes with the process.
TDisplay::~TDisplay() {
  for (unsigned sequence : FAtomsAsked) xcb_discard_reply(FConnection, sequence);
  if (FRootAsked) xcb_discard_reply(FConnection, *FRootAsked);
  FExtensions.reset();
  if (!FSilent) XCloseDisplay(FDisplay);
}

bool TDisplay::Answers(::Window own, int timeoutMs) {
  if (Lost()) return false;
  // Sent to the window's own client, as an event with no mask is: the server's answer, but
  // one that no request waits for, so that its silence can be timed.
  static constexpr long Ping = 0x70696e67;
  XEvent ping{};
  ping.xclient.type = ClientMessage;
  ping.xclient.window = own;
  ping.xclient.message_type = FAtoms.WmProtocols;
  ping.xclient.format = 32;
  ping.xclient.data.l[0] = Ping;
  XSendEvent(FDisplay, own, False, NoEventMask, &ping);
  XFlush(FDisplay);
  const auto isPing = [](::Display*, XEvent* event, XPointer window) -> Bool {
    return event->type == ClientMessage && event->xclient.window == *reinterpret_cast<const ::Window*>(window) &&
           event->xclient.data.l[0] == Ping;
  };
  const uint64_t deadline = posix::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    XEvent answer;
    if (XCheckIfEvent(FDisplay, &answer, isPing, reinterpret_cast<XPointer>(&own))) return true;
    const uint64_t now = posix::MonotonicMs();
    if (now >= deadline) break;
    pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(deadline - now)) > 0) XEventsQueued(FDisplay, QueuedAfterReading);
  }
  FSilent = true;
  return false;
}

bool TDisplay::WmSupports(Atom atom) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(FDisplay, FRoot, FAtoms.NetSupported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success)
    return false;
  bool found = false;
  if (data && type == XA_ATOM && format == 32) {
    const auto* list = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = list[i] == atom;
  }
  if (data) XFree(data);
  return found;
}

bool TDisplay::WmRunningAtStart() {
  if (FRootAsked) {
    xcb_get_window_attributes_reply_t* root =
        xcb_get_window_attributes_reply(FConnection, {*std::exchange(FRootAsked, std::nullopt)}, nullptr);
    FWmAtStart = root && (root->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
    std::free(root);
  }
  return FWmAtStart;
}

bool TDisplay::WmRunning() const {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(FDisplay, FRoot, &attributes) &&
         (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

void SetWindowTitle(const TDisplay& display, ::Window window, const std::string& title) {
  ::Display* dpy = display.Get();
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  const int length = static_cast<int>(title.size());
  // ASCII is already a valid STRING; only other text needs Xlib's locale conversion, whose
  // first use loads the locale database and costs more than the rest of start-up.
  if (std::all_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    XChangeProperty(dpy, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
    XChangeProperty(dpy, window, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
  } else {
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &property) >= Success) {
      XSetWMName(dpy, window, &property);
      XSetWMIconName(dpy, window, &property);
      XFree(property.value);
    }
  }
  const TAtoms& atoms = display.Atoms();
  XChangeProperty(dpy, window, atoms.NetWmName, atoms.Utf8String, 8, PropModeReplace, bytes, length);
  XChangeProperty(dpy, window, atoms.NetWmIconName, atoms.Utf8String, 8, PropModeReplace, bytes, length);
}

void SetDeleteProtocol(const TDisplay& display, ::Window window) {
  const long protocols[] = {static_cast<long>(display.Atoms().WmDeleteWindow)};
  XChangeProperty(display.Get(), window, display.Atoms().WmProtocols, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(protocols), 1);
}

void SendRootMessage(const TDisplay& display, ::Window window, Atom type, long l0, long l1, long l2,
                     long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display.Get(), display.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

double TDisplay::ResourceDpi() const {
  // The desktop's settings live in the root window's RESOURCE_MANAGER, as xrdb leaves them.
  const char* resources = XResourceManagerString(FDisplay);
  if (!resources) return 0;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return 0;
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    dpi = ParseDpi(value.addr);
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace plat::x11
