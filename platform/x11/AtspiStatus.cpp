/*
 * Decides from the desktop's accessibility status whether the program should be on the
 * accessibility bus, and owns the bridge while it should. When the session bus is ready, Watch
 * subscribes to changes and asks for the current state. Replies and signals update two flags, and
 * Follow then drops the bridge or has FindBus look for an address to connect to. The window and
 * menu are remembered here, so that a bridge made later receives them too.
 */
#include "x11/AtspiStatus.h"

#include <X11/Xatom.h>

#include <cstdlib>

namespace plat::x11 {

namespace {

constexpr const char* BusName = "org.a11y.Bus";
constexpr const char* BusPath = "/org/a11y/bus";
constexpr const char* StatusInterface = "org.a11y.Status";
using atspi::Properties;

// An address that another client can write (the root window's property) or that comes from
// the session bus may only name a local socket: libdbus would run the program that a
// "unixexec:" or "autolaunch:" address names.
bool LocalAddress(const std::string& address) {
  // A semicolon separates alternatives in a D-Bus address, so the prefix alone would speak only
  // for the first one. "unixexec:" already fails at its fifth character, and an empty address
  // fails as well.
  return address.compare(0, 5, "unix:") == 0 && address.find(';') == std::string::npos;
}

std::string RootProperty(TDisplay& display, const char* name) {
  ::Display* dpy = display.Get();
  // True asks only for an atom that already exists. If there is none, no window can have the
  // property.
  const Atom atom = XInternAtom(dpy, name, True);
  if (atom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  // The length counts 32-bit units, so 1024 asks for at most 4096 bytes. The call also succeeds
  // when the property is absent or has another type, hence the separate tests.
  if (XGetWindowProperty(dpy, display.Root(), atom, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_STRING && format == 8 && data)
    value.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return value;
}

}  // namespace

// A signal carries its sender's unique name, not org.a11y.Bus, so it is compared with the owner
// learned earlier. While no owner is known, no signal counts.
bool IsStatusChange(const TWireMessage& message, const std::string& busOwner) {
  return message.Type == wtSignal && message.Member == "PropertiesChanged" && message.Interface == Properties &&
         message.Path == BusPath && !busOwner.empty() && message.Sender == busOwner;
}

TAtspiStatus::TAtspiStatus(TLoop& loop, TDisplay& display, const std::string& sessionAddress,
                           const std::string& runtimeDir)
    : FLoop(loop), FDisplay(display), FSession(std::make_unique<TSessionBus>(loop, sessionAddress, runtimeDir)) {
  if (!FSession->Open()) return;
  FSession->SetOnSignal([this](const TWireMessage& message) { Signal(message); });
  FSession->SetOnReady([this] { Watch(); });
  // Without the session bus the status can no longer be followed, so it counts as off and Follow
  // drops the bridge.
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
                           "member='NameOwnerChanged',arg0='org.a11y.Bus'"})
    FSession->Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch", {rule}, 0,
                   nullptr);
  // Asked after the match rules are requested, so that an owner who changes in the meantime is
  // reported by a signal.
  FSession->Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner", {BusName}, 0,
                 [this](const TWireMessage* reply) {
                   if (!reply || reply->Type != wtMethodReturn) return;
                   TWireReader in(*reply);
                   if (const std::string owner = in.String(); in.Ok()) FBusOwner = owner;
                 });
  AskStatus();
}

void TAtspiStatus::AskStatus() {
  // Not started for us: a desktop that runs assistive technology runs the launcher, and when
  // it starts later, its arrival on the bus brings us back here.
  FSession->Call(BusName, BusPath, Properties, "GetAll", {StatusInterface}, WireNoAutoStart,
                 [this](const TWireMessage* reply) {
                   if (!reply || reply->Type != wtMethodReturn) return;
                   TWireReader in(*reply);
                   ReadStatus(in, false);
                 });
}

// The status's properties as a dictionary: all of them from GetAll, the changed ones from
// PropertiesChanged.
void TAtspiStatus::ReadStatus(TWireReader& in, bool changedOnly) {
  // A full answer starts from false, so a missing property counts as off. A change starts from the
  // present flags: with IsEnabled on, a change that names only ScreenReaderEnabled leaves
  // IsEnabled on.
  bool isEnabled = changedOnly && FIsEnabled, screenReader = changedOnly && FScreenReaderEnabled;
  in.Dictionary([&](const std::string& name, TWireReader& value) {
    if (value.Next() != 'b') return;
    if (name == "IsEnabled") isEnabled = value.Boolean();
    if (name == "ScreenReaderEnabled") screenReader = value.Boolean();
  });
  // The flags are replaced only after the whole dictionary was read, so a malformed message
  // changes nothing.
  if (!in.Ok()) return;
  FIsEnabled = isEnabled;
  FScreenReaderEnabled = screenReader;
  Follow();
}

void TAtspiStatus::Signal(const TWireMessage& message) {
  TWireReader in(message);
  if (IsStatusChange(message, FBusOwner)) {
    // The first argument names the interface whose properties changed; reading it leaves the
    // reader at the dictionary that ReadStatus expects.
    if (in.String() == StatusInterface) ReadStatus(in, true);
  } else if (message.Member == "NameOwnerChanged" && message.Interface == "org.freedesktop.DBus" &&
             message.Sender == "org.freedesktop.DBus") {
    if (in.String() != BusName) return;
    // The arguments are the name, the old owner and the new owner. The old one is read only to get
    // past it.
    in.String();
    const std::string owner = in.String();
    if (!in.Ok()) return;
    FBusOwner = owner;
    if (!owner.empty()) {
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
    // Makes a GetAddress reply still on its way out of date. That reply then returns before it
    // clears FFinding, so the flag is cleared here.
    ++FWish;
    FFinding = false;
    FBridge.reset();
    return;
  }
  // With a bridge in place or a question out there is nothing to start, so Follow may be called
  // after every status message.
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
  FFinding = true;
  FSession->Call(BusName, BusPath, BusName, "GetAddress", {}, WireNoAutoStart,
                 [this, wish](const TWireMessage* reply) {
                   // If question 3 is out when the status goes off and on again, the count becomes
                   // 4 and then 5. The reply to 3 is ignored and only the one to 5 may connect.
                   if (wish != FWish) return;
                   FFinding = false;
                   if (!reply || reply->Type != wtMethodReturn) return;
                   TWireReader in(*reply);
                   if (const std::string address = in.String(); in.Ok() && LocalAddress(address)) Connect(address);
                 });
}

void TAtspiStatus::Connect(const std::string& address) {
  const TDBusLibrary* dbus = TDBusLibrary::Get();
  if (!dbus) return;
  auto bridge = std::make_unique<TAtspiBridge>(*dbus, FLoop, address);
  if (!bridge->Open()) return;
  // The window and menu are handed over before the loop runs again, so the tree is filled when the
  // first call is served.
  bridge->SetWindow(FWindow, FSource);
  bridge->SetMenu(FMenu);
  // Stays away until the desktop says again that it wants us.
  bridge->SetOnClosed([this] { FBridge.reset(); });
  FBridge = std::move(bridge);
}

}  // namespace plat::x11
