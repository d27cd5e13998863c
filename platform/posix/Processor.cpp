#include "posix/Processor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "posix/Clock.h"
#include "posix/Fd.h"
#include "posix/ProcText.h"

namespace plat::posix {

namespace {

// The share a cgroup's count may differ from /proc/stat's over the check and still be the
// whole machine's: a container's own count differs by what the rest of the machine does.
constexpr double Tolerance = 0.02;
constexpr uint64_t CheckUs = 1'000'000;
// Processors seldom come and go: their number is read again every few seconds.
constexpr unsigned RecountEvery = 16;

std::string_view NextField(std::string_view& line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const size_t end = line.find(' ');
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

// mountinfo writes a space, tab, newline or backslash in a path as \ and three octal digits.
std::string UnescapeMountPath(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' && i + 3 < path.size()) {
      const std::string_view digits = path.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += path[i];
  }
  return out;
}

// Plain reads: a stream would bring the C++ locale machinery into a program that has no other use
// for it.
std::string WholeFile(const std::string& path) {
  std::string text;
  const TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) return text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(file.Get(), chunk, sizeof chunk)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

uint64_t GainSince(uint64_t now, uint64_t then) { return now > then ? now - then : 0; }

}  // namespace

std::optional<TProcessorTimes> ParseProcStat(std::string_view text) {
  const size_t nl = text.find('\n');
  // Without a newline the last number may be cut short, so the line is refused.
  if (nl == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(0, nl);
  if (line.substr(0, 4) != "cpu ") return std::nullopt;
  line.remove_prefix(4);
  // user nice system idle iowait irq softirq steal [guest guest_nice]
  uint64_t fields[8] = {};
  int count = 0;
  for (; count < 8; ++count) {
    auto v = ParseUnsigned(line);
    if (!v) break;
    fields[count] = *v;
  }
  if (count < 4) return std::nullopt;
  uint64_t total = 0;
  for (uint64_t f : fields) total += f;
  // For "cpu 10 0 5 80 5" idle is 85, total 100 and busy 15.
  const uint64_t idle = fields[3] + fields[4];
  return TProcessorTimes{total - idle, total};
}

std::optional<uint64_t> ParseCgroupUsage(std::string_view text) {
  constexpr std::string_view Key = "usage_usec ";
  if (text.substr(0, Key.size()) != Key) return std::nullopt;
  text.remove_prefix(Key.size());
  const auto usage = ParseUnsigned(text);
  if (!usage || text.empty() || text.front() != '\n') return std::nullopt;
  return usage;
}

std::string CgroupRootMount(std::string_view mountinfo) {
  while (!mountinfo.empty()) {
    const size_t nl = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, nl);
    mountinfo.remove_prefix(nl == std::string_view::npos ? mountinfo.size() : nl + 1);
    // id parent major:minor root mount-point options [optional fields] - type source options
    const size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    std::string_view after = line.substr(dash + 3);
    if (NextField(after) != "cgroup2") continue;
    NextField(line);
    NextField(line);
    NextField(line);
    // A bind mount of a cgroup below the root shows that cgroup's path here.
    if (NextField(line) != "/") continue;
    if (const std::string_view point = NextField(line); !point.empty()) return UnescapeMountPath(point);
  }
  return {};
}

unsigned CountProcessors(std::string_view list) {
  while (!list.empty() && (list.back() == '\n' || list.back() == ' ')) list.remove_suffix(1);
  unsigned count = 0;
  while (!list.empty()) {
    const auto first = ParseUnsigned(list);
    if (!first) return 0;
    uint64_t last = *first;
    if (!list.empty() && list.front() == '-') {
      list.remove_prefix(1);
      const auto end = ParseUnsigned(list);
      if (!end || *end < *first) return 0;
      last = *end;
    }
    count += static_cast<unsigned>(last - *first + 1);
    if (list.empty()) break;
    if (list.front() != ',') return 0;
    list.remove_prefix(1);
  }
  return count;
}

TProcessorReader::TProcessorReader(std::string root, uint64_t (*clock)())
    : FClock(clock ? clock : MonotonicUs), FRoot(std::move(root)) {
  const long ticks = sysconf(_SC_CLK_TCK);
  FUsPerTick = ticks > 0 ? 1'000'000 / static_cast<uint64_t>(ticks) : 10'000;
}

void TProcessorReader::Open() {
  // Asked for with the first reading, which comes well after the window is up: what is
  // looked up here (the mounts, the cgroup) is not worth the start's time.
  FOpened = true;
  FStat.emplace((FRoot + "/proc/stat").c_str());
  const std::string mount = CgroupRootMount(WholeFile(FRoot + "/proc/self/mountinfo"));
  if (mount.empty()) return;
  // Only a non-root cgroup has a type: inside a cgroup namespace a container's own cgroup is
  // mounted as if it were the root.
  if (access((FRoot + mount + "/cgroup.type").c_str(), F_OK) == 0) return;
  FCgroup.emplace(TCgroup{TProcFile((FRoot + mount + "/cpu.stat").c_str()),
                          TProcFile((FRoot + "/sys/devices/system/cpu/online").c_str())});
  char buffer[256];
  FCgroup->Processors = CountProcessors(FCgroup->Online.Read(buffer, sizeof buffer));
  if (FCgroup->Processors == 0 || !ReadUsage()) FCgroup.reset();
  FChecking = FCgroup.has_value();
}

std::optional<uint64_t> TProcessorReader::ReadUsage() {
  char buffer[64];
  return ParseCgroupUsage(FCgroup->Stat.Read(buffer, sizeof buffer));
}

bool TProcessorReader::ReadStat(TProcessorTimes& times) const {
  char buffer[512];
  const auto read = ParseProcStat(FStat->Read(buffer, sizeof buffer));
  if (read) times = *read;
  return read.has_value();
}

TProcessorTimes TProcessorReader::Read() {
  if (!FOpened) Open();
  TSample now{FLast ? FLast->Stat : TProcessorTimes{}, FLast ? FLast->UsageUs : 0, FClock()};
  if (Source() == bsCgroup) {
    if (++FCgroup->ReadsToRecount >= RecountEvery) {
      FCgroup->ReadsToRecount = 0;
      char buffer[256];
      if (const unsigned count = CountProcessors(FCgroup->Online.Read(buffer, sizeof buffer))) FCgroup->Processors = count;
    }
    const auto usage = ReadUsage();
    if (!usage) {
      UseProcStat();
      return FTotal;
    }
    now.UsageUs = *usage;
    FTotal.Busy += GainSince(now.UsageUs, FLast->UsageUs);
    FTotal.Total += GainSince(now.NowUs, FLast->NowUs) * FCgroup->Processors;
    FLast = now;
    return FTotal;
  }
  if (!ReadStat(now.Stat)) return FTotal;
  if (FChecking) {
    const auto usage = ReadUsage();
    if (usage) {
      now.UsageUs = *usage;
    } else {
      FCgroup.reset();
      FChecking = false;
    }
  }
  // Idle time that ran backwards (iowait does, on some kernels) would make the busy time grow
  // faster than all time: such a span is no reading, and adds nothing.
  const auto idle = [](const TProcessorTimes& t) { return t.Total - t.Busy; };
  if (FLast && idle(now.Stat) >= idle(FLast->Stat)) {
    FTotal.Busy += GainSince(now.Stat.Busy, FLast->Stat.Busy) * FUsPerTick;
    FTotal.Total += GainSince(now.Stat.Total, FLast->Stat.Total) * FUsPerTick;
  } else if (!FLast) {
    FFirst = now;
  }
  FLast = now;
  if (FChecking) Check(now);
  return FTotal;
}

void TProcessorReader::Check(const TSample& now) {
  if (now.NowUs - FFirst->NowUs < CheckUs) return;
  const uint64_t ticks = GainSince(now.Stat.Total, FFirst->Stat.Total);
  const double wall = static_cast<double>(now.NowUs - FFirst->NowUs) * FCgroup->Processors;
  bool agree = false;
  if (ticks > 0) {
    const double fromStat = static_cast<double>(GainSince(now.Stat.Busy, FFirst->Stat.Busy)) / static_cast<double>(ticks);
    const double fromCgroup = static_cast<double>(GainSince(now.UsageUs, FFirst->UsageUs)) / wall;
    // /proc/stat counts whole ticks: two of them either way are its own grain.
    agree = std::fabs(fromStat - fromCgroup) <= Tolerance + 2.0 / static_cast<double>(ticks);
  }
  FChecking = false;
  if (agree) FStat.reset();
  else FCgroup.reset();
}

void TProcessorReader::UseProcStat() {
  FCgroup.reset();
  FChecking = false;
  FStat.emplace((FRoot + "/proc/stat").c_str());
  // The span to the next read starts here.
  TProcessorTimes stat;
  if (ReadStat(stat)) FLast->Stat = stat;
  else FLast.reset();
}

}  // namespace plat::posix
