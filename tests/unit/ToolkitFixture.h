// A headless platform and a fresh application object for a toolkit test.
#pragma once

#include <gtest/gtest.h>

#include "Forms.h"
#include "HeadlessPlatform.h"

using toolkit::TApplicationScope;

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() { plat::SetPlatform(&P); }
  ~ToolkitTest() override {
    FScope.reset();
    plat::SetPlatform(nullptr);
  }

  plat::headless::THeadlessPlatform P;

 private:
  std::unique_ptr<TApplicationScope> FScope = std::make_unique<TApplicationScope>();
};
