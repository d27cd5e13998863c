#include "CommandLine.h"

#include "Version.h"

namespace plat {

// Standard output is read in a fixed-width font, so its columns line up.
std::string UsageText(TCommandLineOf system) {
  if (system == clLinux)
    return "Usage: pulsegrid [--scale N]\n"
           "A tiny desktop gauge of processor and memory use.\n"
           "\n"
           "  --scale N      show it at the whole scale N (1 to 8);\n"
           "                 PULSEGRID_SCALE=N does the same\n"
           "  -h, --help     print this text and exit\n"
           "  -V, --version  print the version and exit\n"
           "\n"
           "The window's place is kept in ~/.config/pulsegrid/registry.reg\n"
           "($XDG_CONFIG_HOME/pulsegrid/registry.reg if set).\n"
           "Close the gauge and remove the file to reset the place.\n";
  // A message box draws in a proportional font, where spaces line nothing up, and wraps a long
  // line where it likes: short lines, each option on its own.
  return "Usage: pulsegrid [--scale N]\n"
         "A tiny desktop gauge of processor and memory use.\n"
         "\n"
         "--scale N: show it at the whole scale N (1 to 8).\n"
         "PULSEGRID_SCALE=N does the same.\n"
         "-h, --help: show this text.\n"
         "-V, --version: show the version.\n"
         "\n"
         "The window's place is kept in the registry under\n"
         "HKEY_CURRENT_USER\\Software\\tarnwick\\vessk.\n"
         "Close the gauge and delete the key to reset it.\n";
}

std::string VersionText() { return "pulsegrid " PULSEGRID_VERSION "\n"; }

int RunCommandLine(const std::vector<std::string>& args, const char* scaleEnvironment, TCommandLineOf system,
                   IConsole& console, const std::function<int(const TScaleRequest&)>& runGauge) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      console.Print(UsageText(system));
      return ExitPrinted;
    }
    if (arg == "--version" || arg == "-V") {
      console.Print(VersionText());
      return ExitPrinted;
    }
    // A scale's value, whatever it is, is the scale parser's to judge.
    if (ScaleOptionAt(args, i) || system == clWindows) continue;
    console.Refuse("pulsegrid: unknown argument \"" + arg + "\"; pulsegrid --help lists the options");
    return ExitRefused;
  }
  const TScaleRequest scale = ParseScaleRequest(args, scaleEnvironment);
  // A refused scale does not stop the gauge, which takes the display's; it is said first, all
  // of it at once: on Windows, in one box.
  if (std::string refused = RefusalText(scale); !refused.empty()) {
    refused.pop_back();
    console.Refuse(refused);
  }
  return runGauge(scale);
}

}  // namespace plat
