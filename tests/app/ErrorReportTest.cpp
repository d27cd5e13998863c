#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Registry.h"
#include "Unit1.h"

using toolkit::mbLeft;
using toolkit::REG_SZ;

namespace {


// A machine with no text library: neither the error box nor a tooltip can be shown.
TEST(ErrorReport, WithoutErrorBoxOrHintTheErrorsGoToStandardErrorAndTheCloseStillSavesThePlace) {
  TProgramRun run;
  run.Platform.FailMessageBox = "cannot load the text library";
  run.Platform.FailHint = "no font for the hint";
  run.Platform.SetNow({2026, 12, 24, 9, 0, 0, 0});
  run.Platform.SetMemory(400000000, 100000000);
  run.Platform.Store().SetDword(Key, "t", 80);
  run.Platform.Store().Keys[Key]["l"] = {REG_SZ, {'a', 'b', 'c', 0}};
  testing::internal::CaptureStderr();
  const int code = run.Run([&] {
    run.Platform.MouseMove(260, 95);  // onto the tree, whose tooltip fails
    run.Platform.Advance(TForm::HintPause);
    // Still running: the timers tick and a drag moves the window.
    EXPECT_FALSE(Form1->MemBar()[19]->Visible());
    run.Platform.SetMemory(400000000, 0);
    run.Platform.Advance(10);
    EXPECT_TRUE(Form1->MemBar()[19]->Visible());
    run.Platform.MouseDown(mbLeft, 60, 10);
    run.Platform.MouseMove(160, 30);
    run.Platform.MouseUp(mbLeft, 160, 30);
    run.Platform.RequestClose();
  });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
  EXPECT_NE(errors.find("'l' のﾃﾞｰﾀ型が不正です"), std::string::npos) << errors;
  EXPECT_NE(errors.find("no font for the hint"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cannot load the text library"), std::string::npos) << errors;
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 612);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 532);
}

}  // namespace
