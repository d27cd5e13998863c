/*
 * Runs libdbus from the GUI loop. libdbus registers descriptors and timeouts through the Add,
 * Remove and Toggle callbacks; when the loop reports one, its closure hands it back to libdbus and
 * then calls Dispatch, which drains the queued messages into PendingDone, Filter and Handle. The
 * constructor installs these callbacks and sends Hello, whose answer supplies the unique name and
 * runs FOnReady. After a loss FClosed stops new sends, while FConnection stays until Detach.
 * Closures posted to the loop hold a weak FAlive, because they may run after the destructor.
 */
#include "x11/DBusConnection.h"

#include <poll.h>

#include <algorithm>

namespace plat::x11 {

namespace {
const char* const DBusName = "org.freedesktop.DBus";
}

TDBusConnection::TDBusConnection(const TDBusLibrary& dbus, IFdLoop& loop, const std::string& address)
    : FDBus(dbus), FLoop(loop) {
  DBusError error;
  FDBus.error_init(&error);
  FConnection = FDBus.connection_open_private(address.c_str(), &error);
  FDBus.error_free(&error);
  if (!FConnection) return;
  FDBus.connection_set_exit_on_disconnect(FConnection, FALSE);
  // Installing the watch functions makes libdbus call AddWatch at once for the watches it already
  // has, so `this` is in use from here on. Each of these calls fails when memory runs out; Detach
  // then undoes what took hold and leaves Open() false.
  if (!FDBus.connection_set_watch_functions(FConnection, AddWatch, RemoveWatch, ToggleWatch, this, nullptr) ||
      !FDBus.connection_set_timeout_functions(FConnection, AddTimeout, RemoveTimeout, ToggleTimeout, this,
                                              nullptr) ||
      !FDBus.connection_add_filter(FConnection, Filter, this, nullptr)) {
    Detach();
    return;
  }
  FDBus.connection_set_dispatch_status_function(FConnection, DispatchStatus, this, nullptr);
  Hello();
}

TDBusConnection::~TDBusConnection() { Detach(); }

void TDBusConnection::Detach() {
  if (!FConnection) return;
  // A cancelled call sends no notification, so the reply callbacks still waiting are dropped
  // without being run.
  for (const TPending& pending : FPending) {
    FDBus.pending_call_cancel(pending.Call);
    FDBus.pending_call_unref(pending.Call);
  }
  FPending.clear();
  FDBus.connection_set_dispatch_status_function(FConnection, nullptr, nullptr, nullptr);
  FDBus.connection_set_watch_functions(FConnection, nullptr, nullptr, nullptr, nullptr, nullptr);
  FDBus.connection_set_timeout_functions(FConnection, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The loop's closures hold `this`, so a watch that libdbus did not take back through RemoveWatch
  // has to go now; the timers below likewise.
  for (const TWatch& watch : FWatches) FLoop.RemoveFdWatch(watch.Id);
  FWatches.clear();
  for (const TTimeout& timeout : FTimeouts)
    if (timeout.Timer) FLoop.KillTimer(timeout.Timer);
  FTimeouts.clear();
  // A private connection has to be closed by its owner before the last reference goes.
  FDBus.connection_close(FConnection);
  FDBus.connection_unref(FConnection);
  FConnection = nullptr;
}

void TDBusConnection::Hello() {
  // The bus takes no other message before Hello. A missing answer or an error counts as losing the
  // bus and goes through Closed.
  const TDBusMessage hello = MethodCall(DBusName, "/org/freedesktop/DBus", DBusName, "Hello");
  Call(
      hello,
      [this](DBusMessage* reply) {
        if (!reply || FDBus.message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
          Closed();
          return;
        }
        FUniqueName = TDBusReader(FDBus, reply).String();
        FDBus.bus_set_unique_name(FConnection, FUniqueName.c_str());
        // The answer comes from the loop, so an owner that sets its callbacks right after
        // constructing is in time.
        if (FOnReady) FOnReady();
      },
      DBUS_TIMEOUT_USE_DEFAULT);
}

void TDBusConnection::Serve(const std::string& path, bool subtree, THandlerFn handler) {
  if (!FConnection) return;
  FServed.push_back({this, std::move(handler)});
  // libdbus copies the function pointers, so the table may be local; the entry in FServed is what
  // must stay put.
  const DBusObjectPathVTable vtable{nullptr, Handle, nullptr, nullptr, nullptr, nullptr};
  DBusError error;
  FDBus.error_init(&error);
  if (subtree)
    FDBus.connection_register_fallback(FConnection, path.c_str(), &vtable, &FServed.back());
  else
    FDBus.connection_register_object_path(FConnection, path.c_str(), &vtable, &FServed.back());
  FDBus.error_free(&error);
}

bool TDBusConnection::Send(const TDBusMessage& message) {
  return FConnection && !FClosed && message && FDBus.connection_send(FConnection, message.Get(), nullptr);
}

void TDBusConnection::Call(const TDBusMessage& message, TReplyFn onReply, int timeoutMs) {
  DBusPendingCall* call = nullptr;
  // libdbus can report success and still leave `call` null when the connection is already
  // disconnected, so both are tested.
  if (FConnection && !FClosed && message &&
      FDBus.connection_send_with_reply(FConnection, message.Get(), &call, timeoutMs) && call) {
    FPending.push_back({call, std::move(onReply)});
    FDBus.pending_call_set_notify(call, PendingDone, this, nullptr);
    return;
  }
  // No answer will come; the caller hears so from the loop, as it would hear an answer.
  FLoop.Post([alive = std::weak_ptr<bool>(FAlive), onReply = std::move(onReply)] {
    if (alive.lock()) onReply(nullptr);
  });
}

void TDBusConnection::PendingDone(DBusPendingCall* call, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  auto it = std::find_if(self->FPending.begin(), self->FPending.end(),
                         [call](const TPending& pending) { return pending.Call == call; });
  if (it == self->FPending.end()) return;
  const TDBusMessage reply(self->FDBus, self->FDBus.pending_call_steal_reply(call));
  // The entry is taken apart and erased before the callback runs, because the callback may make
  // another Call and change FPending.
  const TReplyFn onReply = std::move(it->OnReply);
  self->FDBus.pending_call_unref(call);
  self->FPending.erase(it);
  onReply(reply.Get());
}

TDBusMessage TDBusConnection::MethodCall(const char* destination, const char* path, const char* interface,
                                         const char* method) const {
  return {FDBus, FDBus.message_new_method_call(destination, path, interface, method)};
}

TDBusMessage TDBusConnection::Signal(const std::string& path, const char* interface, const char* name) const {
  return {FDBus, FDBus.message_new_signal(path.c_str(), interface, name)};
}

TDBusMessage TDBusConnection::Return(DBusMessage* call) const {
  return {FDBus, FDBus.message_new_method_return(call)};
}

TDBusMessage TDBusConnection::Error(DBusMessage* call, const char* name, const char* text) const {
  return {FDBus, FDBus.message_new_error(call, name, text)};
}

short TDBusConnection::EventsOf(DBusWatch* watch) const {
  if (!FDBus.watch_get_enabled(watch)) return 0;
  const unsigned flags = FDBus.watch_get_flags(watch);
  short events = 0;
  if (flags & DBUS_WATCH_READABLE) events |= POLLIN;
  if (flags & DBUS_WATCH_WRITABLE) events |= POLLOUT;
  return events;
}

dbus_bool_t TDBusConnection::AddWatch(DBusWatch* watch, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  const uint32_t id = self->FLoop.AddFdWatch(self->FDBus.watch_get_unix_fd(watch), self->EventsOf(watch),
                                             [self, watch](short revents) {
                                               unsigned flags = 0;
                                               if (revents & POLLIN) flags |= DBUS_WATCH_READABLE;
                                               if (revents & POLLOUT) flags |= DBUS_WATCH_WRITABLE;
                                               if (revents & POLLHUP) flags |= DBUS_WATCH_HANGUP;
                                               if (revents & (POLLERR | POLLNVAL)) flags |= DBUS_WATCH_ERROR;
                                               self->FDBus.watch_handle(watch, flags);
                                               self->Dispatch();
                                             });
  // One socket may have a watch for reading and another for writing, so entries are found by watch
  // and not by descriptor.
  self->FWatches.push_back({watch, id});
  return TRUE;
}

void TDBusConnection::RemoveWatch(DBusWatch* watch, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  auto it = std::find_if(self->FWatches.begin(), self->FWatches.end(),
                         [watch](const TWatch& entry) { return entry.Watch == watch; });
  if (it == self->FWatches.end()) return;
  self->FLoop.RemoveFdWatch(it->Id);
  self->FWatches.erase(it);
}

void TDBusConnection::ToggleWatch(DBusWatch* watch, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  for (const TWatch& entry : self->FWatches)
    if (entry.Watch == watch) self->FLoop.SetFdWatchEvents(entry.Id, self->EventsOf(watch));
}

void TDBusConnection::StartTimer(TTimeout& timeout) {
  // A disabled timeout keeps Timer at 0, which the other methods read as no timer running.
  if (!FDBus.timeout_get_enabled(timeout.Timeout)) return;
  const int interval = FDBus.timeout_get_interval(timeout.Timeout);
  DBusTimeout* dbusTimeout = timeout.Timeout;
  // An interval of 0 becomes 1. The closure captures the libdbus pointer and not the `timeout`
  // reference, which goes stale when FTimeouts grows and moves its entries.
  timeout.Timer = FLoop.SetTimer(static_cast<uint32_t>(std::max(interval, 1)), [this, dbusTimeout] {
    FDBus.timeout_handle(dbusTimeout);
    Dispatch();
  });
}

dbus_bool_t TDBusConnection::AddTimeout(DBusTimeout* timeout, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  self->FTimeouts.push_back({timeout, 0});
  self->StartTimer(self->FTimeouts.back());
  return TRUE;
}

void TDBusConnection::RemoveTimeout(DBusTimeout* timeout, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  auto it = std::find_if(self->FTimeouts.begin(), self->FTimeouts.end(),
                         [timeout](const TTimeout& entry) { return entry.Timeout == timeout; });
  if (it == self->FTimeouts.end()) return;
  if (it->Timer) self->FLoop.KillTimer(it->Timer);
  self->FTimeouts.erase(it);
}

void TDBusConnection::ToggleTimeout(DBusTimeout* timeout, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  for (TTimeout& entry : self->FTimeouts)
    if (entry.Timeout == timeout) {
      if (entry.Timer) self->FLoop.KillTimer(entry.Timer);
      // StartTimer leaves the field alone for a disabled timeout, and the killed timer's id would
      // then be killed again later.
      entry.Timer = 0;
      self->StartTimer(entry);
    }
}

void TDBusConnection::DispatchStatus(DBusConnection*, DBusDispatchStatus status, void* data) {
  // Called from inside libdbus, where dispatching again is not allowed.
  if (status == DBUS_DISPATCH_DATA_REMAINS) static_cast<TDBusConnection*>(data)->PostDispatch();
}

// Several status changes before the loop gets round to it share one post. The flag is cleared
// before Dispatch, so data reported during that dispatch can post again.
void TDBusConnection::PostDispatch() {
  if (FDispatchPosted) return;
  FDispatchPosted = true;
  FLoop.Post([alive = std::weak_ptr<bool>(FAlive), this] {
    if (!alive.lock()) return;
    FDispatchPosted = false;
    Dispatch();
  });
}

void TDBusConnection::Dispatch() {
  while (FConnection && FDBus.connection_dispatch(FConnection) == DBUS_DISPATCH_DATA_REMAINS) {
  }
}

// FClosed is set at once, so Send and Call refuse from here on, while the owner is told later and
// only once, even if a failed Hello and a disconnect both lead here.
void TDBusConnection::Closed() {
  if (FClosed) return;
  FClosed = true;
  FLoop.Post([alive = std::weak_ptr<bool>(FAlive), this] {
    if (!alive.lock() || !FOnClosed) return;
    // A copy: the owner may destroy the connection, and this function with it.
    const std::function<void()> onClosed = FOnClosed;
    onClosed();
  });
}

DBusHandlerResult TDBusConnection::Filter(DBusConnection*, DBusMessage* message, void* data) {
  auto* self = static_cast<TDBusConnection*>(data);
  if (self->FDBus.message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    self->Closed();
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (self->FDBus.message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL && self->FOnSignal) self->FOnSignal(message);
  // Signals are only looked at here; leaving them and method calls unclaimed lets libdbus go on to
  // the handlers from Serve.
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

DBusHandlerResult TDBusConnection::Handle(DBusConnection*, DBusMessage* message, void* data) {
  auto* served = static_cast<TServed*>(data);
  // libdbus itself answers a method call that nobody handled with an unknown-method error, so a
  // handler should return false only if it sent no answer.
  return served->Handler(message) ? DBUS_HANDLER_RESULT_HANDLED : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

}  // namespace plat::x11
