// The one interface between the program and everything outside the process.
// The toolkit calls only this; each backend (headless, x11, win32) implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Half-open: Right and Bottom are one past the last pixel.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};

TRect UnionRect(const TRect& a, const TRect& b);
TRect IntersectRect(const TRect& a, const TRect& b);

// A monitor's area, in the coordinates of the window's place.
struct TMonitor {
  TRect Bounds;
  bool Primary = false;
  bool operator==(const TMonitor&) const = default;
};

// The monitors as a program may rely on them: empty areas dropped and exactly one marked
// primary (when the system marks none, the one at the origin, else the first).
std::vector<TMonitor> WithOnePrimary(std::vector<TMonitor> monitors);
// The primary one of such a list (an empty area when there is none).
TMonitor PrimaryMonitorOf(const std::vector<TMonitor>& monitors);
// The area of the monitor a point is on; off every monitor, the primary one's.
TRect MonitorAreaAt(const std::vector<TMonitor>& monitors, int x, int y);
// Where a popup of this size opens at a point so that it lies on `area`: right of and below
// the point where it fits, else left of or above it, and never past the area's left or top.
TPoint PopupPlace(const TRect& area, int x, int y, int width, int height);

// 32-bit pixels, 0x00RRGGBB, rows top to bottom.
struct TPixelBuffer {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  void Resize(int w, int h, uint32_t fill = 0);
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  uint32_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
  const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
  uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TMsgIcon { miError, miWarning, miInformation };

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A total of 0 is no reading: the system could not say.
struct TMemoryStatus {
  uint64_t TotalPhys = 0;
  uint64_t AvailPhys = 0;
};

// No machine's physical address space reaches past 4 PiB (52 bits): a larger total is a damaged
// figure, not memory.
inline constexpr uint64_t MaxPhysicalMemory = uint64_t{1} << 52;
inline bool IsMemoryReading(const TMemoryStatus& status) {
  return status.TotalPhys > 0 && status.TotalPhys <= MaxPhysicalMemory;
}

// Cumulative processor time, in any unit, since an arbitrary origin.
struct TProcessorTimes {
  uint64_t Busy = 0;
  uint64_t Total = 0;
};

struct TLocalDateTime {
  int Year = 1;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// The user's regional short-date settings.
struct TDateSettings {
  char DateSeparator = '/';
  std::string ShortDateFormat = "yyyy/MM/dd";
};

// What a screen reader hears of a window. The toolkit describes it once; each backend
// translates it for its system's assistive technology (AT-SPI2 on X11, MSAA on Windows).
enum TAccessibleRole : uint8_t { arProgressBar, arText, arPicture, arButton };

struct TAccessibleItem {
  TAccessibleRole Role = arText;
  std::string Name;
  // A progress bar's level, 0 .. 100, and how a reader says it; -1 where the item has none.
  int Value = -1;
  std::string ValueText;
  // In window coordinates, in the window's own (unscaled) pixels.
  TRect Bounds;
  // A hidden item is left out of the tree until it shows again.
  bool Showing = true;
  // Pressing it does what a click does (buttons).
  bool HasAction = false;
  // In the keyboard's focus order, and the one with the focus now (only while the window is
  // active).
  bool Focusable = false;
  bool Focused = false;
};

// The tree a window gives: its title and a fixed list of items, each known by its index (its
// id) for the window's whole life, of which the showing ones are the window's children. The
// focus, the hit test and what may be pressed are decided here, once, for every backend.
class IAccessibleSource {
 public:
  virtual ~IAccessibleSource() = default;
  virtual std::string AccessibleTitle() const = 0;
  virtual int AccessibleCount() const = 0;
  virtual TAccessibleItem AccessibleItem(int id) const = 0;
  // Whether the action would run now: a showing item with one, and no modal box, menu or
  // close under way (a click would not reach the window either).
  virtual bool AccessibleCanAct(int id) const = 0;
  // Does the item's action as a click does; false when it cannot (AccessibleCanAct). Called
  // from the loop, never from inside a call that must answer first (the backend answers,
  // then acts).
  virtual bool AccessibleAction(int id) = 0;
  // The window is the active one (it has the keyboard).
  virtual bool AccessibleActive() const = 0;
  // The item with the keyboard focus, or AccessibleWindow while the window is not active.
  virtual int AccessibleFocus() const = 0;
  // The showing item at a point in window coordinates (the uppermost, the last in the list,
  // where two overlap), or AccessibleWindow for none.
  virtual int AccessibleAt(int x, int y) const = 0;
};

// What changed of an item, or of the window itself (id AccessibleWindow): acFocus names the
// item that now has the focus, acActive and acShowing the window's own state.
enum TAccessibleChange : uint8_t { acValue, acName, acShowing, acBounds, acFocus, acActive };
inline constexpr int AccessibleWindow = -1;

// The ids of the items that show now, in order: the window's children.
std::vector<int> ShownAccessibles(const IAccessibleSource& source);
// An item's place among the window's children, from 0; -1 when it does not show.
int AccessibleIndex(const IAccessibleSource& source, int id);
// The showing item `step` places after (or, negative, before) `id` among the children;
// AccessibleWindow past either end.
int AccessibleSibling(const IAccessibleSource& source, int id, int step);
// Children counted as MSAA counts them: the window itself 0, its showing items 1 .. n in order.
// A hidden item, and a number past the last, name nothing (AccessibleNothing).
inline constexpr int AccessibleNothing = -2;
int AccessibleChildNumber(const IAccessibleSource& source, int id);
int AccessibleOfChildNumber(const IAccessibleSource& source, int number);

// The keys the window hands the toolkit: those that move the focus and press.
enum TKey : uint8_t { vkTab, vkLeft, vkUp, vkRight, vkDown, vkReturn, vkSpace };

// What a window tells the toolkit. Coordinates are window (client) coordinates.
class IWindowEvents {
 public:
  virtual ~IWindowEvents() = default;
  virtual void MouseDown(TMouseButton button, int x, int y) = 0;
  virtual void MouseUp(TMouseButton button, int x, int y) = 0;
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseLeave() = 0;
  // The system moved the window (a drag, the window manager).
  virtual void Moved(int left, int top) = 0;
  // The user or the system asks the window to close.
  virtual void CloseRequest() = 0;
  // The program has to end now: the session ends, the process was told to stop, or the window
  // is gone. The close path runs once, and the program ends whatever happens in it.
  virtual void EndRequest() = 0;
  // The window became the active one, or stopped being it.
  virtual void ActiveChanged(bool active) { (void)active; }
  // A key pressed while the window is active (and no reader took it).
  virtual void KeyDown(TKey key, bool shift) {
    (void)key;
    (void)shift;
  }
  // Draw the given rectangle now and present it (an expose, or after Invalidate).
  virtual void Paint(const TRect& rect) = 0;
  // The window went to a monitor of another resolution: it is drawn at this whole scale from
  // now on, with its top-left corner where the system suggests. Only the scaling layer
  // (TScaledWindow) acts on it; the toolkit works in one scale and never sees it.
  virtual void ScaleChanged(int scale, int left, int top) {
    (void)scale;
    (void)left;
    (void)top;
  }
};

class IWindow {
 public:
  virtual ~IWindow() = default;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual void SetVisible(bool visible) = 0;
  // Ask for a Paint of this rectangle when the loop is next idle.
  virtual void Invalidate(const TRect& rect) = 0;
  // Copy this part of the buffer to the screen.
  virtual void Present(const TPixelBuffer& buffer, const TRect& rect) = 0;
  // This part was just presented: an Invalidate still pending for it needs no Paint.
  virtual void Validate(const TRect& rect) = 0;
  // The window's visible and clickable shape: a polygon, filled by the winding rule.
  virtual void SetOutline(const std::vector<TPoint>& polygon) = 0;
  // Hand the window to the system's move: it follows the pointer until the button is released.
  virtual void BeginMoveDrag() = 0;
  // Keep above ordinary windows. The window stays the same, outline included.
  virtual void SetStayOnTop(bool onTop) = 0;
  // The window's and the taskbar's icon; here the top byte of each pixel is its alpha.
  virtual void SetIcon(const TPixelBuffer& icon) = 0;
  // Tooltip at screen coordinates; an empty text hides it.
  virtual void ShowHint(const std::string& text, int screenX, int screenY) = 0;
  // How many screen pixels across (and down) each of the window's own pixels takes: the
  // display's whole scale for a native window, the chosen one for the scaling layer.
  virtual int Scale() const { return 1; }
  // The accessible tree the window gives from now on (null: none). The source outlives the
  // window or is taken back first.
  virtual void SetAccessible(IAccessibleSource* source) { (void)source; }
  // Something a listener hears has changed: sent only on a real change, never per tick.
  virtual void AccessibleChanged(int id, TAccessibleChange change) {
    (void)id;
    (void)change;
  }
};

struct TMenuEntry {
  std::string Caption;
  // Told to readers only: the menu draws no check mark.
  bool Checked = false;
};

// One key of the registry store, open with full access.
class IRegistryKey {
 public:
  virtual ~IRegistryKey() = default;
  // As RegQueryValueEx: false when missing or when the data is longer than `size`.
  // On success `type` and `size` are set and the data copied.
  virtual bool QueryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size) = 0;
  // Where SetValue only records the value (a store that writes a whole file), it is written
  // here.
  virtual bool SetValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) = 0;
  // The key's use ends: false when a value set on it could not be written after all.
  virtual bool Close() { return true; }
};

class IRegistryStore {
 public:
  virtual ~IRegistryStore() = default;
  // Path under HKEY_CURRENT_USER without a leading backslash. Null when it cannot be opened
  // (or created, with create) with full access.
  virtual std::unique_ptr<IRegistryKey> OpenKey(const std::string& path, bool create) = 0;
};

class IThread {
 public:
  virtual ~IThread() = default;  // joins
  virtual void SetPriority(TThreadPriority priority) = 0;
  virtual void Join() = 0;
};

// An auto- or manual-reset event. Every wait of a worker goes through one, so that the
// headless platform can run workers on its virtual clock.
class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual void Set() = 0;
  virtual void Reset() = 0;
  // True when signalled, false when the timeout (ms) ran out.
  virtual bool Wait(uint32_t timeoutMs) = 0;
  static constexpr uint32_t Infinite = 0xFFFFFFFFu;
};

// A call handed to the GUI thread by an object that keeps it from one hand-over to the next, so
// that posting allocates nothing. The queue runs it once, or discards it if the queue goes first.
class IPostedCall {
 public:
  virtual void Run() = 0;
  virtual void Discard() noexcept = 0;

 protected:
  ~IPostedCall() = default;
};

class TPlatform {
 public:
  virtual ~TPlatform() = default;

  // Application
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // The main window: the system's own behind the scaling layer (TScaledWindow), at the chosen
  // scale or else the window's own.
  std::unique_ptr<IWindow> CreateMainWindow(IWindowEvents& events);
  virtual void MinimiseApplication() = 0;
  // Process events until Quit. Returns at once if Quit was already called.
  virtual void RunLoop() = 0;
  virtual void Quit() = 0;
  // Thread-safe: run fn on the GUI thread soon, waking the loop.
  virtual void PostToGui(std::function<void()> fn) = 0;
  // The same for a call the caller keeps; it must stay until it has run or been discarded.
  virtual void PostToGui(IPostedCall& call) = 0;

  // Modal standard message box with one OK button, owned by the application.
  virtual void ShowMessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) = 0;
  // Popup menu at screen coordinates; onChoose gets the chosen index, or is not called.
  virtual void ShowPopupMenu(const std::vector<TMenuEntry>& items, int screenX, int screenY,
                         std::function<void(int)> onChoose) = 0;

  // Timers: periodic, on the GUI thread. Periods are already clamped by the toolkit; each
  // backend applies its system's granularity (see TTimer). SetTimer returns 0 when the system
  // refuses a timer.
  virtual uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick) = 0;
  virtual void KillTimer(uint32_t id) = 0;

  // Threads
  virtual std::unique_ptr<IThread> StartThread(std::function<void()> body) = 0;
  virtual std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState) = 0;

  // Machine
  // Never empty; exactly one is primary.
  virtual std::vector<TMonitor> Monitors() = 0;
  virtual TMemoryStatus MemoryStatus() = 0;
  virtual TProcessorTimes ProcessorTimes() = 0;
  // Milliseconds, wrapping at 2^32.
  virtual uint32_t TickCount() = 0;
  // How far past its time a worker's timed wait may end on an idle machine, in microseconds:
  // one system clock tick where waits end on that tick, 0 where they end on time.
  virtual uint32_t WaitGrainUs() { return 0; }
  virtual TLocalDateTime Now() = 0;
  virtual TDateSettings DateSettings() = 0;
  virtual IRegistryStore& Registry() = 0;

  // The scale the user chose for the window (1 .. MaxScale), or 0 for the display's own.
  void SetChosenScale(int scale) { FChosenScale = scale; }
  int ChosenScale() const { return FChosenScale; }

 protected:
  // The system's window, in its own pixels; only the scaling layer talks to it.
  virtual std::unique_ptr<IWindow> CreateNativeWindow(IWindowEvents& events) = 0;

 private:
  int FChosenScale = 0;
};

namespace detail {
extern TPlatform* GPlatform;
}

// The platform this process runs on; set once at start by the entry point or a test. Inline:
// every tick asks for it.
inline TPlatform& Platform() { return *detail::GPlatform; }
void SetPlatform(TPlatform* platform);

// The pixels a polygon covers under the winding rule, right and bottom edges left out
// (as a polygon region does), as rectangles: one per run of equal spans on consecutive rows.
std::vector<TRect> RasterisePolygon(const std::vector<TPoint>& polygon);

}  // namespace plat
