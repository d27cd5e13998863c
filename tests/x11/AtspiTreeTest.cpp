// The AT-SPI2 view of a window's description: roles, states, values, extents, the children's
// places and the hit test, over a description of our own.
#include <gtest/gtest.h>

#include <vector>

#include "x11/AtspiTree.h"

namespace plat::x11 {
namespace {

// A bar, a text, a button and a picture that does not show; the first item lies under the
// button where they meet, to see which one the hit test finds.
class TFakeSource : public IAccessibleSource {
 public:
  // After the bounds, the four flags are showing, has an action, focusable and focused. The bar
  // ends at x 110 and the button starts at x 100 in the same rows, so the point (105, 25) lies in
  // both.
  TFakeSource() {
    Items.resize(4);
    Items[0] = {arProgressBar, "CPU load", 35, "35%", {10, 20, 110, 30}, true, false, true, false};
    Items[1] = {arText, "Total memory 8 GBytes", -1, "", {10, 40, 60, 50}, true, false, false, false};
    Items[2] = {arButton, "Close", -1, "", {100, 20, 120, 30}, true, true, true, false};
    Items[3] = {arPicture, "Merry Xmas!", -1, "", {0, 0, 5, 5}, false, false, false, false};
  }
  std::string AccessibleTitle() const override { return "PULSEGRID"; }
  int AccessibleCount() const override { return static_cast<int>(Items.size()); }
  // Focused is worked out on each read from Active and Focus, overriding what the list holds, so a
  // test moves the focus by setting those two. The id indexes the list unchecked and must lie
  // within it.
  TAccessibleItem AccessibleItem(int id) const override {
    TAccessibleItem item = Items[static_cast<size_t>(id)];
    item.Focused = Active && id == Focus;
    return item;
  }
  bool AccessibleCanAct(int id) const override { return Items[static_cast<size_t>(id)].HasAction; }
  bool AccessibleAction(int) override { return false; }
  bool AccessibleActive() const override { return Active; }
  int AccessibleFocus() const override { return Active ? Focus : AccessibleWindow; }
  // Notes the point it was asked about and returns whatever At holds, without looking at the
  // bounds. A test can thus check the change of coordinates apart from the answer.
  int AccessibleAt(int x, int y) const override {
    AskedAt = {x, y};
    return At;
  }

  std::vector<TAccessibleItem> Items;
  bool Active = false;
  int Focus = 0;
  int At = AccessibleWindow;
  // Mutable because the hit test is a const method. The starting value is a point no test asks
  // about.
  mutable TPoint AskedAt{-1, -1};
};

// The corner lies away from the screen's origin, at (300, 200), so mixing up screen and window
// coordinates gives a wrong number instead of passing by luck.
class TFakeWindow : public IAtspiWindow {
 public:
  TRect AccessibleScreenBounds() const override { return {300, 200, 574, 312}; }
  bool AccessibleShowing() const override { return Showing; }
  bool Showing = true;
};

// One item, whose bounds count from the menu's own corner and not from the main window's.
class TFakeMenu : public IAtspiMenu {
 public:
  int AccessibleItemCount() const override { return 1; }
  std::string AccessibleItemName(int) const override { return "Top Most"; }
  bool AccessibleItemChecked(int) const override { return Checked; }
  TRect AccessibleScreenBounds() const override { return {400, 250, 480, 270}; }
  TRect AccessibleItemBounds(int) const override { return {2, 2, 78, 18}; }
  void AccessibleChoose(int) override {}
  bool Checked = false;
};

// at-spi2-core's numbers.
constexpr uint32_t Active = 1, Checked = 4, Focusable = 11, Focused = 12, Showing = 25, Visible = 30;
// The states come as two 32-bit words, numbers 0 to 31 in the first and the rest in the second.
// Checkable, 41, is bit 9 of the second word, and Showing, 25, is bit 25 of the first.
bool Has(std::pair<uint32_t, uint32_t> states, uint32_t state) {
  return ((state < 32 ? states.first : states.second) >> (state % 32)) & 1;
}
constexpr uint32_t Checkable = 41;

// Tree is given pointers to its neighbours, so it is declared last and destroyed first. The menu
// is left out here; a test that asks about the menu item calls SetMenu itself.
struct TTree : ::testing::Test {
  TTree() { Tree.SetWindow(&Window, &Source); }
  TFakeSource Source;
  TFakeWindow Window;
  TFakeMenu Menu;
  TAtspiTree Tree;
};

TEST_F(TTree, RolesAndNamesAreTheDescriptionsAndAHiddenItemIsNoChild) {
  struct TCase {
    int Node;
    uint32_t Role;
    const char* RoleName;
    const char* Name;
  };
  Tree.SetMenu(&Menu);
  const std::vector<TCase> cases = {
      {TAtspiTree::NodeApp, 75, "application", "pulsegrid"},
      {TAtspiTree::NodeFrame, 23, "frame", "PULSEGRID"},
      {0, 42, "progress bar", "CPU load"},
      {1, 29, "label", "Total memory 8 GBytes"},
      {2, 43, "push button", "Close"},
      {TAtspiTree::NodeMenuItem, 8, "check menu item", "Top Most"},
  };
  // The node number goes with each failure, as the loop would otherwise not tell which row failed.
  // The application's name is expected in lower case, while the frame has the title as the source
  // gives it.
  for (const TCase& c : cases) {
    EXPECT_EQ(Tree.Role(c.Node), c.Role) << c.Node;
    EXPECT_STREQ(Tree.RoleName(c.Node), c.RoleName) << c.Node;
    EXPECT_EQ(Tree.Name(c.Node), c.Name) << c.Node;
  }
  EXPECT_EQ(Tree.Children(TAtspiTree::NodeFrame), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Tree.IndexInParent(2), 2);
  // A hidden item keeps its id but is nobody's child.
  EXPECT_EQ(Tree.IndexInParent(3), -1);
  // Hiding the text moves the button from place 2 to place 1 while its id stays 2: ids are fixed,
  // and places count only the items that show.
  Source.Items[1].Showing = false;
  EXPECT_EQ(Tree.Children(TAtspiTree::NodeFrame), (std::vector<int>{0, 2}));
  EXPECT_EQ(Tree.IndexInParent(2), 1);
}

TEST_F(TTree, TheBarsValueAndItsTextAreTheDescriptions) {
  EXPECT_EQ(Tree.Value(0), 35);
  EXPECT_EQ(Tree.ValueText(0), "35%");
  // An item without a value gives -1, which lies outside a percentage and so cannot be taken for
  // one.
  EXPECT_EQ(Tree.Value(1), -1);
  EXPECT_EQ(Tree.Value(2), -1);
  EXPECT_TRUE(Tree.HasAction(2));
  EXPECT_FALSE(Tree.HasAction(0));
}

TEST_F(TTree, TheFrameIsActiveAndAnItemFocusedOnlyWhileTheWindowIsActive) {
  EXPECT_FALSE(Has(Tree.States(TAtspiTree::NodeFrame), Active));
  EXPECT_TRUE(Has(Tree.States(0), Focusable));
  EXPECT_FALSE(Has(Tree.States(0), Focused));
  EXPECT_FALSE(Has(Tree.States(1), Focusable));
  EXPECT_TRUE(Has(Tree.States(2), Focusable));

  Source.Active = true;
  EXPECT_TRUE(Has(Tree.States(TAtspiTree::NodeFrame), Active));
  EXPECT_TRUE(Has(Tree.States(0), Focused));
  EXPECT_FALSE(Has(Tree.States(2), Focused));
  // Only the source's Focus changes, with no call to the tree, so this also shows that states are
  // worked out from the source at each call.
  Source.Focus = 2;
  EXPECT_FALSE(Has(Tree.States(0), Focused));
  EXPECT_TRUE(Has(Tree.States(2), Focused));

  // Minimised: nothing shows, nothing is active or focused.
  Window.Showing = false;
  // The source still says active, with the focus on the button. The states have to go because the
  // window is not showing, whatever the description claims.
  for (int node : {TAtspiTree::NodeFrame, 0, 1, 2}) {
    EXPECT_FALSE(Has(Tree.States(node), Showing)) << node;
    EXPECT_FALSE(Has(Tree.States(node), Visible)) << node;
  }
  EXPECT_FALSE(Has(Tree.States(TAtspiTree::NodeFrame), Active));
  EXPECT_FALSE(Has(Tree.States(2), Focused));
}

TEST_F(TTree, TopMostIsACheckItemCheckedOnceChosen) {
  Tree.SetMenu(&Menu);
  EXPECT_TRUE(Has(Tree.States(TAtspiTree::NodeMenuItem), Checkable));
  EXPECT_FALSE(Has(Tree.States(TAtspiTree::NodeMenuItem), Checked));
  Menu.Checked = true;
  EXPECT_TRUE(Has(Tree.States(TAtspiTree::NodeMenuItem), Checked));
}

TEST_F(TTree, ExtentsInScreenWindowAndParentCoordinates) {
  EXPECT_EQ(Tree.Extents(TAtspiTree::NodeFrame, TAtspiTree::ctScreen), (TRect{300, 200, 574, 312}));
  EXPECT_EQ(Tree.Extents(TAtspiTree::NodeFrame, TAtspiTree::ctWindow), (TRect{0, 0, 274, 112}));
  // The item's bounds moved by the window's corner: 300 + 10 = 310, 200 + 20 = 220, 300 + 110 =
  // 410 and 200 + 30 = 230.
  EXPECT_EQ(Tree.Extents(0, TAtspiTree::ctScreen), (TRect{310, 220, 410, 230}));
  EXPECT_EQ(Tree.Extents(0, TAtspiTree::ctWindow), (TRect{10, 20, 110, 30}));
  // An item's parent is the frame, so parent and window coordinates are the same for it.
  EXPECT_EQ(Tree.Extents(0, TAtspiTree::ctParent), (TRect{10, 20, 110, 30}));
  Tree.SetMenu(&Menu);
  // Here the menu's corner is added: 400 + 2 = 402, 250 + 2 = 252, 400 + 78 = 478 and 250 + 18 =
  // 268.
  EXPECT_EQ(Tree.Extents(TAtspiTree::NodeMenuItem, TAtspiTree::ctScreen), (TRect{402, 252, 478, 268}));
  // The window of a menu item is the menu itself. Counted from the main window's corner the left
  // edge would be 402 - 300 = 102.
  EXPECT_EQ(Tree.Extents(TAtspiTree::NodeMenuItem, TAtspiTree::ctWindow), (TRect{2, 2, 78, 18}));
}

TEST_F(TTree, TheHitTestIsTheDescriptionsAskedInWindowPixels) {
  struct TCase {
    int X, Y;
    uint32_t Coords;
    int At;
  };
  // The first two rows are the same point, since (405, 225) on the screen less (300, 200) is (105,
  // 25), yet they expect different items. The answer has to come from the source and not from
  // bounds the tree compares itself.
  const std::vector<TCase> cases = {
      {405, 225, TAtspiTree::ctScreen, 2},
      {105, 25, TAtspiTree::ctWindow, 0},
      {5, 5, TAtspiTree::ctWindow, AccessibleWindow},
  };
  for (const TCase& c : cases) {
    Source.At = c.At;
    const int node = Tree.ChildAt(TAtspiTree::NodeFrame, c.X, c.Y, c.Coords);
    // The source answers with the window when no item is hit, and the tree has to turn that into
    // no node.
    EXPECT_EQ(node, c.At == AccessibleWindow ? TAtspiTree::NodeNone : c.At) << c.X << "," << c.Y;
    const int dx = c.Coords == TAtspiTree::ctScreen ? 300 : 0, dy = c.Coords == TAtspiTree::ctScreen ? 200 : 0;
    EXPECT_EQ(Source.AskedAt, (TPoint{c.X - dx, c.Y - dy}));
  }
}

}  // namespace
}  // namespace plat::x11
