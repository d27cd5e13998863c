#include <gtest/gtest.h>

#include "Platform.h"

namespace plat {
namespace {

struct TPrimaryCase {
  const char* Name;
  std::vector<TMonitor> Reported;
  std::vector<TMonitor> Kept;
};

TEST(Monitors, ExactlyOneIsPrimaryAndEmptyAreasAreDropped) {
  const TRect a{0, 0, 1920, 1080}, b{1920, 0, 3200, 1024}, left{-1280, 0, 0, 1024};
  const std::vector<TPrimaryCase> cases = {
      {"the system's mark stands", {{a, false}, {b, true}}, {{a, false}, {b, true}}},
      {"unmarked: the one at the origin", {{left, false}, {a, false}}, {{left, false}, {a, true}}},
      {"unmarked, none at the origin: the first", {{b, false}, {left, false}}, {{b, true}, {left, false}}},
      {"two marked: the first of them", {{a, true}, {b, true}}, {{a, true}, {b, false}}},
      {"an empty area is no monitor", {{{5, 5, 5, 900}, true}, {b, false}}, {{b, true}}},
      {"none at all", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithOnePrimary(c.Reported), c.Kept) << c.Name;
}

}  // namespace
}  // namespace plat
