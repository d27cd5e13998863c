/*
 * Works out a whole display scale from a resolution, or from command-line arguments with an
 * environment variable as fallback. Option values and the environment's pass through the same
 * strict check, and a failed one becomes a refusal line instead of stopping the parse. The
 * functions share no state.
 */
#include "Scale.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Numbers.h"

namespace plat {

namespace {

std::optional<int> ParseScale(const std::string& text) {
  std::string_view rest = text;
  const std::optional<uint64_t> value = ParseDecimal(rest);
  // The length limit also bounds leading zeros: "08" gives 8, "008" is refused.
  if (!value || !rest.empty() || text.size() > 2 || *value < 1 || *value > MaxScale) return std::nullopt;
  return static_cast<int>(*value);
}

std::string Refusal(const std::string& source, const std::string& value) {
  return source + " \"" + value + "\" refused: a scale is a whole number from 1 to " + std::to_string(MaxScale);
}

}  // namespace

int ScaleForDpi(double dpi) {
  // Written as a negation so that NaN also gives 1.
  if (!(dpi > 0)) return 1;
  const double scale = std::ceil(dpi / 96.0 - 0.5);
  // Clamped while still a double, since casting an out-of-range value to int is undefined.
  return static_cast<int>(std::clamp(scale, 1.0, static_cast<double>(MaxScale)));
}

double ParseDpi(std::string_view text) {
  std::string_view rest = text;
  const std::optional<uint64_t> whole = ParseDecimal(rest);
  if (!whole) return 0;
  if (rest.empty()) return static_cast<double>(*whole);
  if (rest[0] != '.') return 0;
  double fraction = 0;
  double unit = 1;
  size_t i = 1;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    unit /= 10;
    fraction += (rest[i] - '0') * unit;
  }
  // Trailing characters void the whole number, but "96." passes as 96.
  return i == rest.size() ? static_cast<double>(*whole) + fraction : 0;
}

std::optional<std::string> ScaleOptionAt(const std::vector<std::string>& args, size_t& i) {
  if (args[i] == "--scale") return i + 1 < args.size() ? args[++i] : std::string();
  if (args[i].starts_with("--scale=")) return args[i].substr(8);
  return std::nullopt;
}

TScaleRequest ParseScaleRequest(const std::vector<std::string>& args, const char* environment) {
  TScaleRequest request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::string> value = ScaleOptionAt(args, i);
    if (!value) continue;
    // The last valid option wins; a refused one leaves an earlier scale standing.
    if (const std::optional<int> scale = ParseScale(*value))
      request.Scale = *scale;
    else
      request.Refused.push_back(Refusal("--scale", *value));
  }
  // Refused options alone still let the environment decide.
  if (request.Scale || !environment || !*environment) return request;
  if (const std::optional<int> scale = ParseScale(environment))
    request.Scale = *scale;
  else
    request.Refused.push_back(Refusal("PULSEGRID_SCALE", environment));
  return request;
}

std::string RefusalText(const TScaleRequest& request) {
  std::string text;
  for (const std::string& refused : request.Refused) text += "pulsegrid: " + refused + "\n";
  return text;
}

}  // namespace plat
