#pragma once

#include <dbus/dbus.h>

#include "SharedLibrary.h"

namespace plat::x11 {

// The libdbus-1 functions the accessibility bridge uses, with their own names.
#define PG_DBUS_FUNCTIONS(X)                                                                          \
  X(bus_set_unique_name) X(connection_add_filter) X(connection_close) X(connection_dispatch)           \
  X(connection_open_private) X(connection_register_fallback) X(connection_register_object_path)      \
  X(connection_send) X(connection_send_with_reply) X(connection_set_dispatch_status_function)          \
  X(connection_set_exit_on_disconnect) X(connection_set_timeout_functions)                           \
  X(connection_set_watch_functions) X(connection_unref) X(error_free) X(error_init)                   \
  X(message_get_sender) X(message_get_signature) X(message_get_type) X(message_is_method_call)       \
  X(message_is_signal) X(message_get_member) X(message_get_interface) X(message_get_path)            \
  X(message_iter_append_basic) X(message_iter_close_container) X(message_iter_get_arg_type)           \
  X(message_iter_get_basic) X(message_iter_init) X(message_iter_init_append) X(message_iter_next)    \
  X(message_iter_open_container) X(message_iter_recurse) X(message_new_error)                         \
  X(message_new_method_call) X(message_new_method_return) X(message_new_signal)                     \
  X(message_set_auto_start) X(message_set_no_reply) X(message_unref) X(pending_call_cancel)          \
  X(pending_call_set_notify) X(pending_call_steal_reply) X(pending_call_unref) X(timeout_get_enabled) \
  X(timeout_get_interval) X(timeout_handle) X(watch_get_enabled) X(watch_get_flags)                  \
  X(watch_get_unix_fd) X(watch_handle)

// libdbus-1 is opened the first time there is a session bus to ask whether assistive
// technology is on: linked in, it would map libsystemd and its compression and crypto
// libraries into every gauge, which most desktops never need.
struct TDBusLibrary {
  TDBusLibrary();

  bool Loaded() const { return FLibrary.Loaded(); }

  // The library, or null where it cannot be opened or lacks a function: the gauge then runs
  // without a bridge, as it would on a desktop without one. Once loaded it stays until the
  // process ends: libdbus keeps global state of its own.
  static const TDBusLibrary* Get() { return KeepLibrary<TDBusLibrary>(); }

 private:
  TSharedLibrary FLibrary{"libdbus-1.so.3"};

 public:
// A member's name cannot be parenthesised.
#define PG_DBUS_MEMBER(name) decltype(&::dbus_##name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  PG_DBUS_FUNCTIONS(PG_DBUS_MEMBER)
#undef PG_DBUS_MEMBER
};

}  // namespace plat::x11
