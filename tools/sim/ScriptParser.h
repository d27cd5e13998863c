// Reads a simulator script: one command a line, blank lines and # comments skipped.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "Commands.h"

namespace sim {

// A line that cannot run: unknown command, bad arguments, or a command out of place.
class EScriptError : public std::runtime_error {
 public:
  EScriptError(int line, const std::string& message) : std::runtime_error(message), FLine(line) {}
  int Line() const { return FLine; }

 private:
  int FLine;
};

// The whole script is checked before anything runs, so a typo near the end
// never leaves a half-run program behind.
TScript ParseScript(std::istream& in);

}  // namespace sim
