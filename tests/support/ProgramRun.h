// Runs the whole program on the headless platform, with a test's steps as its message loop.
#pragma once

#include <functional>
#include <string>

#include "Forms.h"
#include "HeadlessPlatform.h"
#include "Project1.h"

using toolkit::TApplicationScope;

// Where the program keeps its place.
inline const std::string Key = "Software\\tarnwick\\vessk";

class TProgramRun {
 public:
  TProgramRun() { plat::SetPlatform(&Platform); }
  ~TProgramRun() { plat::SetPlatform(nullptr); }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  // Starts the program; `steps` run once the main form is shown, as its event loop.
  // Returns the program's exit code once it has ended and released everything.
  int Run(std::function<void()> steps) {
    Platform.SetScript(std::move(steps));
    TApplicationScope scope;
    return Project1();
  }

  plat::headless::THeadlessPlatform Platform;
};
