#pragma once

#include <memory>
#include <string>

#include "Platform.h"
#include "win32/AppWindow.h"
#include "win32/Loop.h"
#include "win32/Registry.h"

namespace plat::win32 {

// Only pointers to it are needed here, so the header does without Window.h.
class TWin32Window;

class TWin32Platform : public TPlatform {
 public:
  TWin32Platform();
  ~TWin32Platform() override;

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
  uint32_t WaitGrainUs() override;
  TLocalDateTime Now() override;
  TDateSettings DateSettings() override;
  IRegistryStore& Registry() override;

  // For the backend's windows.
  TAppWindow& Application() { return FApplication; }
  // Null before a window is created and after it has gone, so callers test it first.
  TWin32Window* MainWindow() const { return FMainWindow; }
  void MainWindowGone(TWin32Window* window);

 protected:
  std::unique_ptr<IWindow> CreateNativeWindow(IWindowEvents& events) override;

 private:
  TLoop FLoop;
  // Receives the platform while it is still being built: members are initialised in declaration
  // order, so FLoop is ready by then, but FRegistry and FMainWindow are not. In destruction the
  // order reverses and the loop goes last.
  TAppWindow FApplication{*this};
  TRegistryStore FRegistry;
  TWin32Window* FMainWindow = nullptr;
};

}  // namespace plat::win32
