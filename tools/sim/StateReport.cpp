/*
 * Turns the state of the platform, the form and the run into an ordered list of key and value
 * strings. BuildReport takes a fresh picture on each call, with "-" for most things that do not
 * exist at that moment, and ReportValue looks a key up in it. IsReportKey judges a key by its name
 * alone, without a report, so its table and IsBoxKey must stay in step with the keys BuildReport
 * writes.
 */
#include "StateReport.h"

#include <array>
#include <charconv>
#include <optional>

#include "Commands.h"
#include "Unit1.h"

namespace sim {

namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

std::string LitSegments(const std::array<TShape*, 20>& bar) {
  std::vector<bool> lit(bar.size());
  // A missing shape counts as unlit.
  for (size_t i = 0; i < bar.size(); ++i) lit[i] = bar[i] && bar[i]->Visible();
  return SegmentList(lit);
}

std::string StoredPosition(plat::headless::THeadlessPlatform& platform, const std::string& name) {
  // Reads under the same key that the script's registry commands write to.
  const std::optional<int32_t> value = platform.Store().Dword(PositionKey, name);
  return value ? std::to_string(*value) : "-";
}

std::string OpenMenu(const plat::headless::THeadlessPlatform& platform) {
  // The emptiness test protects back(), which needs at least one menu; the last one is taken as
  // the open menu.
  if (!platform.MenuOpen() || platform.Menus().empty()) return "-";
  std::string items;
  for (const std::string& item : platform.Menus().back().Items) {
    if (!items.empty()) items += " | ";
    items += Escape(item);
  }
  return items;
}

// "box.N.caption" or "box.N.text", N from 1.
bool IsBoxKey(const std::string& key) {
  if (!key.starts_with("box.")) return false;
  // In "box.12.text" this finds the dot at 6, so the number is characters 4 and 5 and the field is
  // what follows.
  const size_t dot = key.find('.', 4);
  if (dot == std::string::npos) return false;
  const std::string field = key.substr(dot + 1);
  if (field != "caption" && field != "text") return false;
  size_t n = 0;
  const char* first = key.data() + 4;
  const char* last = key.data() + dot;
  const auto [end, error] = std::from_chars(first, last, n);
  // The number must fill the whole gap between the dots: "1x" stops early, an empty or overflowing
  // number gives an error, and 0 is refused because boxes count from 1.
  return error == std::errc() && end == last && n > 0;
}

// A key added to BuildReport must be added here too, or IsReportKey will refuse it.
constexpr const char* FixedKeys[] = {"clock", "window", "shown",    "stay-on-top", "minimised", "label",
                                     "cpu",   "mem",    "greeting", "hint",        "menu",      "boxes",
                                     "l",     "t",      "presents", "ended",       "exit"};

}  // namespace

// Indexes count from 0, printed numbers from 1. With 0, 2, 3 and 4 lit, the first run gives "1",
// the second starts at i = 2, ends at j = 4 and gives "3-5", so the result is "1,3-5".
std::string SegmentList(const std::vector<bool>& lit) {
  std::string out;
  for (size_t i = 0; i < lit.size();) {
    if (!lit[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < lit.size() && lit[j + 1]) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(i + 1);
    if (j > i) out += '-' + std::to_string(j + 1);
    i = j + 1;
  }
  return out.empty() ? "none" : out;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // Doubling the backslash keeps a real line break apart from text that already contains a
      // backslash and an n.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

TReport BuildReport(plat::headless::THeadlessPlatform& platform, const TRunState& run) {
  TReport report;
  report.emplace_back("clock", std::to_string(platform.Clock()));

  // The window and the form exist only while the program runs; "-" says there is none.
  const plat::headless::THeadlessWindow* window = platform.Window();
  if (window) {
    const plat::TRect b = window->Bounds();
    report.emplace_back("window", std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
                                      std::to_string(b.Width()) + " " + std::to_string(b.Height()));
  } else {
    report.emplace_back("window", "-");
  }
  // Without a window this is "no", whereas stay-on-top is "-".
  report.emplace_back("shown", YesNo(window && window->Visible()));
  report.emplace_back("stay-on-top", window ? YesNo(window->StayOnTop()) : "-");
  report.emplace_back("minimised", YesNo(platform.Minimised()));

  // The flag is tested as well as the pointer, so the form is not read outside the program's
  // message loop, whatever Form1 holds then.
  const bool form = run.FormAlive && Form1;
  report.emplace_back("label", form && Form1->Label1 ? Escape(Form1->Label1->Caption()) : "-");
  report.emplace_back("cpu", form ? LitSegments(Form1->CpuBar()) : "-");
  report.emplace_back("mem", form ? LitSegments(Form1->MemBar()) : "-");
  report.emplace_back("greeting", form && Form1->Image5 ? YesNo(Form1->Image5->Visible()) : "-");
  // No window and an empty hint both give "-".
  report.emplace_back("hint", window && !window->HintText().empty() ? Escape(window->HintText()) : "-");
  report.emplace_back("menu", OpenMenu(platform));

  const auto& boxes = platform.MessageBoxes();
  report.emplace_back("boxes", std::to_string(boxes.size()));
  for (size_t i = 0; i < boxes.size(); ++i) {
    const std::string prefix = "box." + std::to_string(i + 1) + ".";
    report.emplace_back(prefix + "caption", Escape(boxes[i].Caption));
    report.emplace_back(prefix + "text", Escape(boxes[i].Text));
  }

  // These two come from the registry store, not the window, so they can have values before the
  // start and after the end.
  report.emplace_back("l", StoredPosition(platform, "l"));
  report.emplace_back("t", StoredPosition(platform, "t"));
  report.emplace_back("presents", window ? std::to_string(window->Presents()) : "-");
  report.emplace_back("ended", YesNo(run.Ended));
  // ExitCode is 0 from the outset, so it is shown only once the program has ended; otherwise it
  // would look like a finished run.
  report.emplace_back("exit", run.Ended ? std::to_string(run.ExitCode) : "-");
  return report;
}

bool IsReportKey(const std::string& key) {
  for (const char* fixed : FixedKeys)
    if (key == fixed) return true;
  return IsBoxKey(key);
}

std::string ReportValue(const TReport& report, const std::string& key) {
  for (const auto& [name, value] : report)
    if (name == key) return value;
  // An absent key reads the same as a value of "-", so a script can expect "-" for a box that has
  // not appeared.
  return "-";
}

}  // namespace sim
