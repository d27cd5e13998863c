#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform.h"
#include "posix/EndSignals.h"
#include "posix/Memory.h"
#include "posix/Processor.h"
#include "posix/RegistryStore.h"
#include "x11/Display.h"
#include "x11/Loop.h"
#include "x11/Palette.h"

namespace plat::x11 {

class IAtspiMenu;
struct TAtspiKey;
class IAtspiWindow;
class TAtspiStatus;
class TX11Window;

class TX11Platform : public TPlatform {
 public:
  TX11Platform();
  ~TX11Platform() override;

  void SetApplicationTitle(const std::string& title) override;
  void MinimiseApplication() override;
  void RunLoop() override;
  void Quit() override;
  void PostToGui(std::function<void()> fn) override;
  void PostToGui(IPostedCall& call) override;

  void ShowMessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) override;
  void ShowPopupMenu(const std::vector<TMenuEntry>& items, int screenX, int screenY,
                     std::function<void(int)> onChoose) override;

  uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick) override;
  void KillTimer(uint32_t id) override;

  std::unique_ptr<IThread> StartThread(std::function<void()> body) override;
  std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState) override;

  std::vector<TMonitor> Monitors() override;
  TMemoryStatus MemoryStatus() override;
  TProcessorTimes ProcessorTimes() override;
  uint32_t TickCount() override;
  TLocalDateTime Now() override;
  TDateSettings DateSettings() override;
  IRegistryStore& Registry() override;

  // For the backend's windows.
  TDisplay& Display() { return FDisplay; }
  // The colours to draw with where the display's pixels index a colour map.
  TPalette& Palette() { return FPalette; }
  TLoop& Loop() { return FLoop; }
  const std::string& Title() const { return FTitle; }
  // The display's whole scale, from the resolution the desktop gives its fonts (Xft.dpi).
  int DisplayScale() const { return FDisplayScale; }
  // The scale the gauge is drawn at, which dialogs, menus and hints follow so that they match it.
  int UiScale() const { return ChosenScale() ? ChosenScale() : FDisplayScale; }
  // The font of dialogs, menus and hints, opened on first use, at the gauge's scale.
  TX11Window* MainWindow() const { return FMainWindow; }
  void MainWindowGone(TX11Window* window);
  // The main window's accessible tree (null: none any more), its changes, and the popup menu
  // while it is open (null: closed).
  void SetAccessible(IAtspiWindow* window, IAccessibleSource* source);
  void AccessibleChanged(int id, TAccessibleChange change);
  void SetAccessibleMenu(IAtspiMenu* menu);
  // A key event goes to the readers first, as toolkits hand it to them; done(false) when
  // none took it, at once when none listens.
  void HandKeyToReaders(const TAtspiKey& key, std::function<void(bool consumed)> done);

 protected:
  std::unique_ptr<IWindow> CreateNativeWindow(IWindowEvents& events) override;

 private:
  class TDeferredThread;
  void EndRequest();
  int DisplayLost();

  TDisplay FDisplay;
  TPalette FPalette{FDisplay.Get(), FDisplay.VisualOf(), FDisplay.ColormapOf()};
  TLoop FLoop{FDisplay};
  posix::TEndSignals FEndSignals;
  posix::TMemoryReader FMemory;
  posix::TProcessorReader FProcessor;
  posix::TFileRegistryStore FRegistry;
  // The monitors as asked in one turn of the loop: the form's creation asks for them again and
  // again, and each answer would be a round trip to the server.
  std::vector<TMonitor> FMonitors;
  std::optional<uint64_t> FMonitorsTurn;
  int FDisplayScale = 1;
  std::string FTitle;
  TX11Window* FMainWindow = nullptr;
  // Made when a window first gives a tree and there is a session bus to ask.
  std::unique_ptr<TAtspiStatus> FAtspi;
  // Threads asked for before the loop first ran, which start when it does.
  bool FLoopStarted = false;
  std::vector<TDeferredThread*> FDeferred;
};

}  // namespace plat::x11
