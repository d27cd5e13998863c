#include "x11/DBusLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace plat::x11 {

namespace {

std::optional<TDBusLibrary> Load() {
  // Stays loaded until the process ends: libdbus keeps global state of its own.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  TDBusLibrary dbus{};
  bool complete = true;
#define PG_DBUS_RESOLVE(name)                                                                  \
  dbus.name = reinterpret_cast<decltype(dbus.name)>(dlsym(library, "dbus_" #name)); \
  complete = complete && dbus.name != nullptr;
  PG_DBUS_FUNCTIONS(PG_DBUS_RESOLVE)
#undef PG_DBUS_RESOLVE
  if (!complete) return std::nullopt;
  return dbus;
}

}  // namespace

const TDBusLibrary* TDBusLibrary::Get() {
  static const std::optional<TDBusLibrary> dbus = Load();
  return dbus ? &*dbus : nullptr;
}

}  // namespace plat::x11
