#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform.h"

namespace plat::x11 {

// The D-Bus interfaces the gauge's objects offer.
namespace atspi {
inline constexpr const char* Accessible = "org.a11y.atspi.Accessible";
inline constexpr const char* Application = "org.a11y.atspi.Application";
inline constexpr const char* Component = "org.a11y.atspi.Component";
inline constexpr const char* Value = "org.a11y.atspi.Value";
inline constexpr const char* Action = "org.a11y.atspi.Action";
inline constexpr const char* Properties = "org.freedesktop.DBus.Properties";
}  // namespace atspi

// A key event as the registry takes it.
struct TAtspiKey {
  bool Pressed = true;
  int32_t KeySym = 0;
  int16_t KeyCode = 0;
  int16_t Modifiers = 0;
  int32_t Time = 0;
  std::string Text;
  bool IsText = false;
};

// The main window as the bridge needs it.
class IAtspiWindow {
 public:
  virtual ~IAtspiWindow() = default;
  // Where the window is on the screen, in its own pixels.
  virtual TRect AccessibleScreenBounds() const = 0;
  // Mapped and not minimised.
  virtual bool AccessibleShowing() const = 0;
};

// The popup menu, while it is open.
class IAtspiMenu {
 public:
  virtual ~IAtspiMenu() = default;
  virtual int AccessibleItemCount() const = 0;
  virtual std::string AccessibleItemName(int index) const = 0;
  // Every item is a check item; this one is on.
  virtual bool AccessibleItemChecked(int index) const = 0;
  virtual TRect AccessibleScreenBounds() const = 0;
  // In the menu's own coordinates.
  virtual TRect AccessibleItemBounds(int index) const = 0;
  // Chooses the item as a click does; from the loop, like any click.
  virtual void AccessibleChoose(int index) = 0;
};

// The AT-SPI2 view of the application: the application object, its window (a frame whose
// children are the toolkit's showing items) and, while it is open, the popup menu. A node is
// one int: the toolkit's item ids as they are, and constants for the rest.
class TAtspiTree {
 public:
  static constexpr int NodeNone = -3;
  static constexpr int NodeApp = -2;
  static constexpr int NodeFrame = AccessibleWindow;
  static constexpr int NodeMenu = 1000;
  static constexpr int NodeMenuItem = 1001;
  // Where the application's objects live; the rest are below it.
  static constexpr const char* RootPath = "/org/a11y/atspi/accessible/root";
  static constexpr const char* PathPrefix = "/org/a11y/atspi/accessible";
  static constexpr const char* NullPath = "/org/a11y/atspi/null";
  // at-spi2-core's coordinate types.
  enum TCoords : uint32_t { ctScreen = 0, ctWindow = 1, ctParent = 2 };

  void SetWindow(IAtspiWindow* window, IAccessibleSource* source) {
    FWindow = window;
    FSource = source;
  }
  void SetMenu(IAtspiMenu* menu) { FMenu = menu; }
  IAccessibleSource* Source() const { return FSource; }
  IAtspiMenu* Menu() const { return FMenu; }

  bool Exists(int node) const;
  static std::string Path(int node);
  // NodeNone for a path that names nothing we have.
  int NodeOf(const std::string& path) const;

  uint32_t Role(int node) const;
  const char* RoleName(int node) const;
  std::string Name(int node) const;
  int Parent(int node) const;
  std::vector<int> Children(int node) const;
  int IndexInParent(int node) const;
  // The state set as AT-SPI2 sends it: bits 0..31, then 32..63.
  std::pair<uint32_t, uint32_t> States(int node) const;
  std::vector<const char*> Interfaces(int node) const;
  TRect Extents(int node, uint32_t coords) const;
  // The progress bar's value, and how it is said; -1 where the node has none.
  int Value(int node) const;
  std::string ValueText(int node) const;
  bool HasAction(int node) const;
  // The child of `node` under a point given in `coords`, or NodeNone.
  int ChildAt(int node, int x, int y, uint32_t coords) const;

 private:
  bool IsItem(int node) const { return FSource && node >= 0 && node < FSource->AccessibleCount(); }
  bool IsMenuItem(int node) const {
    return FMenu && node >= NodeMenuItem && node < NodeMenuItem + FMenu->AccessibleItemCount();
  }
  TRect ScreenExtents(int node) const;

  IAtspiWindow* FWindow = nullptr;
  IAccessibleSource* FSource = nullptr;
  IAtspiMenu* FMenu = nullptr;
};

}  // namespace plat::x11
