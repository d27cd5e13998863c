#include <cstdio>
#include <exception>

#include "Forms.h"
#include "Project1.h"
#include "x11/X11Platform.h"

int main() {
  try {
    plat::x11::TX11Platform platform;
    return toolkit::RunProgram(platform, &Project1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pulsegrid: %s\n", e.what());
    return 1;
  }
}
