# Hands the accessibility registry a Shift release, as a focused application hands it a key
# event. Orca acts on SIGTERM only once an accessibility event reaches it; this is a harmless
# one. Prints whether a listener took it.
from gi.repository import Gio, GLib

session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)
# Released, Shift_L, its usual key code, no modifiers, no time, its name, not text.
event = GLib.Variant("((uinnisb))", ((1, 0xFFE1, 50, 0, 0, "Shift_L", False),))
reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry/deviceeventcontroller",
                      "org.a11y.atspi.DeviceEventController", "NotifyListenersSync", event,
                      GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)
print(reply.unpack()[0])
