#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform.h"
#include "posix/ProcFile.h"

namespace plat::posix {

// The aggregate "cpu" line of /proc/stat, in clock ticks. Busy leaves out idle and iowait;
// guest time is already part of user time and is not counted twice.
std::optional<TProcessorTimes> ParseProcStat(std::string_view text);
// `usage_usec` of a cgroup v2 cpu.stat.
std::optional<uint64_t> ParseCgroupUsage(std::string_view text);
// The mount point of the cgroup v2 hierarchy's root in /proc/self/mountinfo; empty when none is
// mounted, or only a cgroup below the root is (a container's own).
std::string CgroupRootMount(std::string_view mountinfo);
// How many processors an online list ("0-3,8,10-11") names; 0 when it is not one.
unsigned CountProcessors(std::string_view list);

enum TBusySource { bsProcStat, bsCgroup };

// The machine's busy share. /proc/stat costs more the more processors and interrupts there are:
// the kernel formats all of it for every read. The root cgroup's cpu.stat gives the same busy
// time (user, nice, system, irq, softirq and steal) at a constant cost, so it is used where it
// is the whole machine's and agrees with /proc/stat over the first second; else /proc/stat.
// Read() gives busy and total processor time in microseconds, counted on from the first read
// whichever file gave them, so that a span between any two reads is one share.
class TProcessorReader {
 public:
  // root stands for "/" (tests give a folder of files instead); clock gives monotonic
  // microseconds.
  explicit TProcessorReader(std::string root = {}, uint64_t (*clock)() = nullptr);
  // Zeros when /proc/stat cannot be read.
  TProcessorTimes Read();
  TBusySource Source() const { return FCgroup.has_value() && !FChecking ? bsCgroup : bsProcStat; }

 private:
  struct TCgroup {
    TProcFile Stat;
    TProcFile Online;
    unsigned Processors = 0;
    unsigned ReadsToRecount = 0;
  };
  struct TSample {
    TProcessorTimes Stat;  // clock ticks
    uint64_t UsageUs = 0;
    uint64_t NowUs = 0;
  };
  void Open();
  std::optional<uint64_t> ReadUsage();
  bool ReadStat(TProcessorTimes& times) const;
  void Check(const TSample& now);
  void UseProcStat();

  uint64_t (*FClock)();
  std::string FRoot;
  std::optional<TProcFile> FStat;
  std::optional<TCgroup> FCgroup;
  bool FChecking = false;
  bool FOpened = false;
  uint64_t FUsPerTick;
  std::optional<TSample> FFirst, FLast;
  TProcessorTimes FTotal;  // microseconds since the first read
};

}  // namespace plat::posix
