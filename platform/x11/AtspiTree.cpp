/*
 * Answers what AT-SPI2 asks about a node (path, role, name, states, interfaces, rectangle),
 * reading the window, source and menu pointers afresh at each call. Nothing is cached, so a node
 * that existed in one call may be gone in the next. IsItem and IsMenuItem sort the number and also
 * prove the pointer that is then dereferenced. NodeOf turns an incoming path into a node that
 * exists now, while Path only formats a number and does not look whether it exists.
 */
#include "x11/AtspiTree.h"

#include <charconv>

namespace plat::x11 {

namespace {

// Role and state numbers as at-spi2-core's atspi-constants.h gives them.
enum : uint32_t {
  RoleFrame = 23,
  RoleImage = 27,
  RoleLabel = 29,
  RolePopupMenu = 41,
  RoleCheckMenuItem = 8,
  RoleProgressBar = 42,
  RolePushButton = 43,
  RoleApplication = 75,
};
enum : uint32_t {
  StateActive = 1,
  StateChecked = 4,
  StateEnabled = 8,
  StateFocusable = 11,
  StateFocused = 12,
  StateHorizontal = 14,
  StateSelectable = 22,
  StateSensitive = 24,
  StateShowing = 25,
  StateVisible = 30,
  StateCheckable = 41,
};

TRect Offset(const TRect& rect, int dx, int dy) {
  return {rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
}

}  // namespace

bool TAtspiTree::Exists(int node) const {
  if (node == NodeApp) return true;
  if (node == NodeFrame) return FSource != nullptr;
  if (node == NodeMenu) return FMenu != nullptr;
  return IsItem(node) || IsMenuItem(node);
}

// The tests run from special to general: 1000 and up are also >= 0, so the menu and its items must
// be taken before the plain item case. Node 1003 gives "menuitem2", node 7 gives "7", and NodeNone
// falls through to the null path.
std::string TAtspiTree::Path(int node) {
  if (node == NodeApp) return RootPath;
  const std::string prefix = std::string(PathPrefix) + "/";
  if (node == NodeFrame) return prefix + "window";
  if (node == NodeMenu) return prefix + "menu";
  if (node >= NodeMenuItem) return prefix + "menuitem" + std::to_string(node - NodeMenuItem);
  if (node >= 0) return prefix + std::to_string(node);
  return NullPath;
}

int TAtspiTree::NodeOf(const std::string& path) const {
  const std::string prefix = std::string(PathPrefix) + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return NodeNone;
  const std::string_view rest = std::string_view(path).substr(prefix.size());
  int node = NodeNone;
  if (rest == "root") {
    node = NodeApp;
  } else if (rest == "window") {
    node = NodeFrame;
  } else if (rest == "menu") {
    node = NodeMenu;
  } else {
    const std::string_view digits = rest.substr(0, 8) == "menuitem" ? rest.substr(8) : rest;
    int index = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars takes a minus sign, so "-2" has to be refused here or it would come out as
    // NodeApp; an empty number and trailing characters fail the first two tests. The upper bound
    // keeps "1000" from naming the menu by number and NodeMenuItem + index from overflowing.
    if (error != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= NodeMenu) return NodeNone;
    // Equal sizes mean that no "menuitem" was cut off. "menuitem2" leaves one digit of nine
    // characters, so it becomes 1001 + 2 = 1003.
    node = digits.size() == rest.size() ? index : NodeMenuItem + index;
  }
  return Exists(node) ? node : NodeNone;
}

uint32_t TAtspiTree::Role(int node) const {
  if (node == NodeApp) return RoleApplication;
  if (node == NodeFrame) return RoleFrame;
  if (node == NodeMenu) return RolePopupMenu;
  if (IsMenuItem(node)) return RoleCheckMenuItem;
  // Zero stands for a node that is not there; RoleName turns it into "invalid".
  if (!IsItem(node)) return 0;
  switch (FSource->AccessibleItem(node).Role) {
    case arProgressBar: return RoleProgressBar;
    case arPicture: return RoleImage;
    case arButton: return RolePushButton;
    case arText: return RoleLabel;
  }
  return RoleLabel;
}

const char* TAtspiTree::RoleName(int node) const {
  switch (Role(node)) {
    case RoleApplication: return "application";
    case RoleFrame: return "frame";
    case RolePopupMenu: return "popup menu";
    case RoleCheckMenuItem: return "check menu item";
    case RoleProgressBar: return "progress bar";
    case RoleImage: return "image";
    case RolePushButton: return "push button";
    case RoleLabel: return "label";
    default: return "invalid";
  }
}

std::string TAtspiTree::Name(int node) const {
  if (node == NodeApp) return "pulsegrid";
  if (node == NodeFrame) return FSource ? FSource->AccessibleTitle() : std::string();
  if (node == NodeMenu) return {};
  if (IsMenuItem(node)) return FMenu->AccessibleItemName(node - NodeMenuItem);
  return IsItem(node) ? FSource->AccessibleItem(node).Name : std::string();
}

int TAtspiTree::Parent(int node) const {
  if (node == NodeFrame || node == NodeMenu) return NodeApp;
  if (IsItem(node)) return NodeFrame;
  if (IsMenuItem(node)) return NodeMenu;
  return NodeNone;
}

std::vector<int> TAtspiTree::Children(int node) const {
  std::vector<int> children;
  if (node == NodeApp) {
    if (FSource) children.push_back(NodeFrame);
    if (FMenu) children.push_back(NodeMenu);
  } else if (node == NodeFrame && FSource) {
    children = ShownAccessibles(*FSource);
  } else if (node == NodeMenu && FMenu) {
    for (int i = 0; i < FMenu->AccessibleItemCount(); ++i) children.push_back(NodeMenuItem + i);
  }
  return children;
}

int TAtspiTree::IndexInParent(int node) const {
  if (IsItem(node)) return AccessibleIndex(*FSource, node);
  // The application has no parent, so its sibling list is empty and the answer is -1. With both a
  // source and a menu the frame is 0 and the menu 1; without a source the menu is 0.
  const std::vector<int> siblings = Children(Parent(node));
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == node) return static_cast<int>(i);
  return -1;
}

std::pair<uint32_t, uint32_t> TAtspiTree::States(int node) const {
  uint32_t low = 0, high = 0;
  // States 0 to 31 go into the low word and the rest into the high one, at their number modulo 32:
  // StateVisible (30) is bit 30 of low, StateCheckable (41) is bit 9 of high.
  const auto add = [&low, &high](uint32_t state) { (state < 32 ? low : high) |= 1U << (state % 32); };
  bool showing = false;
  if (node == NodeFrame)
    showing = FWindow && FWindow->AccessibleShowing();
  else if (IsItem(node))
    showing = FWindow && FWindow->AccessibleShowing() && FSource->AccessibleItem(node).Showing;
  else if (node == NodeMenu || IsMenuItem(node))
    showing = true;
  // Past this point a frame has its source and a menu item its menu, which the dereferences below
  // rely on.
  if (node == NodeApp || !Exists(node)) return {0, 0};
  add(StateEnabled);
  add(StateSensitive);
  if (showing) {
    add(StateVisible);
    add(StateShowing);
  }
  // Active only while it is: a reader that starts later looks for the active window.
  if (node == NodeFrame && showing && FSource->AccessibleActive()) add(StateActive);
  if (IsItem(node)) {
    const TAccessibleItem item = FSource->AccessibleItem(node);
    if (item.Focusable) add(StateFocusable);
    if (item.Focused && showing) add(StateFocused);
    if (item.Role == arProgressBar) add(StateHorizontal);
  }
  if (IsMenuItem(node)) {
    add(StateSelectable);
    add(StateCheckable);
    if (FMenu->AccessibleItemChecked(node - NodeMenuItem)) add(StateChecked);
  }
  return {low, high};
}

std::vector<const char*> TAtspiTree::Interfaces(int node) const {
  using namespace atspi;
  if (node == NodeApp) return {Accessible, Application};
  // An item with a value offers Value and not Action, even if it has an action too. The name is
  // qualified because a plain Value means the member function here.
  if (Value(node) >= 0) return {Accessible, Component, atspi::Value};
  if (HasAction(node)) return {Accessible, Component, Action};
  return {Accessible, Component};
}

int TAtspiTree::Value(int node) const { return IsItem(node) ? FSource->AccessibleItem(node).Value : -1; }

std::string TAtspiTree::ValueText(int node) const {
  return IsItem(node) ? FSource->AccessibleItem(node).ValueText : std::string();
}

bool TAtspiTree::HasAction(int node) const {
  return IsMenuItem(node) || (IsItem(node) && FSource->AccessibleItem(node).HasAction);
}

TRect TAtspiTree::ScreenExtents(int node) const {
  const TRect window = FWindow ? FWindow->AccessibleScreenBounds() : TRect{};
  if (node == NodeFrame) return window;
  if (IsItem(node)) return Offset(FSource->AccessibleItem(node).Bounds, window.Left, window.Top);
  if (node == NodeMenu) return FMenu->AccessibleScreenBounds();
  if (IsMenuItem(node)) {
    const TRect menu = FMenu->AccessibleScreenBounds();
    return Offset(FMenu->AccessibleItemBounds(node - NodeMenuItem), menu.Left, menu.Top);
  }
  return {};
}

TRect TAtspiTree::Extents(int node, uint32_t coords) const {
  const TRect screen = ScreenExtents(node);
  if (coords == ctScreen || node == NodeApp) return screen;
  // Window coordinates are the top-level window's (the frame's, or the menu's), and for
  // everything below the top level that is its parent too.
  const int top = node == NodeFrame || IsItem(node) ? NodeFrame : NodeMenu;
  // The parent of both top-level windows is the application, which has no origin of its own, so
  // the screen's coordinates serve.
  if (coords == ctParent && (node == NodeFrame || node == NodeMenu)) return screen;
  const TRect origin = ScreenExtents(top);
  // With the window at (200, 100), an item at (210, 120) on the screen comes out at (10, 20), and
  // the frame itself at (0, 0).
  return Offset(screen, -origin.Left, -origin.Top);
}

int TAtspiTree::ChildAt(int node, int x, int y, uint32_t coords) const {
  if (node == NodeFrame && FSource) {
    // The frame's own origin in the given coordinates turns the point into window pixels.
    const TRect frame = Extents(NodeFrame, coords);
    // For a frame at (200, 100) the screen point (215, 130) becomes (15, 30); in window
    // coordinates the frame's origin is (0, 0) and the point goes through as it is.
    const int at = FSource->AccessibleAt(x - frame.Left, y - frame.Top);
    return at == AccessibleWindow ? NodeNone : at;
  }
  for (int child : Children(node))
    if (Extents(child, coords).Contains(x, y)) return child;
  return NodeNone;
}

}  // namespace plat::x11
