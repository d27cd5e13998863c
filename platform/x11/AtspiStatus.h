#pragma once

#include <memory>
#include <string>

#include "Platform.h"
#include "x11/AtspiBridge.h"
#include "x11/Display.h"
#include "x11/Loop.h"
#include "x11/SessionBus.h"

namespace plat::x11 {

// Whether a signal on the session bus is the status's change told by the owner of
// org.a11y.Bus (its unique name, `busOwner`): anyone else on the bus can send a signal too.
bool IsStatusChange(const TWireMessage& message, const std::string& busOwner);

// Follows whether the desktop wants assistive technology (org.a11y.Status on the session
// bus, IsEnabled or ScreenReaderEnabled) and keeps the gauge on the accessibility bus only
// while it does. libdbus is loaded only then. A bus that is missing, refuses or goes away
// leaves the gauge as it is without one, and nobody is told.
class TAtspiStatus {
 public:
  TAtspiStatus(TLoop& loop, TDisplay& display, const std::string& sessionAddress, const std::string& runtimeDir);
  TAtspiStatus(const TAtspiStatus&) = delete;
  TAtspiStatus& operator=(const TAtspiStatus&) = delete;

  void SetWindow(IAtspiWindow* window, IAccessibleSource* source);
  void SetMenu(IAtspiMenu* menu);
  void Changed(int id, TAccessibleChange change) {
    if (FBridge) FBridge->Changed(id, change);
  }
  void HandKey(const TAtspiKey& key, std::function<void(bool consumed)> done) {
    if (FBridge)
      FBridge->HandKey(key, std::move(done));
    else
      done(false);
  }

 private:
  void Watch();
  void AskStatus();
  void ReadStatus(TWireReader& in, bool changedOnly);
  void Signal(const TWireMessage& message);
  void Follow();
  void FindBus();
  void Connect(const std::string& address);

  TLoop& FLoop;
  TDisplay& FDisplay;
  std::unique_ptr<TSessionBus> FSession;
  std::unique_ptr<TAtspiBridge> FBridge;
  IAtspiWindow* FWindow = nullptr;
  IAccessibleSource* FSource = nullptr;
  IAtspiMenu* FMenu = nullptr;
  // Who owns org.a11y.Bus now: only its word on the status counts.
  std::string FBusOwner;
  bool FIsEnabled = false;
  bool FScreenReaderEnabled = false;
  // Counts the times the bus was wanted: an address that comes back for an older wish is
  // not used.
  unsigned FWish = 0;
  bool FFinding = false;
};

}  // namespace plat::x11
