#include "CommandLine.h"

#include "Version.h"

namespace plat {

// Short lines: a message box shows it on Windows, and wraps any longer one where it likes.
std::string UsageText() {
  return "Usage: pulsegrid [--scale N]\n"
         "A tiny desktop gauge of processor and memory use.\n"
         "\n"
         "  --scale N    show it at the whole scale N (1 to 8);\n"
         "               PULSEGRID_SCALE=N does the same\n"
         "  --help       print this text and exit\n"
         "  --version    print the version and exit\n"
         "\n"
         "The window's place is kept\n"
         "  on Linux in ~/.config/pulsegrid/registry.reg\n"
         "    ($XDG_CONFIG_HOME/pulsegrid/registry.reg if set),\n"
         "  on Windows in the registry under\n"
         "    HKEY_CURRENT_USER\\Software\\tarnwick\\vessk.\n"
         "Close the gauge and remove it to reset the place.\n";
}

std::string VersionText() { return "pulsegrid " PULSEGRID_VERSION "\n"; }

int RunCommandLine(const std::vector<std::string>& args, const char* scaleEnvironment, TUnknownArguments unknown,
                   IConsole& console, const std::function<int(const TScaleRequest&)>& runGauge) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      console.Print(UsageText());
      return ExitPrinted;
    }
    if (arg == "--version") {
      console.Print(VersionText());
      return ExitPrinted;
    }
    if (arg == "--scale") {
      ++i;  // its value, whatever it is, is the scale parser's to judge
      continue;
    }
    if (arg.starts_with("--scale=") || unknown == uaIgnore) continue;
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
