#pragma once

#include <string_view>

#include "Platform.h"

namespace plat::posix {

// A strftime date format (the locale's D_FMT) as a short-date pattern in d/M/y letters
// with one separator. Formats that start with the month get unpadded day and month
// ("M/d/yy"), as that convention writes them; the others keep two digits. Falls back to '/' when no ASCII
// separator stands between the fields, and to the defaults when the three fields are not
// all there.
TDateSettings DateSettingsFromFormat(std::string_view dateFormat);

// From the user's LC_TIME locale.
TDateSettings SystemDateSettings();

}  // namespace plat::posix
