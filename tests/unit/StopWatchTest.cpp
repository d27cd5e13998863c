/*
 * Runs a TStopWatch on a tick counter that the tests move by hand, so spans are exact and no test
 * waits. Start marks the beginning, ElapsedTime follows the counter until Stop fixes it, and Stop
 * also writes the text to the label if one is set.
 */
#include "Stopw.h"
#include "ToolkitFixture.h"

namespace {

class StopWatchTest : public ToolkitTest {
 protected:
  // Members are built in this order, so Owner exists before the stopwatch is given its address.
  TComponent Owner{nullptr};
  TStopWatch* Watch = new TStopWatch(&Owner);
};

TEST_F(StopWatchTest, ANewStopWatchReadsZeroAndShowsZeroWhenStopped) {
  auto* label = new TLabel(&Owner);
  Watch->SetDisplayLabel(label);
  EXPECT_EQ(Watch->ElapsedTime(), 0);
  Watch->Stop();
  EXPECT_EQ(Watch->ElapsedTime(), 0);
  EXPECT_EQ(label->Caption(), "0時間  0分  0秒000");
}

TEST_F(StopWatchTest, ElapsedTextSplitsHoursMinutesSecondsAndMilliseconds) {
  // 65535 seconds, or 18:12:15, is the longest time the text can show; one second more wraps to
  // zero.
  const std::vector<std::pair<uint32_t, const char*>> cases = {
      {59999, "0時間  0分 59秒999"},
      {3600000 + 120000 + 5007, "1時間  2分  5秒007"},
      {65536000, "0時間  0分  0秒000"},  // whole seconds are held in 16 bits
      {65535999, "18時間 12分 15秒999"},
  };
  for (const auto& [ms, text] : cases) {
    P.SetTickBase(1000);
    Watch->Start();
    P.Advance(ms);
    Watch->Stop();
    EXPECT_EQ(Watch->ElapsedText(), text) << ms;
  }
}

TEST_F(StopWatchTest, RunsWhileStartedStaysFixedAfterStopAndRestartsFromZero) {
  Watch->Start();
  P.Advance(250);
  EXPECT_EQ(Watch->ElapsedTime(), 250);
  P.Advance(50);
  Watch->Stop();
  P.Advance(500);
  EXPECT_EQ(Watch->ElapsedTime(), 300);
  // A second Stop must not measure again, or the 500 ms since the first would be added.
  Watch->Stop();
  EXPECT_EQ(Watch->ElapsedTime(), 300);
  Watch->Start();
  EXPECT_EQ(Watch->ElapsedTime(), 0);
  P.Advance(20);
  // Starting a running stopwatch discards the 20 ms so far; only the 5 ms after it count.
  Watch->Start();
  P.Advance(5);
  EXPECT_EQ(Watch->ElapsedTime(), 5);
}

TEST_F(StopWatchTest, ASpanAcrossTheTickCounterWrapIsStillTrue) {
  // The counter passes zero and ends at 0x100. Subtracting modulo 2^32 still gives 0x200, where a
  // signed or wider difference would be far off.
  P.SetTickBase(0xFFFFFF00u);
  Watch->Start();
  P.Advance(0x200);
  Watch->Stop();
  EXPECT_EQ(Watch->ElapsedTime(), 0x200);
}

TEST_F(StopWatchTest, ForgetsItsLabelWhenTheLabelIsDestroyed) {
  auto* label = new TLabel(&Owner);
  Watch->SetDisplayLabel(label);
  delete label;
  EXPECT_EQ(Watch->DisplayLabel(), nullptr);
  Watch->Start();
  Watch->Stop();  // must not touch the destroyed label
  EXPECT_EQ(Watch->ElapsedTime(), 0);
}

}  // namespace
