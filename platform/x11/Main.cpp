/*
 * Starts the program on X11: the arguments, the scale from the environment and a console over the
 * standard streams go to RunCommandLine, along with RunGauge as its callback.
 */
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "CommandLine.h"
#include "Forms.h"
#include "Project1.h"
#include "x11/X11Platform.h"

namespace {

class TStdConsole : public plat::IConsole {
 public:
  void Print(const std::string& text) override { std::fputs(text.c_str(), stdout); }
  void Refuse(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

int RunGauge(const plat::TScaleRequest& scale) {
  // The platform's constructor throws when the display cannot be drawn on; that ends here as one
  // line on stderr and result 1.
  try {
    plat::x11::TX11Platform platform;
    platform.SetChosenScale(scale.Scale);
    return toolkit::RunProgram(platform, &Project1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pulsegrid: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  TStdConsole console;
  return plat::RunCommandLine({argv + 1, argv + argc}, std::getenv("PULSEGRID_SCALE"), plat::clLinux, console,
                              &RunGauge);
}
