#include <cstdlib>
#include <exception>
#include <string>

#include "CommandLine.h"
#include "Forms.h"
#include "Project1.h"
#include "win32/Text.h"
#include "win32/Win32Platform.h"

namespace {

// A GUI program has no console to write to: what it has to say goes into a message box, under
// the application's title.
class TBoxConsole : public plat::IConsole {
 public:
  void Print(const std::string& text) override { Show(text, MB_ICONINFORMATION); }
  void Refuse(const std::string& line) override { Show(line, MB_ICONSTOP); }

 private:
  static void Show(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, plat::win32::Utf8ToWide(text).c_str(), L"PULSEGRID", MB_OK | icon);
  }
};

int RunGauge(const plat::TScaleRequest& scale) {
  try {
    plat::win32::TWin32Platform platform;
    platform.SetChosenScale(scale.Scale);
    return toolkit::RunProgram(platform, &Project1);
  } catch (const std::exception& e) {
    TBoxConsole().Refuse(e.what());
    return 1;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  TBoxConsole console;
  // The C runtime splits the command line for GUI programs too.
  return plat::RunCommandLine({__argv + 1, __argv + __argc}, std::getenv("PULSEGRID_SCALE"), plat::clWindows, console,
                              &RunGauge);
}
