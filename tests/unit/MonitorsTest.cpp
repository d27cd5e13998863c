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

// Menus and tooltips open on the monitor under the point, not on the whole desktop.
TEST(Monitors, APopupOpensInsideTheMonitorItOpensOn) {
  const std::vector<TMonitor> monitors = WithOnePrimary({{{0, 0, 1920, 1080}, true}, {{1920, 0, 2560, 480}, false}});
  EXPECT_EQ(MonitorAreaAt(monitors, 2000, 100), (TRect{1920, 0, 2560, 480}));
  EXPECT_EQ(MonitorAreaAt(monitors, 1919, 1079), (TRect{0, 0, 1920, 1080}));
  // Below the small one, on no monitor: the primary's.
  EXPECT_EQ(MonitorAreaAt(monitors, 2000, 600), (TRect{0, 0, 1920, 1080}));
  EXPECT_EQ(PrimaryMonitorOf(monitors).Bounds, (TRect{0, 0, 1920, 1080}));
  EXPECT_EQ(PrimaryMonitorOf({}).Bounds, (TRect{}));

  const TRect small{1920, 0, 2560, 480};
  const struct {
    TPoint At;
    TPoint Place;
  } cases[] = {
      {{2000, 100}, {2000, 100}},   // fits right of and below the point
      {{2500, 100}, {2380, 100}},   // would cross the monitor's right edge: left of the point
      {{2000, 450}, {2000, 370}},   // its bottom edge, which the desktop's would not be: above
      {{2500, 450}, {2380, 370}},
      {{1930, 5}, {1930, 5}},
      {{1000, 100}, {1920, 100}},   // a point left of the area: never past its left edge
  };
  for (const auto& c : cases)
    EXPECT_EQ(PopupPlace(small, c.At.X, c.At.Y, 120, 80), c.Place) << c.At.X << "," << c.At.Y;
  // Larger than the area: from its top-left corner.
  EXPECT_EQ(PopupPlace(small, 2000, 100, 1000, 1000), (TPoint{1920, 0}));
}

}  // namespace
}  // namespace plat
