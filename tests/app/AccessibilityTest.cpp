/*
 * Runs the whole program on the headless platform and checks what a screen reader would get from
 * it: the items, their extents, the events, the focus and the actions. A test sets up the platform
 * first (memory, clock, scale, stored place), then the callback given to Run moves time, mouse and
 * keys and reads the tree through the window's Accessible(). Events pile up in one list on the
 * window, so a test clears it just before the step it judges. What the program leaves behind, such
 * as its exit code and the stored place, is checked after Run returns.
 */
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

namespace {

using THeardEvent = plat::headless::THeadlessWindow::TAccessibleEvent;

// The window's children as a reader lists them.
std::vector<plat::TAccessibleItem> Children(const plat::headless::THeadlessPlatform& p) {
  // The items are a snapshot: after time passes or a key is pressed, call this again. The greeting
  // comes last, so the five items before it keep their index, equal to their id, whether it shows
  // or not.
  std::vector<plat::TAccessibleItem> items;
  // Neither pointer is tested here, so call this only from inside Run's callback, while the window
  // and its tree exist.
  const plat::IAccessibleSource& tree = *p.Window()->Accessible();
  for (int id : plat::ShownAccessibles(tree)) items.push_back(tree.AccessibleItem(id));
  return items;
}

// Ids: the items keep these places for the window's life.
constexpr int CpuId = 0, MemoryId = 1, TextId = 2, CloseId = 3, MinimiseId = 4, GreetingId = 5;

// The memory left free and the percentage the bar must then report as used: 855,000,000 free of
// 900,000,000 leaves 45,000,000 in use, which is 5.
struct THeardLevel {
  uint64_t Avail;  // of 900 MB
  int Value;
};

TEST(Accessibility, TheTreeNamesTheBarsTheTextAndTheMarksWithTheBarsAtTheirLevels) {
  // Memory levels 0, 1 and 20; the processor idle (level 0), then as busy as it gets.
  const std::vector<THeardLevel> cases = {{900000000ull, 0}, {855000000ull, 5}, {0, 100}};
  for (const auto& c : cases) {
    TProgramRun run;
    // Set before Run, so that the first reading the program takes already sees this memory.
    run.Platform.SetMemory(900000000ull, c.Avail);
    run.Run([&] {
      run.Platform.Advance(1000);
      // ASSERT, since the next line dereferences the pointer. Inside a lambda it leaves only the
      // callback: Run still returns and the loop goes on to the next case.
      ASSERT_NE(run.Platform.Window()->Accessible(), nullptr);
      EXPECT_EQ(run.Platform.Window()->Accessible()->AccessibleTitle(), "PULSEGRID");
      const auto items = Children(run.Platform);
      // The indexes up to 4 below rest on this count.
      ASSERT_EQ(items.size(), 5u);
      EXPECT_EQ(items[0].Role, plat::arProgressBar);
      EXPECT_EQ(items[0].Name, "CPU load");
      EXPECT_EQ(items[0].Value, 0);
      EXPECT_EQ(items[1].Role, plat::arProgressBar);
      EXPECT_EQ(items[1].Name, "Memory in use");
      EXPECT_EQ(items[1].Value, c.Value) << c.Avail;
      // The same figure reached from the program's own level, which has 20 steps of 5 %: level 1
      // gives 5, level 20 gives 100.
      EXPECT_EQ(items[1].Value, MemLevel * 5);
      EXPECT_EQ(items[1].ValueText, std::to_string(c.Value) + "%");
      // The bars and the marks are in the focus order; the text is not.
      for (int i : {0, 1, 3, 4}) EXPECT_TRUE(items[static_cast<size_t>(i)].Focusable) << i;
      EXPECT_FALSE(items[2].Focusable);
      EXPECT_EQ(items[2].Role, plat::arText);
      // A megabyte is a million bytes here: 900,000,000 reads as 900, where units of 1,048,576
      // would give 858.
      EXPECT_EQ(items[2].Name, "Total memory 900 MBytes");
      EXPECT_FALSE(items[2].HasAction);
      EXPECT_EQ(items[3].Role, plat::arButton);
      EXPECT_EQ(items[3].Name, "Close");
      EXPECT_TRUE(items[3].HasAction);
      EXPECT_EQ(items[4].Role, plat::arButton);
      EXPECT_EQ(items[4].Name, "Minimise");
      EXPECT_TRUE(items[4].HasAction);

      run.Platform.SetProcessorBusy(100);
      run.Platform.Advance(1000);
      // Listed afresh, because `items` still holds the idle reading of 0.
      EXPECT_EQ(Children(run.Platform)[0].Value, 100);
      EXPECT_EQ(Children(run.Platform)[0].Value, CpuLevel * 5);
    });
  }
}

TEST(Accessibility, TheExtentsAreTheBarsAndMarksInTheWindowsPixelsAtEveryScale) {
  for (int scale : {1, 2, 3}) {
    TProgramRun run;
    // The scale has to be in place before the program starts and lays out its window.
    run.Platform.SetDisplayScale(scale);
    run.Run([&] {
      const auto items = Children(run.Platform);
      ASSERT_EQ(items.size(), 5u);
      // The form's shapes keep unscaled coordinates while the tree answers in window pixels, hence
      // the factor on each side. Shapes 1 to 20 make up the CPU bar, 21 to 40 the memory bar.
      const plat::TRect first = Form1->Shape1->BoundsRect(), last = Form1->Shape20->BoundsRect();
      // One rectangle spans the bar, from the first shape's top left corner to the last one's
      // bottom right.
      EXPECT_EQ(items[0].Bounds, (plat::TRect{first.Left * scale, first.Top * scale, last.Right * scale,
                                             last.Bottom * scale}));
      EXPECT_EQ(items[1].Bounds.Top, Form1->Shape21->Top() * scale);
      EXPECT_EQ(items[1].Bounds.Right, Form1->Shape40->BoundsRect().Right * scale);
      EXPECT_EQ(items[3].Bounds, (plat::TRect{0, 0, 17 * scale, 17 * scale}));
      // At scale 3 the mark runs from 312 to 363 across and from 0 to 51 down.
      EXPECT_EQ(items[4].Bounds, (plat::TRect{104 * scale, 0, 121 * scale, 17 * scale}));
    });
  }
}

TEST(Accessibility, TheGreetingIsHeardByItsTooltipWhileItShows) {
  for (const bool eve : {false, true}) {
    TProgramRun run;
    // One second before midnight: on the 24th the greeting is due from the start, on the 23rd only
    // once the day changes.
    run.Platform.SetNow({2026, 12, eve ? 24 : 23, 23, 59, 59, 0});
    run.Run([&] {
      run.Platform.Advance(10);
      auto items = Children(run.Platform);
      ASSERT_EQ(items.size(), eve ? 6u : 5u);
      if (eve) {
        EXPECT_EQ(items[5].Role, plat::arPicture);
        EXPECT_EQ(items[5].Name, "Merry Xmas!");
        EXPECT_EQ(items[5].Bounds, (plat::TRect{252, 82, 274, 112}));
        // Leaves the callback, not the test: the steps below are for the 23rd alone.
        return;
      }
      // Midnight brings the greeting, and a reader is told once that it shows.
      run.Platform.Window()->AccessibleEvents().clear();
      // Two seconds from 23:59:59 end just after midnight, with time for a tick on the new day.
      run.Platform.Advance(2000);
      items = Children(run.Platform);
      ASSERT_EQ(items.size(), 6u);
      EXPECT_EQ(items[5].Name, "Merry Xmas!");
      // The twinkle repaints the picture every second; only its showing is news.
      const auto& events = run.Platform.Window()->AccessibleEvents();
      EXPECT_EQ(std::count(events.begin(), events.end(), THeardEvent{GreetingId, plat::acShowing}), 1);
      // Together with the count above this rules out news of any other kind, such as a changed
      // name or extent.
      EXPECT_EQ(events.size(), 1u);
    });
  }
}

TEST(Accessibility, AReaderIsToldOfAChangedLevelOnceAndOfAnUnchangedTickNever) {
  TProgramRun run;
  // Half in use, so the bar settles at 50 before the events are cleared.
  run.Platform.SetMemory(900000000ull, 450000000ull);
  run.Run([&] {
    run.Platform.Advance(1000);
    // A reference to the window's live list: it shows later events without being fetched again.
    auto& events = run.Platform.Window()->AccessibleEvents();
    events.clear();
    // A second of ticks that change nothing: nothing to hear.
    run.Platform.Advance(1000);
    EXPECT_TRUE(events.empty());

    // 225 of 900 million free leaves 675 in use, which is 75 %.
    run.Platform.SetMemory(900000000ull, 225000000ull);
    run.Platform.Advance(1000);
    // Comparing the whole list also proves that the CPU bar and the text stayed silent.
    EXPECT_EQ(events, (std::vector<THeardEvent>{{MemoryId, plat::acValue}}));
    EXPECT_EQ(Children(run.Platform)[1].Value, 75);

    // The total changes the text's name (and with its width, its extent).
    events.clear();
    // 200 of 800 million free is still 75 % in use, so the total changes while the bar's level
    // does not. That keeps the text's event apart from the bar's.
    run.Platform.SetMemory(800000000ull, 200000000ull);
    run.Platform.Advance(20);
    EXPECT_EQ(std::count(events.begin(), events.end(), THeardEvent{TextId, plat::acName}), 1);
    EXPECT_EQ(Children(run.Platform)[2].Name, "Total memory 800 MBytes");
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const THeardEvent& e) { return e.Change == plat::acValue; }), 0);

    // A busier processor is heard on the CPU bar.
    events.clear();
    run.Platform.SetProcessorBusy(50);
    run.Platform.Advance(1000);
    // Needed beside the next check, which an empty list would pass as 0 equal to 0.
    EXPECT_FALSE(events.empty());
    // How many events there are is left open; each must be a new value of the CPU bar.
    EXPECT_EQ(std::count(events.begin(), events.end(), THeardEvent{CpuId, plat::acValue}),
              static_cast<std::ptrdiff_t>(events.size()));
    EXPECT_EQ(Children(run.Platform)[0].Value, CpuLevel * 5);
  });
}

TEST(Accessibility, ADragIsHeardAsTheWindowsNewExtent) {
  TProgramRun run;
  run.Run([&] {
    auto& events = run.Platform.Window()->AccessibleEvents();
    events.clear();
    // The press lands on the title strip, clear of both marks, so it starts a drag of 40 across
    // and 30 down.
    run.Platform.MouseDown(plat::mbLeft, 60, 10);
    run.Platform.MouseMove(60 + 40, 10 + 30);
    run.Platform.MouseUp(plat::mbLeft, 60 + 40, 10 + 30);
    EXPECT_GE(std::count(events.begin(), events.end(), THeardEvent{plat::AccessibleWindow, plat::acBounds}), 1);
    // The number of moves told is open, but nothing else may be told; the check above makes sure
    // there was at least one.
    EXPECT_EQ(events.size(),
              static_cast<size_t>(std::count(events.begin(), events.end(), THeardEvent{plat::AccessibleWindow, plat::acBounds})));
  });
}

TEST(Accessibility, TheMarksActionsCloseAndMinimiseAsAClickDoes) {
  TProgramRun minimise;
  minimise.Run([&] {
    plat::IAccessibleSource& tree = *minimise.Platform.Window()->Accessible();
    // A bar, the text and an id that names no item: the action answers false and, as checked
    // below, leaves the window as it was.
    EXPECT_FALSE(tree.AccessibleAction(MemoryId));
    EXPECT_FALSE(tree.AccessibleAction(TextId));
    EXPECT_FALSE(tree.AccessibleAction(99));
    EXPECT_FALSE(minimise.Platform.Minimised());
    EXPECT_TRUE(tree.AccessibleAction(MinimiseId));
    EXPECT_TRUE(minimise.Platform.Minimised());
    EXPECT_FALSE(minimise.Platform.Quitting());
    // Minimising does not end the program, so the run is closed here.
    minimise.Platform.RequestClose();
  });

  // A run of its own, since Close ends the program.
  TProgramRun close;
  // The stored place the window starts from, which the drag below then moves.
  close.Platform.Store().SetDword(Key, "l", 300);
  close.Platform.Store().SetDword(Key, "t", 200);
  const int code = close.Run([&] {
    close.Platform.MouseDown(plat::mbLeft, 60, 10);
    close.Platform.MouseMove(60 + 40, 10 + 30);
    close.Platform.MouseUp(plat::mbLeft, 60 + 40, 10 + 30);
    EXPECT_TRUE(close.Platform.Window()->Accessible()->AccessibleAction(CloseId));
    EXPECT_TRUE(close.Platform.Quitting());
  });
  EXPECT_EQ(code, 0);
  // 300 + 40 and 200 + 30: the reader's Close saves the dragged place, as an ordinary close does.
  EXPECT_EQ(close.Platform.Store().Dword(Key, "l"), 340);
  EXPECT_EQ(close.Platform.Store().Dword(Key, "t"), 230);
}

TEST(Accessibility, TheWindowIsActiveOnlyWhileItIsAndActivationPutsTheFocusOnTheCpuBar) {
  TProgramRun run;
  run.Run([&] {
    const plat::IAccessibleSource& tree = *run.Platform.Window()->Accessible();
    auto& events = run.Platform.Window()->AccessibleEvents();
    // Until it is activated, the window itself is given as the focus and no item claims it.
    EXPECT_FALSE(tree.AccessibleActive());
    EXPECT_EQ(tree.AccessibleFocus(), plat::AccessibleWindow);
    EXPECT_FALSE(Children(run.Platform)[0].Focused);

    events.clear();
    run.Platform.Activate(true);
    EXPECT_TRUE(tree.AccessibleActive());
    EXPECT_EQ(tree.AccessibleFocus(), CpuId);
    EXPECT_TRUE(Children(run.Platform)[0].Focused);
    // The order counts: the window is told active first, then the item that has the focus.
    EXPECT_EQ(events, (std::vector<THeardEvent>{{plat::AccessibleWindow, plat::acActive}, {CpuId, plat::acFocus}}));

    // Moves the focus off the CPU bar, so that coming back to the place it was left can be told
    // from starting over at the first item.
    run.Platform.Key(plat::vkTab);
    events.clear();
    run.Platform.Activate(false);
    EXPECT_FALSE(tree.AccessibleActive());
    EXPECT_EQ(tree.AccessibleFocus(), plat::AccessibleWindow);
    EXPECT_FALSE(Children(run.Platform)[1].Focused);
    // Losing activation is a single event; the focus leaving the item is not told separately.
    EXPECT_EQ(events, (std::vector<THeardEvent>{{plat::AccessibleWindow, plat::acActive}}));
    // Keys reach an inactive window only by mistake: they move nothing.
    run.Platform.Key(plat::vkTab);

    // Back again, the focus is where it was left.
    events.clear();
    run.Platform.Activate(true);
    // Still the memory bar: had the Tab sent while inactive counted, this would be Close.
    EXPECT_EQ(tree.AccessibleFocus(), MemoryId);
    EXPECT_EQ(events, (std::vector<THeardEvent>{{plat::AccessibleWindow, plat::acActive}, {MemoryId, plat::acFocus}}));
    run.Platform.RequestClose();
  });
}

TEST(Accessibility, TabShiftTabAndTheArrowsGoRoundTheBarsAndTheMarks) {
  // A key press and the item that must hold the focus afterwards. The steps build on one another,
  // so a change to one shifts the start of those after it.
  struct TStep {
    plat::TKey Key;
    bool Shift;
    int Focus;
  };
  // From the CPU bar; the text and (on the eve) the greeting are never in the way.
  const std::vector<TStep> steps = {
      {plat::vkTab, false, MemoryId},    {plat::vkTab, false, CloseId}, {plat::vkTab, false, MinimiseId},
      {plat::vkTab, false, CpuId},       {plat::vkTab, true, MinimiseId}, {plat::vkLeft, false, CloseId},
      {plat::vkUp, false, MemoryId},     {plat::vkRight, false, CloseId}, {plat::vkDown, false, MinimiseId},
      {plat::vkDown, false, CpuId},      {plat::vkSpace, false, CpuId},   {plat::vkReturn, false, CpuId},
  };
  TProgramRun run;
  // The eve, so that the greeting is in the tree and the steps prove that the focus passes it by.
  run.Platform.SetNow({2026, 12, 24, 12, 0, 0, 0});
  run.Run([&] {
    run.Platform.Advance(10);
    ASSERT_EQ(Children(run.Platform).size(), 6u);
    run.Platform.Activate(true);
    const plat::IAccessibleSource& tree = *run.Platform.Window()->Accessible();
    auto& events = run.Platform.Window()->AccessibleEvents();
    // The keyboard changes nothing a sighted user sees: no step paints.
    const uint64_t presents = run.Platform.Window()->Presents();
    for (const TStep& step : steps) {
      // Read before the key goes in, to tell a real move from a key that leaves the focus alone.
      const int before = tree.AccessibleFocus();
      events.clear();
      run.Platform.Key(step.Key, step.Shift);
      EXPECT_EQ(tree.AccessibleFocus(), step.Focus) << step.Key << " " << step.Shift;
      // Only a real move is told; Enter and Space on a bar press nothing.
      if (step.Focus != before)
        EXPECT_EQ(events, (std::vector<THeardEvent>{{step.Focus, plat::acFocus}}));
      else
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(run.Platform.Window()->Presents(), presents);
    EXPECT_FALSE(run.Platform.Minimised());
    EXPECT_FALSE(run.Platform.Quitting());
    run.Platform.RequestClose();
  });
}

TEST(Accessibility, EnterOrSpaceOnAMarkPressesIt) {
  TProgramRun minimise;
  minimise.Run([&] {
    minimise.Platform.Activate(true);
    // From the CPU bar three Tabs lead over the memory bar and Close to Minimise.
    for (int i = 0; i < 3; ++i) minimise.Platform.Key(plat::vkTab);
    minimise.Platform.Key(plat::vkSpace);
    EXPECT_TRUE(minimise.Platform.Minimised());
    minimise.Platform.RequestClose();
  });

  TProgramRun close;
  close.Platform.Store().SetDword(Key, "l", 300);
  close.Platform.Store().SetDword(Key, "t", 200);
  const int code = close.Run([&] {
    close.Platform.MouseDown(plat::mbLeft, 60, 10);
    close.Platform.MouseMove(60 + 10, 10 + 20);
    close.Platform.MouseUp(plat::mbLeft, 60 + 10, 10 + 20);
    // The keys below need an active window: an inactive one ignores them.
    close.Platform.Activate(true);
    // Backwards from the CPU bar the round wraps to Minimise, and the second step reaches Close.
    close.Platform.Key(plat::vkTab, true);
    close.Platform.Key(plat::vkTab, true);
    close.Platform.Key(plat::vkReturn);
    EXPECT_TRUE(close.Platform.Quitting());
  });
  EXPECT_EQ(code, 0);
  // 300 + 10 and 200 + 20: closing by keyboard saves the dragged place too.
  EXPECT_EQ(close.Platform.Store().Dword(Key, "l"), 310);
  EXPECT_EQ(close.Platform.Store().Dword(Key, "t"), 220);
}

TEST(Accessibility, TheHitTestFindsTheUppermostShowingItem) {
  TProgramRun run;
  run.Platform.SetNow({2026, 12, 24, 12, 0, 0, 0});
  run.Run([&] {
    run.Platform.Advance(10);
    const plat::IAccessibleSource& tree = *run.Platform.Window()->Accessible();
    // The middle by whole-number division: the Close mark, 0 to 17 both ways, gives (8, 8).
    const auto centre = [&](int id) {
      const plat::TRect r = tree.AccessibleItem(id).Bounds;
      return plat::TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    // The text is not in this list, as the greeting may lie over it; their overlap is judged
    // below.
    for (int id : {CpuId, MemoryId, CloseId, MinimiseId, GreetingId}) {
      const plat::TPoint at = centre(id);
      EXPECT_EQ(tree.AccessibleAt(at.X, at.Y), id) << id;
    }
    EXPECT_EQ(tree.AccessibleAt(60, 8), plat::AccessibleWindow);  // the title strip
    // A point outside the window finds the window itself, not an error or an item.
    EXPECT_EQ(tree.AccessibleAt(-1, -1), plat::AccessibleWindow);
    // Where the greeting covers the text, the greeting is what is there.
    const plat::TRect text = tree.AccessibleItem(TextId).Bounds, tree5 = tree.AccessibleItem(GreetingId).Bounds;
    const plat::TRect both = plat::IntersectRect(text, tree5);
    // The two need not meet; without an overlap there is no point to test.
    if (!both.Empty()) {
      EXPECT_EQ(tree.AccessibleAt(both.Left, both.Top), GreetingId);
    }
    run.Platform.RequestClose();
  });
}

TEST(Accessibility, TheTopMostItemIsCheckedOnceChosen) {
  TProgramRun run;
  run.Run([&] {
    run.Platform.MouseDown(plat::mbRight, 200, 60);
    run.Platform.MouseUp(plat::mbRight, 200, 60);
    // ASSERT, since back() on an empty list of menus is undefined.
    ASSERT_TRUE(run.Platform.MenuOpen());
    EXPECT_FALSE(run.Platform.Menus().back().Checked.at(0));
    run.Platform.ChooseMenuItem(0);
    // The menu is opened again because the tick is read from the newest menu, the last in the
    // list.
    run.Platform.MouseDown(plat::mbRight, 200, 60);
    run.Platform.MouseUp(plat::mbRight, 200, 60);
    ASSERT_TRUE(run.Platform.MenuOpen());
    EXPECT_EQ(run.Platform.Menus().back().Items.at(0), "Top Most");
    EXPECT_TRUE(run.Platform.Menus().back().Checked.at(0));
    // -1 closes the menu with nothing chosen.
    run.Platform.ChooseMenuItem(-1);
    run.Platform.RequestClose();
  });
}

TEST(Accessibility, AReadersPressIsRefusedWhileABoxOrTheMenuIsOpenAndACloseRunsOnce) {
  // A failed save's box is open: neither the reader's Close nor the window manager's starts
  // the close again, and no second box is stacked on the first.
  TProgramRun run;
  // Closing saves the place; with this write failing, the close puts up the box that the hook
  // below acts under.
  run.Platform.Store().FailWriteOf = "t";
  // Both start as true, so the checks after the run fail if the hook was never called.
  bool couldAct = true, acted = true;
  run.Platform.WhileBoxOpen = [&] {
    plat::IAccessibleSource& tree = *run.Platform.Window()->Accessible();
    couldAct = tree.AccessibleCanAct(CloseId);
    acted = tree.AccessibleAction(CloseId);
    run.Platform.RequestClose();
    run.Platform.Activate(true);
    run.Platform.Key(plat::vkReturn);
  };
  const int code = run.Run([&] { run.Platform.RequestClose(); });
  // A failed save is reported in the box but does not change the exit code.
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(couldAct);
  EXPECT_FALSE(acted);
  // A close started again would fail to save again and add a second box.
  EXPECT_EQ(run.Platform.MessageBoxes().size(), 1u);

  // The menu is open: Minimise is refused as a click on its mark would be.
  TProgramRun menu;
  menu.Run([&] {
    plat::IAccessibleSource& tree = *menu.Platform.Window()->Accessible();
    // Allowed before the menu opens, so the refusal below is owed to the menu.
    EXPECT_TRUE(tree.AccessibleCanAct(MinimiseId));
    // Set before the right click, which is what opens the menu and lets this run.
    menu.Platform.WhileMenuOpen = [&] {
      couldAct = tree.AccessibleCanAct(MinimiseId);
      acted = tree.AccessibleAction(MinimiseId);
    };
    menu.Platform.MouseDown(plat::mbRight, 200, 60);
    menu.Platform.MouseUp(plat::mbRight, 200, 60);
    EXPECT_FALSE(couldAct);
    EXPECT_FALSE(acted);
    EXPECT_FALSE(menu.Platform.Minimised());
    menu.Platform.ChooseMenuItem(-1);
    menu.Platform.RequestClose();
  });
}

}  // namespace
