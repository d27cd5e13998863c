#pragma once

namespace sim {

// What `pulsegrid-sim --help` prints.
const char* UsageText();

}  // namespace sim
