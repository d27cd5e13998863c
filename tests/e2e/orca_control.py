# A small GTK 3 window with a progress bar and a button, for the Orca test: run through the same
# steps as the gauge first, it shows that the session speaks at all.
#   orca_control.py TITLE [CHANGE_AFTER_S]
# The bar, "Control load", shows 30 % and, CHANGE_AFTER_S seconds after the window is first
# active (never, without it), 41 %; "Close" ends the program.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

window = Gtk.Window(title=sys.argv[1])
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
bar = Gtk.ProgressBar()
bar.set_fraction(0.30)
bar.get_accessible().set_name("Control load")
bar.set_can_focus(True)
box.add(bar)
close = Gtk.Button(label="Close")
close.connect("clicked", lambda *_: Gtk.main_quit())
box.add(close)
window.add(box)
window.connect("destroy", Gtk.main_quit)
started = []


def on_active(*_):
    if window.is_active() and not started and len(sys.argv) > 2:
        started.append(True)
        GLib.timeout_add(int(float(sys.argv[2]) * 1000), lambda: bar.set_fraction(0.41) and False)


window.connect("notify::is-active", on_active)
window.show_all()
bar.grab_focus()
Gtk.main()
