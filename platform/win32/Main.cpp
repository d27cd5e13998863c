#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Forms.h"
#include "Project1.h"
#include "Scale.h"
#include "win32/Text.h"
#include "win32/Win32Platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    plat::win32::TWin32Platform platform;
    // The C runtime splits the command line for GUI programs too.
    const plat::TScaleRequest scale =
        plat::ParseScaleRequest({__argv + 1, __argv + __argc}, std::getenv("PULSEGRID_SCALE"));
    for (const std::string& refused : scale.Refused) std::fprintf(stderr, "pulsegrid: %s\n", refused.c_str());
    platform.SetChosenScale(scale.Scale);
    return toolkit::RunProgram(platform, &Project1);
  } catch (const std::exception& e) {
    // A GUI program has no console to write to.
    MessageBoxW(nullptr, plat::win32::Utf8ToWide(e.what()).c_str(), L"pulsegrid", MB_OK | MB_ICONSTOP);
    return 1;
  }
}
