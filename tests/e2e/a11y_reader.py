#!/usr/bin/python3
"""Reads the gauge through the accessibility bus as a screen reader does (pyatspi).

  a11y_reader.py tree X Y W H OUT [REF]
                                    the tree: names, roles, values, extents at the window's place;
                                    the children's window extents go to OUT, and with REF (an OUT
                                    of the window at another size) they are its extents scaled
  a11y_reader.py values COMMAND...  hears the memory bar's value go up and down while COMMAND runs
  a11y_reader.py press NAME         presses the button NAME through its action
  a11y_reader.py menu NAME X Y      chooses NAME in the popup menu open at X, Y; sees it close

Exit 0 when what it checks holds, 1 (with the reason) when not; `values` passes on COMMAND's 77.
"""
import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DEADLINE_S = 60


def fail(why):
    print("a11y_reader: " + why, file=sys.stderr)
    sys.exit(1)


def pump():
    """Lets libatspi take in what arrived (the registry's news of applications, events)."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def find_gauge():
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        pump()
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "pulsegrid":
                for child in app:
                    if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                        return app, child
        time.sleep(0.05)
    fail("no application named pulsegrid with a frame on the accessibility bus")


def extents(obj, coords=pyatspi.DESKTOP_COORDS):
    box = obj.queryComponent().getExtents(coords)
    return (box.x, box.y, box.width, box.height)


def tree(x, y, w, h, out, reference):
    app, frame = find_gauge()
    if app.getRole() != pyatspi.ROLE_APPLICATION:
        fail("the application's role is %s" % app.getRoleName())
    if frame.name != "PULSEGRID":
        fail("the frame is named %r" % frame.name)
    if extents(frame) != (x, y, w, h):
        fail("the frame's extents are %r, the window is at %r" % (extents(frame), (x, y, w, h)))
    if extents(frame, pyatspi.WINDOW_COORDS) != (0, 0, w, h):
        fail("the frame's window extents are %r" % (extents(frame, pyatspi.WINDOW_COORDS),))
    states = frame.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        fail("the frame is not showing")
    children = {}
    for child in frame:
        children[child.name] = child
        ex, ey, ew, eh = extents(child)
        wx, wy, _, _ = extents(child, pyatspi.WINDOW_COORDS)
        if not (x <= ex and ex + ew <= x + w and y <= ey and ey + eh <= y + h) or ew <= 0 or eh <= 0:
            fail("%r lies at %r, outside the window %r" % (child.name, (ex, ey, ew, eh), (x, y, w, h)))
        if (ex - wx, ey - wy) != (x, y):
            fail("%r: screen and window extents disagree: %r, %r" % (child.name, (ex, ey), (wx, wy)))
    for name in ("CPU load", "Memory in use"):
        bar = children.get(name)
        if bar is None or bar.getRole() != pyatspi.ROLE_PROGRESS_BAR:
            fail("no progress bar %r among %r" % (name, sorted(children)))
        value = bar.queryValue()
        level = value.currentValue
        if value.minimumValue != 0 or value.maximumValue != 100 or not 0 <= level <= 100 or level % 5:
            fail("%r: value %r in %r..%r" % (name, level, value.minimumValue, value.maximumValue))
        if not bar.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("%r is not focusable" % name)
    for name in ("Close", "Minimise"):
        button = children.get(name)
        if button is None or button.getRole() != pyatspi.ROLE_PUSH_BUTTON:
            fail("no push button %r among %r" % (name, sorted(children)))
        if button.queryAction().nActions != 1:
            fail("%r has no action" % name)
    labels = [c for c in children.values() if c.getRole() == pyatspi.ROLE_LABEL]
    if len(labels) != 1 or not labels[0].name.startswith("Total memory ") or "Bytes" not in labels[0].name:
        fail("the memory text is not one label: %r" % [c.name for c in labels])
    # The hit test names the child under each child's centre.
    component = frame.queryComponent()
    for name, child in children.items():
        ex, ey, ew, eh = extents(child)
        at = component.getAccessibleAtPoint(ex + ew // 2, ey + eh // 2, pyatspi.DESKTOP_COORDS)
        if at is None or at.name != name:
            fail("at the centre of %r the frame finds %r" % (name, at and at.name))
    inside = {name: list(extents(child, pyatspi.WINDOW_COORDS)) for name, child in children.items()}
    inside["window"] = [w, h]
    with open(out, "w") as f:
        json.dump(inside, f)
    if reference:
        with open(reference) as f:
            before = json.load(f)
        scale = w // before["window"][0]
        for name, box in before.items():
            if name != "window" and inside.get(name) != [v * scale for v in box]:
                fail("%r: at %dx its extents are %r, at 1x %r" % (name, scale, inside.get(name), box))
    print("tree: %d children: %s" % (len(children), ", ".join(sorted(children))))


def values(command):
    _, frame = find_gauge()
    heard = []

    def on_value(event):
        if event.source is not None and event.source.name == "Memory in use":
            heard.append(event.source.queryValue().currentValue)

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
    process = subprocess.Popen(command)
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end and (process.poll() is None or not heard):
        pump()
        time.sleep(0.01)
    code = process.wait()
    if code == 77:
        sys.exit(77)
    # Whether the bar kept pace with the figures is the memory test's business (other work on
    # the machine can move them too); here it is what a listener hears of the bar.
    if not heard:
        fail("no value event from the memory bar while the memory in use changed")
    if any(value % 5 or not 0 <= value <= 100 for value in heard) or len(set(heard)) < 2:
        fail("the memory bar's events told of %r, not of its level going up and down" % heard)
    print("values: heard %r" % heard)


def press(name):
    _, frame = find_gauge()
    for child in frame:
        if child.name == name:
            if not child.queryAction().doAction(0):
                fail("%r refused its action" % name)
            return
    fail("no %r to press" % name)


def minimise(restore):
    """Presses Minimise: the frame stops showing, and says so; restore maps it again."""
    _, frame = find_gauge()
    heard = []

    def on_showing(event):
        if event.source is not None and event.source.getRole() == pyatspi.ROLE_FRAME:
            heard.append(event.detail1)

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    press("Minimise")
    for showing, step in ((0, None), (1, restore)):
        if step:
            subprocess.run(step, shell=True, check=True)
        end = time.monotonic() + DEADLINE_S
        while frame.getState().contains(pyatspi.STATE_SHOWING) != bool(showing) or showing not in heard:
            if time.monotonic() > end:
                fail("the frame's showing state is %r, it told of %r, after %s" %
                     (frame.getState().contains(pyatspi.STATE_SHOWING), heard, step or "Minimise"))
            pump()
            time.sleep(0.05)
        if frame.getState().contains(pyatspi.STATE_VISIBLE) != bool(showing):
            fail("showing %r but visible %r" % (showing, frame.getState().contains(pyatspi.STATE_VISIBLE)))
    print("minimise: heard showing %r" % heard)


def popup_menu(app):
    for child in app:
        if child is not None and child.getRole() == pyatspi.ROLE_POPUP_MENU:
            return child
    return None


def menu(name, x, y):
    app, _ = find_gauge()
    end = time.monotonic() + DEADLINE_S
    while popup_menu(app) is None:
        if time.monotonic() > end:
            fail("no popup menu under the application")
        pump()
        time.sleep(0.05)
    opened = popup_menu(app)
    mx, my, mw, mh = extents(opened)
    if (mx, my) != (x, y) or mw <= 0 or mh <= 0:
        fail("the popup menu lies at %r, it opened at %r" % ((mx, my, mw, mh), (x, y)))
    items = [c for c in opened if c.getRole() == pyatspi.ROLE_CHECK_MENU_ITEM]
    item = next((c for c in items if c.name == name), None)
    if item is None:
        fail("no menu item %r among %r" % (name, [c.name for c in items]))
    ix, iy, iw, ih = extents(item)
    if not (mx <= ix and ix + iw <= mx + mw and my <= iy and iy + ih <= my + mh):
        fail("%r lies at %r, outside its menu %r" % (name, (ix, iy, iw, ih), (mx, my, mw, mh)))
    if item.getState().contains(pyatspi.STATE_CHECKED):
        fail("%r is checked before it was chosen" % name)
    if not item.queryAction().doAction(0):
        fail("%r refused its action" % name)
    while popup_menu(app) is not None:
        if time.monotonic() > end:
            fail("the popup menu stays under the application after %r was chosen" % name)
        pump()
        time.sleep(0.05)


def main():
    if len(sys.argv) in (7, 8) and sys.argv[1] == "tree":
        tree(*(int(a) for a in sys.argv[2:6]), sys.argv[6], sys.argv[7] if len(sys.argv) == 8 else None)
    elif len(sys.argv) > 2 and sys.argv[1] == "values":
        values(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "press":
        press(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "minimise":
        minimise(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "menu":
        menu(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        fail("usage: see the top of this file")


main()
