/*
 * Checks the Linux services behind the program: memory figures, processor times and the locale's
 * date format. Literal text goes straight into the parsers ParseMemInfo, ParseProcStat and
 * DateSettingsFromFormat, while the MemInfoFile tests put text into a temporary file and read it
 * through TMemoryReader. The two memory paths report trouble differently: the parser returns an
 * empty optional, the reader a status whose figures are zero. Apart from ReaderSeesThisMachine,
 * which needs a system with readable memory figures, the expected values follow from the text
 * given.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "posix/DateSettings.h"
#include "posix/Memory.h"
#include "posix/Processor.h"

namespace plat::posix {
namespace {

// One memory text with the figures expected from it. Total and Available are in bytes although the
// text counts in kB, so the cases write them as kB times 1024.
struct TMemInfoCase {
  const char* Name;
  const char* Text;
  uint64_t Total;
  uint64_t Available;
};

class MemInfoTest : public ::testing::TestWithParam<TMemInfoCase> {};

// The ASSERT ends the test when nothing was parsed, so the empty optional is not dereferenced
// below it.
TEST_P(MemInfoTest, ReadsTotalAndAvailableInBytes) {
  const auto& c = GetParam();
  auto status = ParseMemInfo(c.Text);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->TotalPhys, c.Total);
  EXPECT_EQ(status->AvailPhys, c.Available);
}

// Without MemAvailable the expected figure is a sum: 300000 + 20000 + 400000 = 720000 kB. In
// CutShort the last line has no newline, so its 5 is dropped and the estimate falls back to
// MemFree, 10 kB, with the missing Buffers and Cached counting as nothing. The last argument makes
// Name part of the test's name, so names must be unique and hold only letters, digits and
// underscores.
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

// The total is required even when the free figures are good. A MemTotal line with a unit but no
// digits counts as missing, not as zero.
TEST(MemInfo, WithoutMemTotalIsUnreadable) {
  EXPECT_FALSE(ParseMemInfo("MemFree: 10 kB\nMemAvailable: 5 kB\n").has_value());
  EXPECT_FALSE(ParseMemInfo("").has_value());
  EXPECT_FALSE(ParseMemInfo("MemTotal: kB\n").has_value());
}

// The real figures differ between machines and moments, so only their relation is checked: a total
// above zero and no more available than that.
TEST(MemInfo, ReaderSeesThisMachine) {
  const TMemoryStatus status = TMemoryReader().Read();
  EXPECT_GT(status.TotalPhys, 0u);
  EXPECT_LE(status.AvailPhys, status.TotalPhys);
}

// What the program reads, through the reader it uses, from a file standing in for
// /proc/meminfo. A 2.6-era kernel's file, longer than the reader's buffer: no MemAvailable.
constexpr const char* OldKernel =
    "MemTotal:        1019768 kB\nMemFree:          118660 kB\nBuffers:           92792 kB\n"
    "Cached:           588108 kB\nSwapCached:            0 kB\nActive:           430768 kB\n"
    "Inactive:         370912 kB\nActive(anon):     121004 kB\nInactive(anon):      280 kB\n"
    "Active(file):     309764 kB\nInactive(file):   370632 kB\nUnevictable:           0 kB\n"
    "Mlocked:               0 kB\nSwapTotal:       2064376 kB\nSwapFree:        2064376 kB\n"
    "Dirty:                56 kB\nWriteback:             0 kB\nAnonPages:        120812 kB\n"
    "Mapped:            33780 kB\nShmem:               488 kB\nSlab:              70832 kB\n"
    "SReclaimable:      56560 kB\nSUnreclaim:        14272 kB\nKernelStack:        1480 kB\n"
    "PageTables:         5112 kB\nNFS_Unstable:          0 kB\nBounce:                0 kB\n"
    "WritebackTmp:          0 kB\nCommitLimit:     2574260 kB\nCommitted_AS:     411428 kB\n"
    "VmallocTotal:   34359738367 kB\nVmallocUsed:      272540 kB\nVmallocChunk:   34359462396 kB\n"
    "HardwareCorrupted:     0 kB\nAnonHugePages:     20480 kB\nHugePages_Total:       0\n"
    "HugePages_Free:        0\nHugePages_Rsvd:        0\nHugePages_Surp:        0\n"
    "Hugepagesize:       2048 kB\nDirectMap4k:        8180 kB\nDirectMap2M:     1040384 kB\n";

// Text is a std::string because one case is built at run time from 2000 repeated characters. The
// figures are in kB and are scaled to bytes when compared; 0 and 0 together mean that no reading
// is expected.
struct TMemFileCase {
  const char* What;
  std::string Text;
  uint64_t TotalKb;
  uint64_t AvailableKb;
};

TEST(MemInfoFile, TheReaderFallsBackWhereFiguresAreMissingOrDamaged) {
  // The cases pin three outcomes. A good MemAvailable is taken as it stands; a missing or damaged
  // one is replaced by MemFree + Buffers + Cached, for the older kernel 118660 + 92792 + 588108 =
  // 799560 kB; without a believable total or any free figure both results are zero. Either way the
  // available figure is capped at the total: 900 + 100 + 300 = 1300 kB of 1000 gives 1000. The
  // oversized total is 2^54 + 1 kB, which in 64-bit bytes would wrap round to 1024.
  const std::vector<TMemFileCase> cases = {
      {"a current kernel", "MemTotal: 8000000 kB\nMemFree: 1000 kB\nMemAvailable: 6000000 kB\nBuffers: 2 kB\n"
                           "Cached: 3 kB\n", 8000000, 6000000},
      {"an older kernel without MemAvailable", OldKernel, 1019768, 118660 + 92792 + 588108},
      // A 2.4 kernel: a table of bytes before the fields, and no MemAvailable.
      {"a 2.4 kernel",
       "        total:    used:    free:  shared: buffers:  cached:\n"
       "Mem:  1055760384 1041887232 13873152        0 100417536 711233536\n"
       "Swap: 1077501952  8540160 1068961792\nMemTotal:      1031016 kB\nMemFree:         13548 kB\n"
       "MemShared:           0 kB\nBuffers:         98064 kB\nCached:         692320 kB\nSwapCached:       2244 kB\n",
       1031016, 13548 + 98064 + 692320},
      {"no Cached line", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\n", 1000, 120},
      // Nothing says how much is free: no reading, rather than memory taken to be full.
      {"only the total", "MemTotal: 1000 kB\n", 0, 0},
      {"a file cut inside MemFree", "MemTotal: 1000 kB\nMemFree: 10", 0, 0},
      {"a first line longer than the read", std::string(2000, 'x') + "\nMemTotal: 1000 kB\nMemFree: 10 kB\n", 0, 0},
      // 2^52 bytes: the most any machine's addresses reach.
      {"the largest total a machine can have", "MemTotal: 4398046511104 kB\nMemAvailable: 200 kB\n",
       4398046511104, 200},
      {"a total beyond any machine", "MemTotal: 4398046511105 kB\nMemAvailable: 200 kB\n", 0, 0},
      {"no total", "MemFree: 100 kB\nMemAvailable: 200 kB\n", 0, 0},
      {"an empty file", "", 0, 0},
      {"a damaged MemAvailable",
       "MemTotal: 1000 kB\nMemAvailable: lots\nMemFree: 100 kB\nBuffers: 1 kB\nCached: 2 kB\n", 1000, 103},
      {"a number with trailing garbage", "MemTotal: 1000 kB\nMemAvailable: 12x4 kB\nMemFree: 100 kB\n", 1000, 100},
      {"another unit", "MemTotal: 1000 kB\nMemAvailable: 200 MB\nMemFree: 100 kB\n", 1000, 100},
      {"tabs and no unit", "MemTotal:\t1000\t\nMemAvailable:\t200\n", 1000, 200},
      {"a line without a colon first", "MemTotal 5 kB\nMemTotal: 1000 kB\nMemAvailable: 200 kB\n", 1000, 200},
      {"a file that ends inside the available figure", "MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 200 kB",
       1000, 100},
      {"a damaged total", "MemTotal: 10O0 kB\nMemAvailable: 200 kB\n", 0, 0},
      {"a negative total", "MemTotal: -1000 kB\nMemAvailable: 200 kB\n", 0, 0},
      // 2^54 kB do not fit in 64 bits of bytes: once wrapped round to a small total.
      {"a total too large for bytes", "MemTotal: 18014398509481985 kB\nMemAvailable: 200 kB\n", 0, 0},
      {"an estimate beyond the total", "MemTotal: 1000 kB\nMemFree: 900 kB\nBuffers: 100 kB\nCached: 300 kB\n", 1000,
       1000},
      {"an available beyond the total", "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n", 1000, 1000},
      {"an estimate beyond 64 bits",
       "MemTotal: 1000 kB\nMemFree: 18014398509481983 kB\nBuffers: 18014398509481983 kB\n"
       "Cached: 18014398509481983 kB\n",
       1000, 1000},
  };
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X characters, so the pattern has to be a modifiable
  // string and not a literal.
  std::string pattern = (fs::temp_directory_path() / "pg-meminfo-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path file = dir / "meminfo";
  for (const auto& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the text has reached
    // the file before the reader opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Text;
    // A new reader for each case keeps anything a reader might remember from one text out of the
    // next.
    const TMemoryStatus status = TMemoryReader(file.c_str()).Read();
    EXPECT_EQ(status.TotalPhys, c.TotalKb * 1024) << c.What;
    EXPECT_EQ(status.AvailPhys, c.AvailableKb * 1024) << c.What;
  }
  // A file that does not exist gives zeros like a damaged one. The temporary path lives until the
  // whole expression ends, so its characters stay valid through Read.
  const TMemoryStatus missing = TMemoryReader((dir / "none").c_str()).Read();
  EXPECT_EQ(missing.TotalPhys, 0u);
  EXPECT_EQ(missing.AvailPhys, 0u);
  // The checks above are EXPECTs, which carry on after a failure, so the folder is removed even
  // when a case goes wrong.
  fs::remove_all(dir);
}

// Read at every tick: a file that cannot be read is said once, not at every tick, and the
// figures come back as soon as the file gives them.
TEST(MemInfoFile, NoFiguresAreSaidOnceOnStandardError) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "pg-meminfo-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path file = dir / "meminfo";
  // A total of zero, though well formed, counts as no figures.
  std::ofstream(file, std::ios::binary) << "MemTotal: 0 kB\nMemFree: 0 kB\n";
  // The same reader makes all four reads, three that fail and one that succeeds, because the test
  // is about what happens from one read to the next.
  const TMemoryReader reader(file.c_str());
  // Capturing has to start before the first read, since that is where the message is expected.
  testing::internal::CaptureStderr();
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(reader.Read().TotalPhys, 0u);
  // The file is replaced under the same path while the reader lives on, so the next read passes
  // only if the reader takes in the file's new contents.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "MemTotal: 1000 kB\nMemAvailable: 250 kB\n";
  const TMemoryStatus back = reader.Read();
  // Taken after the good read, so the captured text would also show anything said on recovery.
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(back.TotalPhys, 1024000u);
  EXPECT_EQ(back.AvailPhys, 256000u);
  // The whole output is compared, not searched, so a repeated message or any other output fails
  // the test.
  EXPECT_EQ(said, "pulsegrid: no memory figures can be read from " + file.string() +
                      "; the memory bar stays dark until they can\n");
  fs::remove_all(dir);
}

// The total is the first eight fields, 10 + 20 + 30 + 400 + 50 + 6 + 7 + 8 = 531; guest and
// guest_nice are left out or they would count twice. Busy takes off idle and iowait: 531 - 400 -
// 50 = 81. The cpu0 line must not be added to the sums.
TEST(ProcStat, BusyLeavesOutIdleAndIowait) {
  // user nice system idle iowait irq softirq steal guest guest_nice
  auto times = ParseProcStat("cpu  10 20 30 400 50 6 7 8 9 10\ncpu0 1 2 3 4 5 6 7 8 9 10\n");
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->Total, 531u);  // guest time is already in user time
  EXPECT_EQ(times->Busy, 81u);
}

// Fields that are absent count as zero: the total is 1 + 2 + 3 + 4 = 10, and without the idle 4 it
// leaves 6 busy.
TEST(ProcStat, OldKernelsWithFourFields) {
  auto times = ParseProcStat("cpu 1 2 3 4\n");
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->Total, 10u);
  EXPECT_EQ(times->Busy, 6u);
}

// The line for a single core must not pass for the sum over all of them, so the label has to be
// exactly "cpu". A line without its newline may have been cut inside the last number and is
// refused.
TEST(ProcStat, RejectsOtherText) {
  EXPECT_FALSE(ParseProcStat("cpu0 1 2 3 4\n").has_value());
  EXPECT_FALSE(ParseProcStat("cpu  1 2 3 4").has_value());  // no complete line
  EXPECT_FALSE(ParseProcStat("intr 1 2 3 4\n").has_value());
}

// A locale date format with percent directives, and the one-byte separator and letter pattern it
// should become.
struct TDateCase {
  const char* Format;
  char Separator;
  const char* Pattern;
};

class DateFormatTest : public ::testing::TestWithParam<TDateCase> {};

// The format is added to each failure message because the test's own name carries nothing but the
// case's index.
TEST_P(DateFormatTest, ConvertsLocaleFormat) {
  const auto& c = GetParam();
  const TDateSettings settings = DateSettingsFromFormat(c.Format);
  EXPECT_EQ(settings.DateSeparator, c.Separator) << c.Format;
  EXPECT_EQ(settings.ShortDateFormat, c.Pattern) << c.Format;
}

// Month first with a two-digit year drops the leading zeros, so %m/%d/%y gives M/d/yy, while
// %d/%m/%y keeps them as dd/MM/yy. The first separator is used throughout: "%Y. %m. %d." becomes
// yyyy.MM.dd, without the spaces. A format that lacks a part, such as %m/%d, or that names the
// month, as %B does, gives the defaults as a whole. Cases are named by index since the characters
// of a format are not allowed in a test name.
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
