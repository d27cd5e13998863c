#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "x11/DBusLibrary.h"
#include "x11/DBusMessage.h"
#include "x11/FdLoop.h"

namespace plat::x11 {

// One private connection to a message bus, joined to the GUI loop: libdbus's watches are
// descriptors in the loop's poll, its timeouts the loop's timers, and what arrives is
// dispatched from the loop. Nothing here waits for the bus: a send that the socket cannot take
// now is written when poll says it can, and an answer comes back through a callback.
//
// Callbacks run inside libdbus's dispatch: they may send, but must not destroy the connection
// (post that to the loop).
class TDBusConnection {
 public:
  using TReplyFn = std::function<void(DBusMessage* reply)>;
  using THandlerFn = std::function<bool(DBusMessage* message)>;

  // Opens the connection and says hello to the bus; Open() tells whether that started.
  TDBusConnection(const TDBusLibrary& dbus, IFdLoop& loop, const std::string& address);
  ~TDBusConnection();
  TDBusConnection(const TDBusConnection&) = delete;
  TDBusConnection& operator=(const TDBusConnection&) = delete;

  bool Open() const { return FConnection != nullptr; }
  const TDBusLibrary& DBus() const { return FDBus; }
  // Our name on the bus, once the bus has answered the hello; empty before.
  const std::string& UniqueName() const { return FUniqueName; }

  // Runs once the bus has named us.
  void SetOnReady(std::function<void()> fn) { FOnReady = std::move(fn); }
  // The bus went away: runs from the loop, where the owner may destroy the connection.
  void SetOnClosed(std::function<void()> fn) { FOnClosed = std::move(fn); }
  // Signals that reach us (match rules decide which).
  void SetOnSignal(std::function<void(DBusMessage*)> fn) { FOnSignal = std::move(fn); }
  // Method calls on `path` and, with `subtree`, on every path below it; the handler says
  // whether it answered.
  void Serve(const std::string& path, bool subtree, THandlerFn handler);

  // Queues a message; false when the connection cannot take it.
  bool Send(const TDBusMessage& message);
  // Sends a method call; onReply runs with the answer (an error is an answer too), or with
  // null when none came in time or the connection went first.
  void Call(const TDBusMessage& message, TReplyFn onReply, int timeoutMs);

  // A new method call, signal or answer, owned.
  TDBusMessage MethodCall(const char* destination, const char* path, const char* interface, const char* method) const;
  TDBusMessage Signal(const std::string& path, const char* interface, const char* name) const;
  TDBusMessage Return(DBusMessage* call) const;
  TDBusMessage Error(DBusMessage* call, const char* name, const char* text) const;

 private:
  struct TWatch {
    DBusWatch* Watch;
    uint32_t Id;
  };
  struct TTimeout {
    DBusTimeout* Timeout;
    uint32_t Timer;
  };
  struct TPending {
    DBusPendingCall* Call;
    TReplyFn OnReply;
  };
  struct TServed {
    TDBusConnection* Connection;
    THandlerFn Handler;
  };

  static dbus_bool_t AddWatch(DBusWatch* watch, void* data);
  static void RemoveWatch(DBusWatch* watch, void* data);
  static void ToggleWatch(DBusWatch* watch, void* data);
  static dbus_bool_t AddTimeout(DBusTimeout* timeout, void* data);
  static void RemoveTimeout(DBusTimeout* timeout, void* data);
  static void ToggleTimeout(DBusTimeout* timeout, void* data);
  static void DispatchStatus(DBusConnection* connection, DBusDispatchStatus status, void* data);
  static void PendingDone(DBusPendingCall* call, void* data);
  static DBusHandlerResult Filter(DBusConnection* connection, DBusMessage* message, void* data);
  static DBusHandlerResult Handle(DBusConnection* connection, DBusMessage* message, void* data);

  short EventsOf(DBusWatch* watch) const;
  void StartTimer(TTimeout& timeout);
  void Dispatch();
  void PostDispatch();
  void Closed();
  void Hello();
  void Detach();

  const TDBusLibrary& FDBus;
  IFdLoop& FLoop;
  DBusConnection* FConnection = nullptr;
  std::vector<TWatch> FWatches;
  std::vector<TTimeout> FTimeouts;
  std::list<TPending> FPending;
  // Stable addresses: libdbus holds a pointer to each.
  std::list<TServed> FServed;
  std::string FUniqueName;
  std::function<void()> FOnReady;
  std::function<void()> FOnClosed;
  std::function<void(DBusMessage*)> FOnSignal;
  bool FDispatchPosted = false;
  bool FClosed = false;
  // What a closure posted to the loop checks, as it may run after the connection is gone.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace plat::x11
