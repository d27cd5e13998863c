/*
 * Turns script text into a list of typed commands, or throws at the first line that is wrong.
 * ParseScript cuts a line into its verb and the rest, wraps both in a TLineParser, and lets
 * ParseAction pick the action by verb and convert the arguments. It then checks the command's
 * place relative to start, which no single line can show. Errors found on the way carry the line
 * number, so conversion helpers need not return a failure.
 */
#include "ScriptParser.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

#include "Scale.h"
#include "StateReport.h"

namespace sim {

namespace {

// Strips spaces and tabs only. Text made of nothing else gives an empty string, which ParseScript
// then takes for a blank line.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The first word of `text` and what follows it, trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
  // Only the outer blanks and the gap after the first word go; spacing inside the remainder
  // survives. "Name a  b" gives "Name" and "a  b", which is why free text is taken from here and
  // not from Words.
  const std::string trimmed = Trim(text);
  const size_t gap = trimmed.find_first_of(" \t");
  if (gap == std::string::npos) return {trimmed, {}};
  return {trimmed.substr(0, gap), Trim(trimmed.substr(gap))};
}

// Splits at any run of whitespace, so the width of the gaps is lost and no word is ever empty.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Holds one line's arguments in two forms, the raw remainder and the separate words, and converts
// words to values. A conversion either returns a valid value or throws through Fail, so callers
// use results unchecked.
class TLineParser {
 public:
  TLineParser(int line, std::string verb, std::string rest)
      : FLine(line), FVerb(std::move(verb)), FRest(std::move(rest)), FWords(Words(FRest)) {}

  // Being noreturn lets functions such as Button end in a call to it without returning a value.
  [[noreturn]] void Fail(const std::string& message) const { throw EScriptError(FLine, FVerb + ": " + message); }

  int Line() const { return FLine; }
  const std::string& Rest() const { return FRest; }
  const std::vector<std::string>& Args() const { return FWords; }

  // Has to run before the words are indexed, since Args() is a plain vector without bounds checks.
  void ExpectArgs(size_t count, const char* usage) const {
    if (FWords.size() != count) Fail(std::string("expected ") + usage);
  }

  template <class T>
  T Number(const std::string& word, const char* what, T min = std::numeric_limits<T>::min(),
           T max = std::numeric_limits<T>::max()) const {
    // The entire word must be consumed: "12x" stops at the x and is refused. With an unsigned type
    // a minus sign is not read at all, so "-5" is reported as no whole number, while a signed type
    // with min 0 reports it as out of range.
    T value{};
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(word.data(), last, value);
    // The limits are compared only once the whole word has been read as a number; otherwise value
    // may still be the initial zero and the message would mislead.
    if (error == std::errc::result_out_of_range || (error == std::errc() && end == last && (value < min || value > max)))
      Fail(std::string(what) + " out of range: " + word);
    if (error != std::errc() || end != last) Fail(std::string(what) + " is not a whole number: " + word);
    return value;
  }

  // 250, 250ms, 2s, 1m, 1h
  uint64_t Duration(const std::string& word) const {
    // Splits the word where its leading digits end: "2s" becomes 2 and "s", giving 2 * 1000 =
    // 2000. A bare "s" passes the unit test but fails in Number, which gets an empty string.
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
    const std::string unit = word.substr(digits);
    uint64_t scale = 0;
    if (unit.empty() || unit == "ms") scale = 1;
    else if (unit == "s") scale = 1000;
    else if (unit == "m") scale = 60'000;
    else if (unit == "h") scale = 3'600'000;
    else Fail("unknown time unit in " + word + " (use ms, s, m or h)");
    const auto count = Number<uint64_t>(word.substr(0, digits), "duration");
    // Dividing the limit tests for overflow before the product is formed; scale is not zero here,
    // as an unknown unit has already thrown.
    if (count > std::numeric_limits<uint64_t>::max() / scale) Fail("duration out of range: " + word);
    return count * scale;
  }

  // Milliseconds to the microsecond, as 15.625: in microseconds.
  uint32_t Milliseconds(const std::string& word, const char* what) const {
    // Without a dot, find gives npos and the substr below takes the full word as the whole part. A
    // dot with nothing after it is refused, and so is one with nothing before it, since Number
    // rejects the empty string.
    const size_t dot = word.find('.');
    const std::string fraction = dot == std::string::npos ? "" : word.substr(dot + 1);
    if (fraction.size() > 3 || (dot != std::string::npos && fraction.empty()))
      Fail(std::string(what) + " takes at most three decimals: " + word);
    const auto whole = Number<uint32_t>(word.substr(0, dot), what, 0, 1'000'000);
    // Padding on the right gives each decimal its weight: 15.6 becomes "600" and so 15600, not
    // 15006. The limit of 1'000'000 on the whole part keeps the sum within 32 bits.
    const std::string padded = fraction + std::string(3 - fraction.size(), '0');
    const uint32_t thousandths = fraction.empty() ? 0 : Number<uint32_t>(padded, what);
    return whole * 1000 + thousandths;
  }

  plat::TMouseButton Button(const std::string& word) const {
    if (word == "left") return plat::mbLeft;
    if (word == "right") return plat::mbRight;
    if (word == "middle") return plat::mbMiddle;
    Fail("unknown mouse button " + word + " (use left, right or middle)");
  }

  plat::TLocalDateTime DateTime(const std::string& date, const std::string& time) const {
    plat::TLocalDateTime t;
    // Lengths and separators are checked first, so the fixed positions cut out below exist and
    // each field has its full width; "2024-1-05" is refused here.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 || time[2] != ':' || time[5] != ':')
      Fail("expected YYYY-MM-DD HH:MM:SS");
    // Year and month must be stored before the day, whose upper limit is worked out from them:
    // 2024-02-30 fails because the limit is then 29.
    t.Year = Number<int>(date.substr(0, 4), "year", 1, 9999);
    t.Month = Number<int>(date.substr(5, 2), "month", 1, 12);
    t.Day = Number<int>(date.substr(8, 2), "day", 1, DaysInMonth(t));
    t.Hour = Number<int>(time.substr(0, 2), "hour", 0, 23);
    t.Minute = Number<int>(time.substr(3, 2), "minute", 0, 59);
    t.Second = Number<int>(time.substr(6, 2), "second", 0, 59);
    return t;
  }

 private:
  // The month must already be within 1..12, as it indexes the table. By the century rule 1900 has
  // 28 days in February and 2000 has 29.
  static int DaysInMonth(const plat::TLocalDateTime& t) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.Year % 4 == 0 && t.Year % 100 != 0) || t.Year % 400 == 0;
    return t.Month == 2 && leap ? 29 : Days[t.Month - 1];
  }

  int FLine;
  std::string FVerb;
  std::string FRest;
  // Must stay declared after FRest: members are initialised in declaration order, and the
  // constructor fills this one from FRest.
  std::vector<std::string> FWords;
};

// Shared by press, release and click. The coordinates may be negative; the range of int is their
// only limit.
TMouseInput Mouse(const TLineParser& p, TMouseAction action) {
  p.ExpectArgs(3, "left|right X Y");
  return {action, p.Button(p.Args()[0]), p.Number<int>(p.Args()[1], "X"), p.Number<int>(p.Args()[2], "Y")};
}

// Verbs are matched exactly, case included. Each branch settles the number of words before it
// reads them, and returns its own struct, which converts to the variant.
TAction ParseAction(const std::string& verb, const TLineParser& p) {
  const auto& a = p.Args();
  if (verb == "screen") {
    p.ExpectArgs(2, "W H");
    return TSetScreen{p.Number<int>(a[0], "width", 1), p.Number<int>(a[1], "height", 1)};
  }
  if (verb == "monitors") {
    if (a.empty()) p.Fail("expected X,Y,W,H[*]...");
    TSetMonitors set;
    for (const std::string& word : a) {
      // The star is cut off before the split, or it would end up in the height field and fail as a
      // number.
      const bool primary = word.ends_with('*');
      std::vector<std::string> fields;
      std::istringstream in(word.substr(0, word.size() - (primary ? 1 : 0)));
      for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
      if (fields.size() != 4) p.Fail("a monitor is X,Y,W,H with a * after the primary one: " + word);
      const int x = p.Number<int>(fields[0], "x"), y = p.Number<int>(fields[1], "y");
      const int w = p.Number<int>(fields[2], "width", 1), h = p.Number<int>(fields[3], "height", 1);
      // Summed in 64 bits because the right and bottom edges below are ints. "1920,0,1280,1024"
      // gives the edges 1920, 0, 3200, 1024.
      if (int64_t{x} + w > std::numeric_limits<int>::max() || int64_t{y} + h > std::numeric_limits<int>::max())
        p.Fail("monitor out of range: " + word);
      set.Monitors.push_back({{x, y, x + w, y + h}, primary});
    }
    return set;
  }
  if (verb == "scale") {
    p.ExpectArgs(1, "N");
    return TSetScale{p.Number<int>(a[0], "scale", 1, plat::MaxScale)};
  }
  if (verb == "memory") {
    p.ExpectArgs(2, "TOTAL AVAIL (bytes)");
    return TSetMemory{p.Number<uint64_t>(a[0], "total"), p.Number<uint64_t>(a[1], "available")};
  }
  if (verb == "cpu-busy") {
    p.ExpectArgs(1, "PERCENT");
    const auto percent = p.Number<uint32_t>(a[0], "percent");
    if (percent > 100) p.Fail("the busy share is a percentage from 0 to 100: " + a[0]);
    return TSetCpuBusy{percent};
  }
  if (verb == "lateness") {
    p.ExpectArgs(1, "MS");
    return TSetLateness{p.Number<uint32_t>(a[0], "lateness")};
  }
  if (verb == "timer-granularity") {
    p.ExpectArgs(1, "MS");
    return TSetTimerGranularity{p.Milliseconds(a[0], "granularity")};
  }
  if (verb == "now") {
    p.ExpectArgs(2, "YYYY-MM-DD HH:MM:SS");
    return TSetNow{p.DateTime(a[0], a[1])};
  }
  if (verb == "dateformat") {
    p.ExpectArgs(2, "FORMAT SEP");
    // A blank cannot be given as separator, nor can the format contain one, since both are single
    // words.
    if (a[1].size() != 1) p.Fail("the separator must be one character: " + a[1]);
    return TSetDateFormat{a[0], a[1][0]};
  }
  if (verb == "registry-dword") {
    p.ExpectArgs(2, "NAME VALUE");
    return TSetRegistryDword{a[0], p.Number<int32_t>(a[1], "value")};
  }
  if (verb == "registry-string") {
    if (a.empty()) p.Fail("expected NAME TEXT");
    // The text keeps its inner spacing and may be empty when only a name is given.
    return TSetRegistryString{a[0], SplitWord(p.Rest()).second};
  }
  if (verb == "registry-fail") {
    if (a.size() == 1 && a[0] == "open") return TInjectFault{fkOpen, {}};
    if (a.size() == 1 && a[0] == "create") return TInjectFault{fkCreate, {}};
    if (a.size() == 1 && a[0] == "off") return TInjectFault{fkNone, {}};
    if (a.size() == 2 && a[0] == "write") return TInjectFault{fkWrite, a[1]};
    p.Fail("expected open, create, write NAME or off");
  }
  if (verb == "start") {
    p.ExpectArgs(0, "no arguments");
    return TStart{};
  }
  if (verb == "advance") {
    p.ExpectArgs(1, "MS (or 2s, 1m, 1h)");
    return TAdvance{p.Duration(a[0])};
  }
  if (verb == "press") return Mouse(p, maPress);
  if (verb == "release") return Mouse(p, maRelease);
  if (verb == "click") return Mouse(p, maClick);
  if (verb == "move") {
    p.ExpectArgs(2, "X Y");
    // The button is a filler: the simulator passes only X and Y on for a move.
    return TMouseInput{maMove, plat::mbLeft, p.Number<int>(a[0], "X"), p.Number<int>(a[1], "Y")};
  }
  if (verb == "menu") {
    p.ExpectArgs(1, "N or dismiss");
    if (a[0] == "dismiss") return TChooseMenu{-1};
    // The minimum of 0 leaves the word dismiss as the only way to get -1. The upper end depends on
    // the menu open at that moment, so the simulator checks it.
    return TChooseMenu{p.Number<int>(a[0], "menu item", 0)};
  }
  if (verb == "close") {
    p.ExpectArgs(0, "no arguments");
    return TCloseRequest{};
  }
  if (verb == "restore") {
    p.ExpectArgs(0, "no arguments");
    return TRestore{};
  }
  if (verb == "print") {
    if (a.size() > 1) p.Fail("expected at most one KEY");
    // An unknown key is an error already here, while a known key without a current value is left
    // to the run.
    if (a.size() == 1 && !IsReportKey(a[0])) p.Fail("unknown key " + a[0]);
    return TPrint{a.empty() ? std::string() : a[0]};
  }
  if (verb == "snapshot") {
    if (p.Rest().empty()) p.Fail("expected FILE.png");
    // Takes the raw remainder, so a file name may contain spaces.
    return TSnapshot{p.Rest()};
  }
  if (verb == "expect") {
    if (a.empty()) p.Fail("expected KEY VALUE...");
    if (!IsReportKey(a[0])) p.Fail("unknown key " + a[0]);
    // With a key alone the expected value is the empty string.
    return TExpect{a[0], SplitWord(p.Rest()).second};
  }
  // Thrown directly because Fail would put the verb in front of a message that already names it.
  throw EScriptError(p.Line(), "unknown command " + verb);
}

// Refused once start has been seen. Actions in neither this group nor the next, such as memory,
// now or print, are accepted on both sides of it.
bool IsSetUpOnly(const TAction& action) {
  return std::holds_alternative<TSetScreen>(action) || std::holds_alternative<TSetMonitors>(action) ||
         std::holds_alternative<TSetScale>(action) ||
         std::holds_alternative<TSetDateFormat>(action);
}

// Commands that act on the running program.
bool NeedsProgram(const TAction& action) {
  return std::holds_alternative<TAdvance>(action) || std::holds_alternative<TMouseInput>(action) ||
         std::holds_alternative<TChooseMenu>(action) || std::holds_alternative<TCloseRequest>(action) ||
         std::holds_alternative<TRestore>(action) || std::holds_alternative<TSnapshot>(action);
}

}  // namespace

TScript ParseScript(std::istream& in) {
  TScript script;
  bool started = false;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    // Counted before any line is skipped, so messages give the position in the script as written.
    ++line;
    // Drops what a CRLF line ending leaves behind; Trim would keep it and it would become part of
    // the last argument.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string trimmed = Trim(text);
    // A # starts a comment only as the first character after blanks; later in a line it belongs to
    // the arguments.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    auto [verb, rest] = SplitWord(trimmed);
    TLineParser parser(line, verb, rest);
    TAction action = ParseAction(verb, parser);
    // A script may start the program once. One that never does is still valid if it holds only
    // commands that need no running program.
    if (std::holds_alternative<TStart>(action)) {
      if (started) parser.Fail("the program is already started");
      started = true;
    } else if (started && IsSetUpOnly(action)) {
      parser.Fail("must come before start");
    } else if (!started && NeedsProgram(action)) {
      parser.Fail("needs a running program: put it after start");
    }
    script.push_back({line, verb, std::move(action)});
  }
  return script;
}

}  // namespace sim
