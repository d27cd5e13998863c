// The whole scale at which the gauge is shown: from the display's resolution, or as asked.
#pragma once

#include <string>
#include <vector>

namespace plat {

constexpr int MaxScale = 8;

// dpi / 96 to the nearest whole number, halves rounded down (144 dpi stays 1×: a blurred
// one-and-a-half is what whole scales avoid), kept within 1 .. MaxScale.
int ScaleForDpi(double dpi);

// A scale the user asked for: `--scale N` or `--scale=N` on the command line, else
// PULSEGRID_SCALE. Scale is 0 when neither gives one, and the display's counts; every value
// refused (not a whole number from 1 to MaxScale) leaves a line for standard error in Refused.
struct TScaleRequest {
  int Scale = 0;
  std::vector<std::string> Refused;
};
TScaleRequest ParseScaleRequest(const std::vector<std::string>& args, const char* environment);

}  // namespace plat
