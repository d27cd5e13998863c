#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Registry.h"
#include "Unit1.h"

namespace {

const std::string Key = "Software\\tarnwick\\vessk";

std::vector<std::string> BoxTexts(const headless::THeadlessPlatform& p) {
  std::vector<std::string> texts;
  for (const auto& box : p.MessageBoxes()) texts.push_back(box.Text);
  return texts;
}

TEST(Position, AFirstStartUsesTheDefaultPlaceSilentlyAndTheCloseSavesIt) {
  TProgramRun run;
  run.Run([&] {
    EXPECT_EQ(Form1->Left(), 512);
    run.Platform.MouseDown(mbLeft, 60, 10);
    run.Platform.MouseMove(60 - 700, 10 - 600);
    run.Platform.MouseUp(mbLeft, 60 - 700, 10 - 600);
    run.Platform.RequestClose();
  });
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), -188);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), -88);
}

TEST(Position, ASavedPlaceReplacesTheDefaultUnclampedEvenOffScreen) {
  for (auto [l, t] : {std::pair{-300, -50}, std::pair{5000, 4000}, std::pair{0, 0}}) {
    TProgramRun run;
    run.Platform.Store().SetDword(Key, "l", l);
    run.Platform.Store().SetDword(Key, "t", t);
    run.Run([&] { EXPECT_EQ(run.Platform.Window()->Bounds(), (plat::TRect{l, t, l + 274, t + 112})); });
  }
}

struct TBadValue {
  const char* Name;
  uint32_t Type;
  std::vector<uint8_t> Data;
  const char* Message;
};

TEST(Position, ABadValueIsReportedAndTheBarsAreStillLaidOut) {
  const std::vector<TBadValue> cases = {
      {"t", 0, {}, "'t' の取得に失敗しました."},  // "t" missing
      {"l", REG_SZ, {'a', 'b', 'c', 0}, "'l' のﾃﾞｰﾀ型が不正です."},
      {"l", REG_SZ, {'a', 'b', 'c', 'd', 0}, "'l' の取得に失敗しました."},
      {"l", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 9}, "'l' のﾃﾞｰﾀ型が不正です."},
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetMemory(400000000, 100000000);
    auto& store = run.Platform.Store();
    store.SetDword(Key, "l", 70);
    store.SetDword(Key, "t", 80);
    if (c.Type == 0)
      store.Keys[Key].erase(c.Name);
    else
      store.Keys[Key][c.Name] = {c.Type, c.Data};
    run.Run([&] {
      EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{c.Message});
      EXPECT_EQ(run.Platform.MessageBoxes()[0].Caption, "PULSEGRID");
      // An "l" read before the failure stays applied.
      EXPECT_EQ(Form1->Left(), std::string(c.Name) == "t" ? 70 : 512);
      EXPECT_EQ(Form1->Top(), 512);
      EXPECT_EQ(Form1->MemBar()[19]->Left(), 241);
      EXPECT_EQ(Form1->MemBar()[19]->Brush().Color(), 0x0200FF00u);
      run.Platform.Advance(10);
      EXPECT_EQ(Form1->Label1->Caption(), "400 MBytes");
      run.Platform.RequestClose();
    });
    // The next close heals the value.
    EXPECT_EQ(store.Dword(Key, "l"), std::string(c.Name) == "t" ? 70 : 512);
    EXPECT_EQ(store.Dword(Key, "t"), 512);
  }
}

TEST(Position, AKeyThatCannotBeOpenedIsSilentAtStartAndAtClose) {
  TProgramRun run;
  run.Platform.Store().SetDword(Key, "l", 1);
  run.Platform.Store().SetDword(Key, "t", 2);
  run.Platform.Store().FailOpen = true;
  const int code = run.Run([&] {
    EXPECT_EQ(Form1->Left(), 512);
    run.Platform.RequestClose();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
  run.Platform.Store().FailOpen = false;
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 1);
}

TEST(Position, AWriteFailureIsReportedAndTheProgramStillEnds) {
  TProgramRun run;
  run.Platform.Store().SetDword(Key, "l", 1);
  run.Platform.Store().SetDword(Key, "t", 2);
  run.Platform.Store().FailWriteOf = "t";
  const int code = run.Run([&] { run.Platform.RequestClose(); });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(run.Platform.Quitting());
  EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{"'t' の設定に失敗しました."});
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 1);  // written before the failure: kept
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 2);
}

}  // namespace
