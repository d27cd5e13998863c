// What the program's command line asks for, read alike by every backend's main.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Scale.h"

namespace plat {

// Where a backend shows what the command line asks it to say: standard output and error on
// Linux, a message box on Windows.
class IConsole {
 public:
  virtual ~IConsole() = default;
  // The usage or the version, asked for.
  virtual void Print(const std::string& text) = 0;
  // One line: what was wrong with the command line.
  virtual void Refuse(const std::string& line) = 0;
};

// Whose command line it is. Linux refuses an argument it does not know; Windows passes over
// one, as it always has: shortcuts and launchers that pass one must keep starting the gauge.
// Each one's usage names where that system keeps the settings.
enum TCommandLineOf { clLinux, clWindows };

std::string UsageText(TCommandLineOf system);
std::string VersionText();

// Exit statuses besides the gauge's own.
constexpr int ExitPrinted = 0;
constexpr int ExitRefused = 2;

// The program's main: `--help` (`-h`) and `--version` (`-V`) print and return ExitPrinted, an unknown
// argument is refused (or skipped) with ExitRefused, each before any display is opened;
// otherwise runs the gauge with the scale asked for and returns its status. Read left to
// right, the first of these that the arguments hold decides.
int RunCommandLine(const std::vector<std::string>& args, const char* scaleEnvironment, TCommandLineOf system,
                   IConsole& console, const std::function<int(const TScaleRequest&)>& runGauge);

}  // namespace plat
