#include "x11/AtspiStatus.h"

#include <X11/Xatom.h>

#include <cstdlib>

namespace plat::x11 {

namespace {

constexpr const char* BusName = "org.a11y.Bus";
constexpr const char* BusPath = "/org/a11y/bus";
constexpr const char* StatusInterface = "org.a11y.Status";
using atspi::Properties;
constexpr int AskTimeoutMs = 5000;

// An address that another client can write (the root window's property) or that comes from
// the session bus may only name a local socket: libdbus would run the program that a
// "unixexec:" or "autolaunch:" address names.
bool LocalAddress(const std::string& address) {
  return address.compare(0, 5, "unix:") == 0 && address.find(';') == std::string::npos;
}

std::string RootProperty(TDisplay& display, const char* name) {
  ::Display* dpy = display.Get();
  const Atom atom = XInternAtom(dpy, name, True);
  if (atom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(dpy, display.Root(), atom, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_STRING && format == 8 && data)
    value.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return value;
}

}  // namespace

TAtspiStatus::TAtspiStatus(const TDBusLibrary& dbus, TLoop& loop, TDisplay& display,
                           const std::string& sessionAddress)
    : FDBus(dbus), FLoop(loop), FDisplay(display),
      FSession(std::make_unique<TDBusConnection>(dbus, loop, sessionAddress)) {
  if (!FSession->Open()) return;
  FSession->SetOnSignal([this](DBusMessage* message) { Signal(message); });
  FSession->SetOnReady([this] { Watch(); });
  FSession->SetOnClosed([this] {
    FIsEnabled = FScreenReaderEnabled = false;
    Follow();
  });
}

void TAtspiStatus::SetWindow(IAtspiWindow* window, IAccessibleSource* source) {
  FWindow = window;
  FSource = source;
  if (FBridge) FBridge->SetWindow(window, source);
}

void TAtspiStatus::SetMenu(IAtspiMenu* menu) {
  FMenu = menu;
  if (FBridge) FBridge->SetMenu(menu);
}

void TAtspiStatus::Watch() {
  // Only the two signals that matter reach us: the status changing, and the bus's launcher
  // coming or going.
  for (const char* rule : {"type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                           "path='/org/a11y/bus',arg0='org.a11y.Status'",
                           "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                           "member='NameOwnerChanged',arg0='org.a11y.Bus'"}) {
    const TDBusMessage add =
        FSession->MethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch");
    if (!add) return;
    TDBusWriter(FDBus, add.Get()).String(rule);
    FDBus.message_set_no_reply(add.Get(), TRUE);
    FSession->Send(add);
  }
  AskStatus();
}

void TAtspiStatus::AskStatus() {
  const TDBusMessage ask = FSession->MethodCall(BusName, BusPath, Properties, "GetAll");
  if (!ask) return;
  TDBusWriter(FDBus, ask.Get()).String(StatusInterface);
  // Not started for us: a desktop that runs assistive technology runs the launcher, and when
  // it starts later, its arrival on the bus brings us back here.
  FDBus.message_set_auto_start(ask.Get(), FALSE);
  FSession->Call(
      ask,
      [this](DBusMessage* reply) {
        if (reply && FDBus.message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN) ReadStatus(reply, false);
      },
      AskTimeoutMs);
}

// A dictionary of the status's properties, from GetAll or as the first argument after the
// interface's name in PropertiesChanged.
void TAtspiStatus::ReadStatus(DBusMessage* message, bool changedOnly) {
  TDBusReader in(FDBus, message);
  if (changedOnly) in.Next();
  if (!changedOnly) FIsEnabled = FScreenReaderEnabled = false;
  for (TDBusReader entries = in.Recurse(); entries.Type() == DBUS_TYPE_DICT_ENTRY; entries.Next()) {
    TDBusReader entry = entries.Recurse();
    const std::string name = entry.String();
    entry.Next();
    const bool value = entry.Recurse().Boolean();
    if (name == "IsEnabled") FIsEnabled = value;
    if (name == "ScreenReaderEnabled") FScreenReaderEnabled = value;
  }
  Follow();
}

void TAtspiStatus::Signal(DBusMessage* message) {
  if (FDBus.message_is_signal(message, Properties, "PropertiesChanged")) {
    if (TDBusReader(FDBus, message).String() == StatusInterface) ReadStatus(message, true);
  } else if (FDBus.message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
    TDBusReader in(FDBus, message);
    if (in.String() != BusName) return;
    in.Next();
    in.Next();
    if (!in.String().empty()) {
      AskStatus();
    } else {
      FIsEnabled = FScreenReaderEnabled = false;
      Follow();
    }
  }
}

void TAtspiStatus::Follow() {
  const bool wanted = FIsEnabled || FScreenReaderEnabled;
  if (!wanted) {
    ++FWish;
    FFinding = false;
    FBridge.reset();
    return;
  }
  if (!FBridge && !FFinding) FindBus();
}

void TAtspiStatus::FindBus() {
  const unsigned wish = ++FWish;
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) {
    Connect(address);
    return;
  }
  if (const std::string address = RootProperty(FDisplay, "AT_SPI_BUS"); LocalAddress(address)) {
    Connect(address);
    return;
  }
  const TDBusMessage ask = FSession->MethodCall(BusName, BusPath, BusName, "GetAddress");
  if (!ask) return;
  FFinding = true;
  FSession->Call(
      ask,
      [this, wish](DBusMessage* reply) {
        if (wish != FWish) return;
        FFinding = false;
        if (!reply || FDBus.message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) return;
        if (const std::string address = TDBusReader(FDBus, reply).String(); LocalAddress(address)) Connect(address);
      },
      AskTimeoutMs);
}

void TAtspiStatus::Connect(const std::string& address) {
  auto bridge = std::make_unique<TAtspiBridge>(FDBus, FLoop, address);
  if (!bridge->Open()) return;
  bridge->SetWindow(FWindow, FSource);
  bridge->SetMenu(FMenu);
  // Stays away until the desktop says again that it wants us.
  bridge->SetOnClosed([this] { FBridge.reset(); });
  FBridge = std::move(bridge);
}

}  // namespace plat::x11
