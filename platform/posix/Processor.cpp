/*
 * Turns the first line of /proc/stat into busy and total tick counts, with zeros when the text
 * does not parse.
 */
#include "posix/Processor.h"

#include "posix/ProcText.h"

namespace plat::posix {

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

TProcessorTimes TProcessorReader::Read() const {
  char buffer[512];
  return ParseProcStat(FFile.Read(buffer, sizeof buffer)).value_or(TProcessorTimes{});
}

}  // namespace plat::posix
