// The whole scale at which the gauge is shown: from the display's resolution, or as asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr int MaxScale = 8;

// dpi / 96 to the nearest whole number, halves rounded down (144 dpi stays 1×: a blurred
// one-and-a-half is what whole scales avoid), kept within 1 .. MaxScale.
int ScaleForDpi(double dpi);

// A resolution as the desktop's settings write it ("96", "192", "120.5"): digits with an
// optional fraction, read alike in every locale. 0 for anything else, which means "not set".
// Done by hand: the library's floating-point parser alone would load the maths library into
// the gauge's every run.
double ParseDpi(std::string_view text);

// A scale the user asked for: `--scale N` or `--scale=N` on the command line, else
// PULSEGRID_SCALE. Scale is 0 when neither gives one, and the display's counts; every value
// refused (not a whole number from 1 to MaxScale) leaves a line for standard error in Refused.
struct TScaleRequest {
  int Scale = 0;
  std::vector<std::string> Refused;
};
// The value of the scale option at args[i], `--scale N` or `--scale=N` (empty where N is
// missing), with i moved onto the option's last argument; nullopt where args[i] is another.
std::optional<std::string> ScaleOptionAt(const std::vector<std::string>& args, size_t& i);
TScaleRequest ParseScaleRequest(const std::vector<std::string>& args, const char* environment);
// The refusals as the user is told of them, on standard error or in a message box: one line
// each, "pulsegrid: " first; empty when nothing was refused.
std::string RefusalText(const TScaleRequest& request);

}  // namespace plat
