#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"
#include "x11/AtspiTree.h"
#include "x11/DBusConnection.h"

namespace plat::x11 {

// Makes the gauge an AT-SPI2 application on the accessibility bus: it serves the tree's
// objects (Accessible, Application, Component, Value, Action), registers with the desktop's
// registry, and tells listeners what changes, only when it changes.
class TAtspiBridge {
 public:
  TAtspiBridge(const TDBusLibrary& dbus, IFdLoop& loop, const std::string& address);
  ~TAtspiBridge();
  TAtspiBridge(const TAtspiBridge&) = delete;
  TAtspiBridge& operator=(const TAtspiBridge&) = delete;

  bool Open() const { return FConnection->Open(); }
  // The bus went away or refused us; runs from the loop.
  void SetOnClosed(std::function<void()> fn) { FConnection->SetOnClosed(std::move(fn)); }

  void SetWindow(IAtspiWindow* window, IAccessibleSource* source);
  void Changed(int id, TAccessibleChange change);
  // The popup menu opened (or, with null, closed).
  void SetMenu(IAtspiMenu* menu);
  // Hands a key event to the registry, which gives it to the readers listening for keys;
  // done(true) when one of them took it. Keys go one at a time, in order; a registry that
  // does not answer in KeyTimeoutMs lets the key through.
  void HandKey(const TAtspiKey& key, std::function<void(bool consumed)> done);
  static constexpr int KeyTimeoutMs = 100;

 private:
  bool Ready() const { return !FConnection->UniqueName().empty(); }
  void Embed();
  bool HandleAccessible(DBusMessage* call);
  bool HandleCache(DBusMessage* call);
  TDBusMessage Answer(int node, DBusMessage* call);
  TDBusMessage AnswerProperties(int node, DBusMessage* call, const std::string& member);
  bool HasInterface(int node, const std::string& interface) const;
  // Writes one property as a variant; false (and nothing written) when there is none such.
  bool WriteProperty(TDBusWriter& out, int node, const std::string& interface, const std::string& name) const;
  // An object's reference: our bus name and its path.
  void WriteRef(TDBusWriter& out, int node) const;
  void Emit(int node, const char* signal, const char* detail, int detail1, const char* dataSignature,
            const std::function<void(TDBusWriter&)>& data, const char* interface = EventObjectInterface);
  static constexpr const char* EventObjectInterface = "org.a11y.atspi.Event.Object";
  void ChildrenChanged(int parent, int child, int index, bool added);
  void PostAction(std::function<void()> action);
  void StateChanged(int node, const char* state, bool on);
  void SendNextKey();

  std::unique_ptr<TDBusConnection> FConnection;
  IFdLoop& FLoop;
  TAtspiTree FTree;
  // What the registry gave as our root's parent (the desktop).
  std::string FParentName;
  std::string FParentPath = TAtspiTree::NullPath;
  // Set by the registry.
  int32_t FAppId = 0;
  // The frame's children as listeners last heard them.
  std::vector<int> FShown;
  // The item listeners last heard have the focus.
  int FFocusHeard = AccessibleWindow;
  struct TPendingKey {
    TAtspiKey Key;
    std::function<void(bool)> Done;
  };
  std::deque<TPendingKey> FKeys;
  bool FKeySent = false;
  // Tells a posted action that the menu it was meant for is still the one open.
  unsigned FMenuGeneration = 0;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace plat::x11
