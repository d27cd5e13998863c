// A platform that runs the program deterministically: virtual time, a virtual screen and
// machine, an in-memory registry, and records of everything the program shows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform.h"
#include "PostQueue.h"
#include "RegText.h"

namespace plat::headless {

struct TMessageBoxRecord {
  std::string Caption;
  std::string Text;
  plat::TMsgIcon Icon = plat::miError;
};

struct TMenuRecord {
  std::vector<std::string> Items;
  int ScreenX = 0;
  int ScreenY = 0;
  // The items a reader hears checked.
  std::vector<bool> Checked;
};

class THeadlessWindow;

class THeadlessRegistry : public plat::IRegistryStore {
 public:
  std::unique_ptr<plat::IRegistryKey> OpenKey(const std::string& path, bool create) override;

  // key path -> value name -> value, names compared as the system does, without case
  plat::TRegKeys Keys;
  // Faults to inject.
  bool FailOpen = false;            // no key can be opened or created
  bool FailCreate = false;          // a missing key cannot be created
  std::optional<std::string> FailWriteOf;  // writing this value name fails

  void SetDword(const std::string& key, const std::string& name, int32_t value);
  std::optional<int32_t> Dword(const std::string& key, const std::string& name) const;
};

class THeadlessPlatform : public plat::TPlatform {
 public:
  THeadlessPlatform();
  ~THeadlessPlatform() override;

  // ---- set-up and driving (GUI thread)
  // One monitor of this size at the origin.
  void SetScreenSize(int width, int height) { FMonitors = {{{0, 0, width, height}, true}}; }
  void SetMonitors(std::vector<plat::TMonitor> monitors) { FMonitors = std::move(monitors); }
  // The display's whole scale, as the window reads it when it is made (the user's choice,
  // ChosenScale, overrides it). ChangeScale is the window taken to a monitor of another scale,
  // with the system's suggested place.
  void SetDisplayScale(int scale) { FDisplayScale = scale; }
  void ChangeScale(int scale, int left, int top);
  void SetMemory(uint64_t total, uint64_t avail) { FMemory = {total, avail}; }
  // The share of processor time spent busy from now on, in percent; times accrue with the clock.
  void SetProcessorBusy(uint32_t percent);
  // The local date and time at the current virtual instant; it runs on with virtual time.
  void SetNow(const plat::TLocalDateTime& now);
  void SetDateSettings(const plat::TDateSettings& settings) { FDateSettings = settings; }
  // How late a worker gets the processor after a timed wait: a busy machine.
  void SetWorkerLatency(uint32_t ms) {
    std::lock_guard lock(FSched);
    FWorkerLatency = ms;
  }
  // A system whose timed waits end on the next tick of a clock of this period (microseconds),
  // as where no high-resolution timer exists; 0 (the default) ends them on time.
  void SetTimerGranularity(uint32_t us) {
    std::lock_guard lock(FSched);
    FGrainUs = us;
  }
  void SetTickBase(uint32_t tick) { FTickBase = tick - static_cast<uint32_t>(FClock); }
  THeadlessRegistry& Store() { return FRegistry; }
  // Faults to inject: showing a message box, or a hint with text, throws std::runtime_error
  // with this message, as a backend does when it has no text library or font.
  std::optional<std::string> FailMessageBox;
  std::optional<std::string> FailHint;
  // The system has no more timers to give.
  bool FailTimers = false;
  // A display that does not answer (its server stopped): what needs its answer is counted,
  // as on a real one it would wait for as long as the server stays stopped.
  bool AnswersWithheld = false;
  int AskedWhileWithheld = 0;
  // What RunLoop runs: the test's or the simulator's steps.
  void SetScript(std::function<void()> script) { FScript = std::move(script); }

  // Runs everything due within the next ms milliseconds of virtual time, in order, and
  // whatever a busy handler (Spend) left overdue beyond them. Stops early when the program quits.
  void Advance(uint64_t ms);
  // A slow handler: the GUI thread is busy for ms of virtual time, and nothing else runs on
  // it meanwhile; what falls due runs late, once the loop gets back to it. GUI thread only.
  void Spend(uint64_t ms) {
    std::lock_guard lock(FSched);
    FClock += ms;
  }
  uint64_t Clock() const { return FClock; }
  // Blocks until every worker thread waits in one of this platform's events.
  void WaitForWorkers();

  // Mouse, in window coordinates at the window's current place. Input outside the
  // window's outline goes to whatever lies beneath, so the program never sees it.
  void MouseDown(plat::TMouseButton button, int x, int y);
  void MouseUp(plat::TMouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void RequestClose();
  // The window becomes the active one (it has the keyboard), or stops being it.
  void Activate(bool active);
  // A key pressed while the window is active; refused, as the mouse is, while the menu is open.
  void Key(plat::TKey key, bool shift = false);
  // The session ends, or the process is told to stop.
  void EndSession();
  // Runs while a message box is open, as what happens before the user confirms it.
  std::function<void()> WhileBoxOpen;
  // Runs while the popup menu is being opened, as what happens before the user chooses.
  std::function<void()> WhileMenuOpen;
  // Runs once, when a shown hint is next taken down: what the system does meanwhile.
  std::function<void()> WhenHintHides;
  // The taskbar button's restore after a minimise.
  void RestoreApplication();

  // The open popup menu: choose an item (or dismiss it with -1).
  bool MenuOpen() const { return FMenuOpen; }
  void ChooseMenuItem(int index);

  // ---- observation
  THeadlessWindow* Window() const { return FWindow; }
  const std::vector<TMessageBoxRecord>& MessageBoxes() const { return FBoxes; }
  const std::vector<TMenuRecord>& Menus() const { return FMenus; }
  bool Quitting() const { return FQuit; }
  bool Minimised() const { return FMinimised; }
  const std::string& ApplicationTitle() const { return FTitle; }
  size_t ActiveTimers() const { return FTimers.size(); }
  // The priority last given to the most recently started worker thread.
  plat::TThreadPriority LastThreadPriority() const { return FLastPriority; }
  // Writes the window as the user sees it (outside the outline transparent) to a PNG file.
  bool Snapshot(const std::string& path) const;

  // ---- plat::TPlatform
  void SetApplicationTitle(const std::string& title) override { FTitle = title; }
  void MinimiseApplication() override { FMinimised = true; }
  void RunLoop() override;
  void Quit() override { FQuit = true; }
  void PostToGui(std::function<void()> fn) override;
  void PostToGui(plat::IPostedCall& call) override;
  void ShowMessageBox(const std::string& caption, const std::string& text, plat::TMsgIcon icon) override;
  void ShowPopupMenu(const std::vector<plat::TMenuEntry>& items, int screenX, int screenY,
                     std::function<void(int)> onChoose) override;
  uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick) override;
  void KillTimer(uint32_t id) override;
  std::unique_ptr<plat::IThread> StartThread(std::function<void()> body) override;
  std::unique_ptr<plat::IEvent> NewEvent(bool manualReset, bool initialState) override;
  std::vector<plat::TMonitor> Monitors() override {
    if (AnswersWithheld) ++AskedWhileWithheld;
    return plat::WithOnePrimary(FMonitors);
  }
  plat::TMemoryStatus MemoryStatus() override { return FMemory; }
  plat::TProcessorTimes ProcessorTimes() override;
  uint32_t TickCount() override { return FTickBase + static_cast<uint32_t>(FClock); }
  uint32_t WaitGrainUs() override { return FGrainUs; }
  plat::TLocalDateTime Now() override;
  plat::TDateSettings DateSettings() override { return FDateSettings; }
  plat::IRegistryStore& Registry() override { return FRegistry; }

  // Used by the window.
  void WindowDestroyed(THeadlessWindow* window);

 protected:
  std::unique_ptr<plat::IWindow> CreateNativeWindow(plat::IWindowEvents& events) override;

 private:
  class TThreadImpl;
  class TEventImpl;
  struct TWaiter {
    TEventImpl* Event = nullptr;
    uint64_t Deadline = 0;
    uint64_t Thread = 0;
    bool Woken = false;
    bool TimedOut = false;
  };
  struct TTimerEntry {
    uint32_t Period;
    uint64_t Due;
    std::function<void()> OnTick;
  };

  bool RunPosted();
  // The first instant at or after ms (virtual) on which a timed wait can end.
  uint64_t NextWaitEnd(uint64_t ms) const;
  void FlushPaint();
  bool InsideWindow(int x, int y) const;

  std::vector<plat::TMonitor> FMonitors{{{0, 0, 1024, 768}, true}};
  int FDisplayScale = 1;
  plat::TMemoryStatus FMemory{64ull << 20, 32ull << 20};
  // Busy time accrued up to FBusyClock, and the share since then.
  uint64_t FBusyBase = 0;
  uint64_t FBusyClock = 0;
  uint32_t FBusyPercent = 0;
  plat::TDateSettings FDateSettings;
  plat::TLocalDateTime FNowBase{2026, 12, 15, 12, 0, 0, 0};
  uint64_t FNowBaseClock = 0;
  uint32_t FTickBase = 0;
  uint64_t FClock = 0;
  std::string FTitle;
  THeadlessRegistry FRegistry;
  std::function<void()> FScript;
  THeadlessWindow* FWindow = nullptr;
  std::vector<TMessageBoxRecord> FBoxes;
  std::vector<TMenuRecord> FMenus;
  bool FMenuOpen = false;
  std::function<void(int)> FMenuChoice;
  std::map<uint32_t, TTimerEntry> FTimers;
  uint32_t FNextTimerId = 1;
  bool FQuit = false;
  bool FMinimised = false;
  plat::TPostQueue FPosted;
  // A move drag in progress: the pointer's screen place and the window's at its start.
  std::optional<std::pair<plat::TPoint, plat::TPoint>> FDrag;
  plat::TPoint FPointer;
  // The buttons held down, one bit per button: input allocates nothing, as on a real system.
  unsigned FPressed = 0;
  bool FPointerInside = false;
  // Worker scheduling: FClock is written under FSched, since workers read it for deadlines.
  std::mutex FSched;
  std::condition_variable FSchedCv;
  int FRunning = 0;
  uint32_t FWorkerLatency = 0;
  uint32_t FGrainUs = 0;
  uint64_t FThreadCount = 0;
  std::vector<TWaiter*> FWaiters;
  plat::TThreadPriority FLastPriority = plat::tpNormal;
};

class THeadlessWindow : public plat::IWindow {
 public:
  THeadlessWindow(THeadlessPlatform& platform, plat::IWindowEvents& events) : FPlatform(platform), FEvents(events) {}
  ~THeadlessWindow() override { FPlatform.WindowDestroyed(this); }

  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override { FVisible = visible; }
  void Invalidate(const plat::TRect& rect) override { FInvalid = plat::UnionRect(FInvalid, rect); }
  void Present(const plat::TPixelBuffer& buffer, const plat::TRect& rect) override;
  void Validate(const plat::TRect& rect) override;
  void SetOutline(const std::vector<plat::TPoint>& polygon) override;
  void BeginMoveDrag() override { FDragRequested = true; }
  void SetStayOnTop(bool onTop) override;
  void SetIcon(const plat::TPixelBuffer& icon) override { FIcon = icon; }
  void ShowHint(const std::string& text, int screenX, int screenY) override;
  int Scale() const override { return FScale; }
  void SetAccessible(plat::IAccessibleSource* source) override { FAccessible = source; }
  void AccessibleChanged(int id, plat::TAccessibleChange change) override { FAccessibleEvents.push_back({id, change}); }

  // The tree a reader would read (extents in the window's pixels), and what it was told.
  plat::IAccessibleSource* Accessible() const { return FAccessible; }
  struct TAccessibleEvent {
    int Id;
    plat::TAccessibleChange Change;
    bool operator==(const TAccessibleEvent&) const = default;
  };
  std::vector<TAccessibleEvent>& AccessibleEvents() { return FAccessibleEvents; }

  plat::TRect Bounds() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  bool Visible() const { return FVisible; }
  bool StayOnTop() const { return FStayOnTop; }
  // Whether a window pixel belongs to the window's shape (all of it without an outline).
  bool InOutline(int x, int y) const;
  const std::optional<std::vector<plat::TRect>>& Outline() const { return FOutline; }
  // What the screen shows of the window: the presented pixels.
  const plat::TPixelBuffer& Frame() const { return FFrame; }
  uint64_t Presents() const { return FPresents; }
  const std::string& HintText() const { return FHint; }
  // Where the last hint was shown, in screen coordinates.
  plat::TPoint HintPlace() const { return FHintPlace; }
  const plat::TPixelBuffer& Icon() const { return FIcon; }

 private:
  friend class THeadlessPlatform;
  THeadlessPlatform& FPlatform;
  plat::IWindowEvents& FEvents;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = false;
  bool FStayOnTop = false;
  bool FDragRequested = false;
  plat::TRect FInvalid;
  std::optional<std::vector<plat::TRect>> FOutline;
  plat::TPixelBuffer FFrame;
  plat::TPixelBuffer FIcon;
  uint64_t FPresents = 0;
  std::string FHint;
  plat::TPoint FHintPlace;
  int FScale = 1;
  plat::IAccessibleSource* FAccessible = nullptr;
  std::vector<TAccessibleEvent> FAccessibleEvents;
};


}  // namespace plat::headless
