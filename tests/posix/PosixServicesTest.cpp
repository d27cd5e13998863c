#include <gtest/gtest.h>

#include <string>

#include "posix/DateSettings.h"
#include "posix/Memory.h"
#include "posix/Processor.h"

namespace plat::posix {
namespace {

struct TMemInfoCase {
  const char* Name;
  const char* Text;
  uint64_t Total;
  uint64_t Available;
};

class MemInfoTest : public ::testing::TestWithParam<TMemInfoCase> {};

TEST_P(MemInfoTest, ReadsTotalAndAvailableInBytes) {
  const auto& c = GetParam();
  auto status = ParseMemInfo(c.Text);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->TotalPhys, c.Total);
  EXPECT_EQ(status->AvailPhys, c.Available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemInfoTest,
    ::testing::Values(
        TMemInfoCase{"Modern",
                     "MemTotal:       16303412 kB\nMemFree:         1000000 kB\nMemAvailable:   "
                     "11702236 kB\nBuffers:          100000 kB\nCached:          2000000 kB\n",
                     16303412ull * 1024, 11702236ull * 1024},
        // Old kernels: estimated from free, buffers and page cache; SwapCached is not Cached.
        TMemInfoCase{"NoMemAvailable",
                     "MemTotal:        2048000 kB\nMemFree:          300000 kB\nBuffers:           20000 "
                     "kB\nCached:           400000 kB\nSwapCached:        77777 kB\n",
                     2048000ull * 1024, 720000ull * 1024},
        // Beyond 4 GiB in bytes and beyond 32 bits in kB.
        TMemInfoCase{"Huge", "MemTotal: 8589934592 kB\nMemAvailable: 4294967297 kB\n", 8589934592ull * 1024,
                     4294967297ull * 1024},
        // A read that stopped inside a line must not yield its truncated number.
        TMemInfoCase{"CutShort", "MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 5", 1000ull * 1024,
                     10ull * 1024}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MemInfo, WithoutMemTotalIsUnreadable) {
  EXPECT_FALSE(ParseMemInfo("MemFree: 10 kB\nMemAvailable: 5 kB\n").has_value());
  EXPECT_FALSE(ParseMemInfo("").has_value());
  EXPECT_FALSE(ParseMemInfo("MemTotal: kB\n").has_value());
}

TEST(MemInfo, ReaderSeesThisMachine) {
  const TMemoryStatus status = TMemoryReader().Read();
  EXPECT_GT(status.TotalPhys, 0u);
  EXPECT_LE(status.AvailPhys, status.TotalPhys);
}

TEST(ProcStat, BusyLeavesOutIdleAndIowait) {
  // user nice system idle iowait irq softirq steal guest guest_nice
  auto times = ParseProcStat("cpu  10 20 30 400 50 6 7 8 9 10\ncpu0 1 2 3 4 5 6 7 8 9 10\n");
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->Total, 531u);  // guest time is already in user time
  EXPECT_EQ(times->Busy, 81u);
}

TEST(ProcStat, OldKernelsWithFourFields) {
  auto times = ParseProcStat("cpu 1 2 3 4\n");
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->Total, 10u);
  EXPECT_EQ(times->Busy, 6u);
}

TEST(ProcStat, RejectsOtherText) {
  EXPECT_FALSE(ParseProcStat("cpu0 1 2 3 4\n").has_value());
  EXPECT_FALSE(ParseProcStat("cpu  1 2 3 4").has_value());  // no complete line
  EXPECT_FALSE(ParseProcStat("intr 1 2 3 4\n").has_value());
}

struct TDateCase {
  const char* Format;
  char Separator;
  const char* Pattern;
};

class DateFormatTest : public ::testing::TestWithParam<TDateCase> {};

TEST_P(DateFormatTest, ConvertsLocaleFormat) {
  const auto& c = GetParam();
  const TDateSettings settings = DateSettingsFromFormat(c.Format);
  EXPECT_EQ(settings.DateSeparator, c.Separator) << c.Format;
  EXPECT_EQ(settings.ShortDateFormat, c.Pattern) << c.Format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateFormatTest,
    ::testing::Values(TDateCase{"%m/%d/%y", '/', "M/d/yy"}, TDateCase{"%D", '/', "M/d/yy"},
                      TDateCase{"%Y-%m-%d", '-', "yyyy-MM-dd"}, TDateCase{"%F", '-', "yyyy-MM-dd"},
                      TDateCase{"%d.%m.%Y", '.', "dd.MM.yyyy"}, TDateCase{"%d/%m/%y", '/', "dd/MM/yy"},
                      TDateCase{"%d-%m-%Y", '-', "dd-MM-yyyy"},
                      // First separator wins; trailing text is dropped.
                      TDateCase{"%Y. %m. %d.", '.', "yyyy.MM.dd"},
                      // Padding flags and alternative-era modifiers.
                      TDateCase{"%-m/%-d/%Ey", '/', "M/d/yy"}, TDateCase{"%e.%m.%Y", '.', "dd.MM.yyyy"},
                      // Non-ASCII separators are no use as a one-byte separator.
                      TDateCase{"%Y年%m月%d日", '/', "yyyy/MM/dd"},
                      // Not a usable date: the defaults.
                      TDateCase{"", '/', "yyyy/MM/dd"}, TDateCase{"%x", '/', "yyyy/MM/dd"},
                      TDateCase{"%d %B %Y", '/', "yyyy/MM/dd"}, TDateCase{"%m/%d", '/', "yyyy/MM/dd"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace plat::posix
