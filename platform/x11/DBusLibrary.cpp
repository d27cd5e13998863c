/*
 * Fills the function table, looking up each listed name in libdbus.
 */
#include "x11/DBusLibrary.h"

namespace plat::x11 {

TDBusLibrary::TDBusLibrary() {
#define PG_DBUS_RESOLVE(name) FLibrary.Resolve("dbus_" #name, name);
  PG_DBUS_FUNCTIONS(PG_DBUS_RESOLVE)
#undef PG_DBUS_RESOLVE
}

}  // namespace plat::x11
