// The monitors as the server's replies give them: RandR's GetMonitors and Xinerama's
// QueryScreens, whole and cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "x11/Extensions.h"

namespace plat::x11 {
namespace {

// Builds a server reply field by field, in this machine's own byte order, so that a test can state
// a count that differs from what follows it.
class TReply {
 public:
  // The 32 bytes every reply starts with; the count at `countAt`.
  TReply(size_t countAt, uint32_t count) : FBytes(32) {
    FBytes[0] = 1;
    std::memcpy(&FBytes[countAt], &count, sizeof count);
  }
  // The type of the argument sets how many bytes go in, so a value passed without an explicit type
  // must already have the field's width.
  template <typename T>
  TReply& Add(T value) {
    const size_t at = FBytes.size();
    FBytes.resize(at + sizeof value);
    std::memcpy(&FBytes[at], &value, sizeof value);
    return *this;
  }
  // A RandR monitor: name, primary, automatic, its outputs, the area, the millimetres.
  TReply& Monitor(bool primary, int16_t x, int16_t y, uint16_t width, uint16_t height, uint16_t outputs) {
    // The fixed fields take 24 bytes and each output adds 4, so the next monitor starts 24 + 4 *
    // outputs further on.
    Add<uint32_t>(0x123).Add<uint8_t>(primary).Add<uint8_t>(1).Add<uint16_t>(outputs);
    Add(x).Add(y).Add(width).Add(height).Add<uint32_t>(500).Add<uint32_t>(300);
    for (uint16_t i = 0; i < outputs; ++i) Add<uint32_t>(0x40 + i);
    return *this;
  }
  TReply& Screen(int16_t x, int16_t y, uint16_t width, uint16_t height) { return Add(x).Add(y).Add(width).Add(height); }
  // Drops `cut` bytes from the end, which must be no more than there are.
  std::vector<uint8_t> Bytes(size_t cut = 0) const { return {FBytes.begin(), FBytes.end() - static_cast<long>(cut)}; }

 private:
  std::vector<uint8_t> FBytes;
};

TEST(MonitorReplies, RandrMonitorsAreReadPastTheirOutputsWithThePrimaryMarked) {
  const TReply reply = TReply(12, 2).Monitor(false, -1280, 0, 1280, 1024, 2).Monitor(true, 0, 0, 1920, 1080, 1);
  // Areas are left, top, right, bottom: x -1280 with width 1280 ends at 0. The first monitor's two
  // outputs have to be stepped over to find the second.
  const std::vector<TMonitor> expected = {{{-1280, 0, 0, 1024}, false}, {{0, 0, 1920, 1080}, true}};
  EXPECT_EQ(ParseRandrMonitors(reply.Bytes()), expected);
}

TEST(MonitorReplies, ACountThatRunsPastTheReplyGivesOnlyWhatIsThere) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Reply;
    size_t Monitors;
  };
  // The first monitor takes 36 bytes and the second 24; cutting 4 leaves the second with 20, too
  // few to count.
  const TReply two = TReply(12, 2).Monitor(true, 0, 0, 800, 600, 3).Monitor(false, 800, 0, 800, 600, 0);
  // Where 60000 outputs are claimed, the cut leaves 8 bytes of them: the monitor's own fields are
  // whole, so it still counts.
  const TCase cases[] = {
      {"a count of 1000 with two monitors", TReply(12, 1000).Monitor(true, 0, 0, 800, 600, 0).Monitor(false, 800, 0, 800, 600, 0).Bytes(), 2},
      {"the second monitor cut short", two.Bytes(4), 1},
      {"outputs past the end", TReply(12, 1).Monitor(true, 0, 0, 800, 600, 60000).Bytes(60000 * 4 - 8), 1},
      {"only the header", TReply(12, 5).Bytes(), 0},
      {"shorter than a header", TReply(12, 5).Bytes(8), 0},
      {"nothing", {}, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseRandrMonitors(c.Reply).size(), c.Monitors) << c.Name;
}

TEST(MonitorReplies, XineramaScreensMakeTheFirstThePrimaryAndStopAtTheReplysEnd) {
  const TReply reply = TReply(8, 3).Screen(0, 0, 1024, 768).Screen(1024, -100, 1280, 1024).Screen(0, 768, 640, 480);
  const std::vector<TMonitor> expected = {
      {{0, 0, 1024, 768}, true}, {{1024, -100, 2304, 924}, false}, {{0, 768, 640, 1248}, false}};
  EXPECT_EQ(ParseXineramaScreens(reply.Bytes()), expected);
  // A screen is 8 bytes, so 2 bytes less leaves 6 of the third and only two count.
  EXPECT_EQ(ParseXineramaScreens(reply.Bytes(2)).size(), 2u);
  EXPECT_EQ(ParseXineramaScreens(TReply(8, 70000).Screen(0, 0, 10, 10).Bytes()).size(), 1u);
  EXPECT_TRUE(ParseXineramaScreens(std::vector<uint8_t>(31)).empty());
}

}  // namespace
}  // namespace plat::x11
