// The program's observable state as `key: value` lines, in a fixed order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "HeadlessPlatform.h"

namespace sim {

struct TRunState {
  bool FormAlive = false;  // Form1 may be read: the program is running its loop
  bool Ended = false;
  int ExitCode = 0;
};

using TReport = std::vector<std::pair<std::string, std::string>>;

TReport BuildReport(plat::headless::THeadlessPlatform& platform, const TRunState& run);

// Whether `key` names a report line; error boxes beyond those shown so far are valid keys.
bool IsReportKey(const std::string& key);

// The value of one key; "-" for an error box not shown (yet).
std::string ReportValue(const TReport& report, const std::string& key);

// Segment numbers as ranges: "1-7", "1,3-5", "none".
std::string SegmentList(const std::vector<bool>& lit);

// Keeps each value on one line.
std::string Escape(const std::string& text);

}  // namespace sim
