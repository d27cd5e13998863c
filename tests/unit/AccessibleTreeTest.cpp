// The places every backend takes from a window's description: the children's indices, their
// neighbours, and the child numbers MSAA knows them by, with hidden items left out.
#include <gtest/gtest.h>

#include <vector>

#include "Platform.h"

namespace {

// Five items, of which the second and the fifth do not show.
class TFiveItems : public plat::IAccessibleSource {
 public:
  // Supplied because the interface requires a title; the two tests below never check it.
  std::string AccessibleTitle() const override { return "PULSEGRID"; }
  int AccessibleCount() const override { return static_cast<int>(Showing.size()); }
  // Hidden items still count in AccessibleCount and keep their ids, so callers must skip them by
  // Showing. The id has to be below the count, since the vector is indexed without a check.
  plat::TAccessibleItem AccessibleItem(int id) const override {
    plat::TAccessibleItem item;
    item.Showing = Showing[static_cast<size_t>(id)];
    return item;
  }
  bool AccessibleCanAct(int) const override { return false; }
  bool AccessibleAction(int) override { return false; }
  bool AccessibleActive() const override { return false; }
  int AccessibleFocus() const override { return plat::AccessibleWindow; }
  int AccessibleAt(int, int) const override { return plat::AccessibleWindow; }
  std::vector<bool> Showing = {true, false, true, true, false};
};

// Ids 0, 2 and 3 show, so they get indices 0, 1, 2 and child numbers one higher, 1, 2, 3.
TEST(AccessibleTree, ChildrenIndicesAndNumbersSkipWhatDoesNotShow) {
  const TFiveItems five;
  EXPECT_EQ(plat::ShownAccessibles(five), (std::vector<int>{0, 2, 3}));
  struct TCase {
    int Id, Index, Number;
  };
  // Id 9 lies past the five items, so it must be turned away before AccessibleItem indexes the
  // vector with it.
  for (const TCase& c : {TCase{0, 0, 1}, TCase{1, -1, plat::AccessibleNothing}, TCase{2, 1, 2}, TCase{3, 2, 3},
                         TCase{4, -1, plat::AccessibleNothing}, TCase{9, -1, plat::AccessibleNothing}}) {
    EXPECT_EQ(plat::AccessibleIndex(five, c.Id), c.Index) << c.Id;
    EXPECT_EQ(plat::AccessibleChildNumber(five, c.Id), c.Number) << c.Id;
    // Only a shown child has a number of its own to map back from.
    if (c.Number > 0) {
      EXPECT_EQ(plat::AccessibleOfChildNumber(five, c.Number), c.Id) << c.Id;
    }
  }
  // Number 0 stands for the window itself, which is why the children start at 1.
  EXPECT_EQ(plat::AccessibleChildNumber(five, plat::AccessibleWindow), 0);
  EXPECT_EQ(plat::AccessibleOfChildNumber(five, 0), plat::AccessibleWindow);
  // Numbers 4 and 5 would fit the five items but not the three that show.
  for (int number : {-1, 4, 5})
    EXPECT_EQ(plat::AccessibleOfChildNumber(five, number), plat::AccessibleNothing) << number;
}

// Steps count shown children only: from id 0 a step of 2 passes 2 and lands on 3. Past either end,
// or from hidden item 1, the answer is AccessibleWindow, not AccessibleNothing.
TEST(AccessibleTree, ANeighbourIsTheNextShowingChildAndNothingPastTheEnds) {
  const TFiveItems five;
  struct TCase {
    int Id, Step, To;
  };
  for (const TCase& c : {TCase{0, 1, 2}, TCase{2, 1, 3}, TCase{3, 1, plat::AccessibleWindow}, TCase{3, -1, 2},
                         TCase{2, -1, 0}, TCase{0, -1, plat::AccessibleWindow}, TCase{0, 2, 3},
                         TCase{1, 1, plat::AccessibleWindow}})
    EXPECT_EQ(plat::AccessibleSibling(five, c.Id, c.Step), c.To) << c.Id << " " << c.Step;
}

}  // namespace
