#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "posix/Processor.h"

namespace {

namespace fs = std::filesystem;
using plat::posix::TProcessorReader;

uint64_t FakeNowUs = 0;
uint64_t FakeClock() { return FakeNowUs; }

constexpr const char* CgroupMountLine =
    "46 36 0:42 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw\n";
constexpr const char* OtherMounts =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// A machine of four processors behind a folder that stands for its root: /proc/stat in clock
// ticks (100 a second), the root cgroup's cpu.stat in microseconds, and the clock.
class TFakeMachine {
 public:
  explicit TFakeMachine(const std::string& mounts, const std::string& cgroupDir = "/sys/fs/cgroup") {
    std::string pattern = (fs::temp_directory_path() / "pg-busy-XXXXXX").string();
    Root = ::mkdtemp(pattern.data());
    fs::create_directories(Root / "proc/self");
    fs::create_directories(Root / "sys/devices/system/cpu");
    CgroupDir = Root / cgroupDir.substr(1);
    fs::create_directories(CgroupDir);
    Write("proc/self/mountinfo", mounts);
    Write("sys/devices/system/cpu/online", "0-3\n");
    Publish();
  }
  ~TFakeMachine() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  // 200 ms in which `busy` of the machine's time is spent working and `iowait` waiting for the
  // disk; the cgroup sees `cgroupShare` of the work (1: all of it, as the root does).
  void Run(double busy, double iowait = 0, double cgroupShare = 1) {
    const double ticks = 4 * 20.0;
    const uint64_t user = std::llround(ticks * busy * 0.7), system = std::llround(ticks * busy) - user;
    const uint64_t wait = std::llround(ticks * iowait);
    User += user;
    System += system;
    Iowait += wait;
    Idle += static_cast<uint64_t>(ticks) - user - system - wait;
    UsageUs += std::llround(4 * 200'000.0 * busy * cgroupShare);
    FakeNowUs += 200'000;
    Publish();
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Root / name, std::ios::binary | std::ios::trunc) << text;
  }

  void WriteCgroup(const std::string& name, const std::string& text) const {
    std::ofstream(CgroupDir / name, std::ios::binary | std::ios::trunc) << text;
  }

  fs::path Root, CgroupDir;
  uint64_t User = 5000, System = 1000, Idle = 90000, Iowait = 300, UsageUs = 60'000'000;

 private:
  void Publish() const {
    Write("proc/stat", "cpu  " + std::to_string(User) + " 0 " + std::to_string(System) + " " + std::to_string(Idle) +
                           " " + std::to_string(Iowait) + " 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 123 4 5\n");
    WriteCgroup("cpu.stat", "usage_usec " + std::to_string(UsageUs) + "\nuser_usec 1\nsystem_usec 2\n");
  }
};

// The CPU bar's level from one span between two reads, as the gauge works it out.
int LevelOf(const plat::TProcessorTimes& start, const plat::TProcessorTimes& end) {
  if (end.Total <= start.Total) return -1;
  const double percent = std::nearbyint(100.0 * static_cast<double>(end.Busy - start.Busy) /
                                        static_cast<double>(end.Total - start.Total));
  return static_cast<int>(std::nearbyint(std::min(percent, 100.0) * 0.2));
}

// The gauge reads at the start and at the end of every other 200 ms tick.
std::vector<int> LevelsThroughPhases(TFakeMachine& machine, TProcessorReader& reader,
                                     const std::vector<std::pair<double, double>>& phases, double cgroupShare = 1) {
  std::vector<int> levels;
  for (const auto& [busy, iowait] : phases) {
    const plat::TProcessorTimes start = reader.Read();
    machine.Run(busy, iowait, cgroupShare);
    levels.push_back(LevelOf(start, reader.Read()));
    machine.Run(busy, iowait, cgroupShare);
  }
  return levels;
}

// idle, light, half, iowait-heavy, full, idle again: one pair each, six a second.
const std::vector<std::pair<double, double>> Phases = {
    {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.15, 0.0}, {0.5, 0.0}, {0.1, 0.6}, {1.0, 0.0}, {0.35, 0.3}, {0.0, 0.0}};
const std::vector<int> PhaseLevels = {0, 0, 0, 3, 10, 2, 20, 7, 0};

TEST(BusyShare, BothSourcesGiveTheSameLevelsThroughIdleBusyAndIowait) {
  TFakeMachine withCgroup(std::string(OtherMounts) + CgroupMountLine);
  TProcessorReader fromCgroup(withCgroup.Root.string(), FakeClock);
  EXPECT_EQ(LevelsThroughPhases(withCgroup, fromCgroup, Phases), PhaseLevels);
  EXPECT_EQ(fromCgroup.Source(), plat::posix::bsCgroup);

  TFakeMachine without(OtherMounts);
  TProcessorReader fromStat(without.Root.string(), FakeClock);
  EXPECT_EQ(LevelsThroughPhases(without, fromStat, Phases), PhaseLevels);
  EXPECT_EQ(fromStat.Source(), plat::posix::bsProcStat);
}

TEST(BusyShare, TheCgroupIsUsedOnlyWhereItIsTheWholeMachinesAndAgreesOverTheFirstSecond) {
  struct TCase {
    const char* What;
    std::string Mounts;
    std::string CgroupDir = "/sys/fs/cgroup";
    bool NonRoot = false;         // the cgroup folder has a cgroup.type
    double CgroupShare = 1;       // what of the machine's work the cgroup sees
    plat::posix::TBusySource Source;
  };
  const TCase cases[] = {
      {"the root of cgroup v2", std::string(OtherMounts) + CgroupMountLine, "/sys/fs/cgroup", false, 1,
       plat::posix::bsCgroup},
      {"a mount point with a space in it",
       "46 36 0:42 / /sys/fs/cgroup\\040two rw - cgroup2 cgroup2 rw\n", "/sys/fs/cgroup two", false, 1,
       plat::posix::bsCgroup},
      {"cgroup v1 alone", OtherMounts, "/sys/fs/cgroup", false, 1, plat::posix::bsProcStat},
      {"a container's cgroup mounted in place of the root",
       "46 36 0:42 /docker/4f2a /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", "/sys/fs/cgroup", false, 1,
       plat::posix::bsProcStat},
      {"a cgroup namespace: the container's own cgroup as /", CgroupMountLine, "/sys/fs/cgroup", true, 1,
       plat::posix::bsProcStat},
      {"a count that sees half of the work", CgroupMountLine, "/sys/fs/cgroup", false, 0.5,
       plat::posix::bsProcStat},
  };
  for (const TCase& c : cases) {
    TFakeMachine machine(c.Mounts, c.CgroupDir);
    if (c.NonRoot) machine.WriteCgroup("cgroup.type", "domain\n");
    TProcessorReader reader(machine.Root.string(), FakeClock);
    const std::vector<std::pair<double, double>> phases(5, {0.6, 0});
    const std::vector<int> levels = LevelsThroughPhases(machine, reader, phases, c.CgroupShare);
    EXPECT_EQ(reader.Source(), c.Source) << c.What;
    // Whichever it chose, the level is the machine's.
    EXPECT_EQ(levels, std::vector<int>(5, 12)) << c.What;
  }
}

TEST(BusyShare, ACgroupCountThatStopsAnsweringFallsBackToProcStatAtOnce) {
  TFakeMachine machine(CgroupMountLine);
  TProcessorReader reader(machine.Root.string(), FakeClock);
  LevelsThroughPhases(machine, reader, {{0.2, 0}, {0.2, 0}, {0.2, 0}});
  ASSERT_EQ(reader.Source(), plat::posix::bsCgroup);
  machine.WriteCgroup("cpu.stat", "");
  // The read that finds it gone starts the span from /proc/stat instead.
  EXPECT_EQ(LevelsThroughPhases(machine, reader, {{0.5, 0}, {0.8, 0.1}}), (std::vector<int>{10, 16}));
  EXPECT_EQ(reader.Source(), plat::posix::bsProcStat);
}

// Idle time in /proc/stat that runs backwards (iowait does on some kernels) would read as more
// work than time: that span is no reading, and the next one reads as the machine is again.
TEST(BusyShare, AnIdleCountThatRunsBackwardsIsNoReading) {
  TFakeMachine machine(OtherMounts);
  TProcessorReader reader(machine.Root.string(), FakeClock);
  LevelsThroughPhases(machine, reader, {{0.2, 0.3}, {0.2, 0.3}});
  const plat::TProcessorTimes start = reader.Read();
  // All time goes on, but idle time falls: more work than time.
  machine.Run(0.9);
  machine.Idle -= 100;
  machine.Run(0.9);
  EXPECT_EQ(LevelOf(start, reader.Read()), -1);
  EXPECT_EQ(LevelsThroughPhases(machine, reader, {{0.5, 0}}), std::vector<int>{10});
}

TEST(BusyShare, OnlineProcessorListsAndCpuStatAreReadStrictly) {
  using plat::posix::CountProcessors;
  using plat::posix::ParseCgroupUsage;
  EXPECT_EQ(CountProcessors("0\n"), 1u);
  EXPECT_EQ(CountProcessors("0-14\n"), 15u);
  EXPECT_EQ(CountProcessors("0-3,8,10-11\n"), 7u);
  EXPECT_EQ(CountProcessors(""), 0u);
  EXPECT_EQ(CountProcessors("3-1\n"), 0u);
  EXPECT_EQ(CountProcessors("0-3;5\n"), 0u);
  EXPECT_EQ(ParseCgroupUsage("usage_usec 1124353774\nuser_usec 9\n"), 1124353774u);
  EXPECT_FALSE(ParseCgroupUsage("user_usec 9\nusage_usec 1\n").has_value());
  EXPECT_FALSE(ParseCgroupUsage("usage_usec 12").has_value());  // cut short: not a whole line
  EXPECT_FALSE(ParseCgroupUsage("").has_value());
}

}  // namespace
