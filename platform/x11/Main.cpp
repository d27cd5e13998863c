#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Forms.h"
#include "Project1.h"
#include "Scale.h"
#include "x11/X11Platform.h"

int main(int argc, char** argv) {
  try {
    plat::x11::TX11Platform platform;
    const plat::TScaleRequest scale = plat::ParseScaleRequest({argv + 1, argv + argc}, std::getenv("PULSEGRID_SCALE"));
    for (const std::string& refused : scale.Refused) std::fprintf(stderr, "pulsegrid: %s\n", refused.c_str());
    platform.SetChosenScale(scale.Scale);
    return toolkit::RunProgram(platform, &Project1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pulsegrid: %s\n", e.what());
    return 1;
  }
}
