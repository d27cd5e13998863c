// The whole program on the headless platform, but with the Linux settings file and memory
// reader under it, so that real file system faults meet the program's own reporting.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "Faults.h"
#include "FileText.h"
#include "Forms.h"
#include "Numbers.h"
#include "HeadlessPlatform.h"
#include "Project1.h"
#include "RegText.h"
#include "Unit1.h"
#include "posix/Memory.h"
#include "posix/RegistryStore.h"

using toolkit::mbLeft;
using toolkit::TApplicationScope;

namespace plat {
// Found by gtest through argument-dependent lookup, which is why it sits in the namespace of
// TPoint. Failed comparisons of places then print as (100, 50) instead of raw bytes.
void PrintTo(const TPoint& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }
}  // namespace plat

namespace {

namespace fs = std::filesystem;

// Written without the HKEY_CURRENT_USER root: the file's section headers carry the root, while the
// parsed map that SavedPlace searches is keyed without it.
const std::string Key = "Software\\tarnwick\\vessk";
// Where a first start puts the window on the headless platform's 1024 x 768 screen.
constexpr plat::TPoint DefaultPlace{512, 512};

class TLinuxStorePlatform : public plat::headless::THeadlessPlatform {
 public:
  explicit TLinuxStorePlatform(const fs::path& file) : FStore(file.string()) {}
  // Call it before RunProgram. Without it the optional stays empty and MemoryStatus falls back to
  // the headless platform's own figures.
  void ReadMemoryFrom(const fs::path& path) { FMemory.emplace(path.c_str()); }

  plat::IRegistryStore& Registry() override { return FStore; }
  plat::TMemoryStatus MemoryStatus() override {
    return FMemory ? FMemory->Read() : THeadlessPlatform::MemoryStatus();
  }

 private:
  // Each session builds its own platform and so its own store. What one run knows of an earlier
  // one therefore comes from the file alone.
  plat::posix::TFileRegistryStore FStore;
  std::optional<plat::posix::TMemoryReader> FMemory;
};

// One run of the program from start to exit; steps run once its window is shown.
int RunProgram(TLinuxStorePlatform& platform, std::function<void()> steps) {
  // The platform has to be installed before the application scope opens, and the script handed
  // over before Project1 starts, since Project1 returns only when the program has ended.
  plat::SetPlatform(&platform);
  platform.SetScript(std::move(steps));
  int code = 0;
  {
    // The inner block ends the application scope while the platform is still installed. The
    // pointer is cleared only afterwards, so it does not outlive the platform, which belongs to
    // the caller.
    TApplicationScope scope;
    code = Project1();
  }
  plat::SetPlatform(nullptr);
  return code;
}

struct TSession {
  // Stays -1 unless the program returned, so a run that never finished cannot pass for exit code
  // 0.
  int Code = -1;
  plat::TPoint OpenedAt;
  std::vector<std::string> Boxes;
};

// Starts the program, drags the window by `moveBy`, runs `beforeClose`, closes it.
TSession RunSession(const fs::path& file, plat::TPoint moveBy, const std::function<void()>& beforeClose = {}) {
  TLinuxStorePlatform p(file);
  TSession s;
  s.Code = RunProgram(p, [&] {
    s.OpenedAt = {Form1->Left(), Form1->Top()};
    if (moveBy != plat::TPoint{}) {
      p.MouseDown(mbLeft, 60, 10);
      p.MouseMove(60 + moveBy.X, 10 + moveBy.Y);
      p.MouseUp(mbLeft, 60 + moveBy.X, 10 + moveBy.Y);
    }
    if (beforeClose) beforeClose();
    p.RequestClose();
  });
  for (const auto& box : p.MessageBoxes()) s.Boxes.push_back(box.Text);
  return s;
}

// The saved place as the next start would read it.
std::optional<plat::TPoint> SavedPlace(const fs::path& file) {
  const auto keys = plat::ParseRegText(ReadFile(file));
  const auto key = keys.find(Key);
  if (key == keys.end()) return std::nullopt;
  const auto dword = [&](const char* name) -> std::optional<int> {
    const auto v = key->second.find(name);
    if (v == key->second.end() || v->second.Type != 4 || v->second.Data.size() != 4) return std::nullopt;
    return static_cast<int32_t>(plat::Little32(v->second.Data.data()));
  };
  const auto l = dword("l"), t = dword("t");
  if (!l || !t) return std::nullopt;
  return plat::TPoint{*l, *t};
}

// Temporary files a save left beside the settings file.
std::vector<std::string> Strays(const fs::path& dir) {
  std::vector<std::string> names;
  // The trailing dot in the prefix leaves out registry.reg itself. The directory must exist, as
  // this iterator throws otherwise.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("registry.reg.")) names.push_back(entry.path().filename());
  return names;
}

class ProgramOnFileStore : public ::testing::Test {
 protected:
  ProgramOnFileStore() {
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a modifiable
    // string.
    std::string pattern = (fs::temp_directory_path() / "pg-program-XXXXXX").string();
    Root = ::mkdtemp(pattern.data());
  }
  ~ProgramOnFileStore() override {
    // The error code overload keeps a failed clean-up from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  fs::path Root;
};

// A run that drags the window from (100, 50) and closes it while the save must fail: what
// went other than expected, or nothing.
std::string ProblemsOfAFailedSave(const fs::path& file, const std::string& before,
                                  const std::function<void()>& beforeClose = {},
                                  const std::function<void()>& afterRun = {}) {
  const TSession s = RunSession(file, {200, 150}, beforeClose);
  if (afterRun) afterRun();
  std::string problems;
  if (s.OpenedAt != plat::TPoint{100, 50}) problems += "opened elsewhere; ";
  // Reported, and the program still ends as a close should.
  if (s.Boxes != std::vector<std::string>{"'l' の設定に失敗しました."}) {
    problems += "reported:";
    for (const auto& box : s.Boxes) problems += " [" + box + "]";
    problems += "; ";
  }
  if (s.Code != 0) problems += "exit code " + std::to_string(s.Code) + "; ";
  if (ReadFile(file) != before) problems += "file changed; ";
  if (!Strays(file.parent_path()).empty()) problems += "temporary file left; ";
  return problems;
}

TEST_F(ProgramOnFileStore, ASaveThatCannotBeWrittenIsReportedAndThePreviousPlaceSurvives) {
  struct TFault {
    const char* What;
    // Before the first save: false when this machine offers no way to cause the fault.
    std::function<bool(const fs::path& dir, faults::TMount&)> Prepare;
    std::function<bool(const fs::path& dir, faults::TMount&)> Break;
    std::function<void(const fs::path& dir, faults::TMount&)> Mend;
    // The failing run goes to an unprivileged user: permission bits do not stop root.
    bool AsNobody = false;
    // Broken once the program has started (and read the file), mended after its close.
    bool WhileRunning = false;
  };
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  const fs::path aside = Root / "aside.reg";
  const std::vector<TFault> cases = {
      {"permission bits", [](const fs::path&, faults::TMount&) { return true; },
       [](const fs::path& dir, faults::TMount&) {
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       },
       [](const fs::path& dir, faults::TMount&) { fs::permissions(dir, fs::perms::owner_all); }, ::geteuid() == 0},
      {"read-only mount", [](const fs::path&, faults::TMount&) { return faults::PrivateMounts(); },
       [](const fs::path& dir, faults::TMount& mount) {
         return (mount = faults::TMount::ReadOnlyView(dir)).Valid();
       },
       [](const fs::path&, faults::TMount& mount) { mount.Unmount(); }},
      // The user's own say, which root must respect as well.
      {"read-only file", [](const fs::path&, faults::TMount&) { return true; },
       [](const fs::path& dir, faults::TMount&) {
         fs::permissions(dir / "registry.reg", fs::perms(0444));
         return true;
       },
       [](const fs::path& dir, faults::TMount&) { fs::permissions(dir / "registry.reg", fs::perms(0644)); }},
      {"full disk",
       [](const fs::path& dir, faults::TMount& mount) {
         return (mount = faults::TMount::Tmpfs(dir, size_t{64} * 1024)).Valid();
       },
       [](const fs::path& dir, faults::TMount&) { return faults::FillUp(dir / "filler"); },
       [](const fs::path& dir, faults::TMount&) { fs::remove(dir / "filler"); }},
      // Opening fails before anything is written.
      {"no descriptor left", [](const fs::path&, faults::TMount&) { return true; },
       [&](const fs::path&, faults::TMount&) {
         const int lowest = ::dup(0);
         ::close(lowest);
         rlimit none = files;
         none.rlim_cur = static_cast<rlim_t>(lowest);
         return ::setrlimit(RLIMIT_NOFILE, &none) == 0;
       },
       [&](const fs::path&, faults::TMount&) { ::setrlimit(RLIMIT_NOFILE, &files); }, false, true},
      {"a file nobody may read", [](const fs::path&, faults::TMount&) { return true; },
       [](const fs::path& dir, faults::TMount&) {
         fs::permissions(dir / "registry.reg", fs::perms::none);
         return true;
       },
       [](const fs::path& dir, faults::TMount&) { fs::permissions(dir / "registry.reg", fs::perms(0644)); },
       ::geteuid() == 0, true},
      // The rename cannot put a file where a folder now is.
      {"a folder in the file's place", [](const fs::path&, faults::TMount&) { return true; },
       [&](const fs::path& dir, faults::TMount&) {
         fs::rename(dir / "registry.reg", aside);
         fs::create_directories(dir / "registry.reg" / "inside");
         return true;
       },
       [&](const fs::path& dir, faults::TMount&) {
         fs::remove_all(dir / "registry.reg");
         fs::rename(aside, dir / "registry.reg");
       },
       false, true},
  };

  int ran = 0;
  for (const auto& c : cases) {
    const fs::path dir = Root / c.What / "pulsegrid", file = dir / "registry.reg";
    fs::create_directories(dir);
    faults::TMount mount;
    if (!c.Prepare(dir, mount)) continue;

    const TSession first = RunSession(file, {100 - DefaultPlace.X, 50 - DefaultPlace.Y});
    ASSERT_EQ(first.Code, 0) << c.What;
    ASSERT_EQ(SavedPlace(file), (plat::TPoint{100, 50})) << c.What;
    const std::string before = ReadFile(file);

    std::function<void()> breakNow, mendNow;
    bool broken = true;
    if (c.WhileRunning) {
      breakNow = [&] { broken = c.Break(dir, mount); };
      mendNow = [&] { c.Mend(dir, mount); };
    } else {
      ASSERT_TRUE(c.Break(dir, mount)) << c.What;
    }
    const auto problems = [&] { return ProblemsOfAFailedSave(file, before, breakNow, mendNow); };
    if (c.AsNobody) {
      const auto asExpected = faults::AsUnprivilegedUser(Root, [&] { return problems().empty(); });
      if (!c.WhileRunning) c.Mend(dir, mount);
      if (!asExpected) continue;
      EXPECT_TRUE(*asExpected) << c.What << ", run as an unprivileged user";
    } else {
      EXPECT_EQ(problems(), "") << c.What;
      if (!c.WhileRunning) c.Mend(dir, mount);
    }
    ASSERT_TRUE(broken) << c.What;
    ++ran;

    const TSession next = RunSession(file, {10, 10});
    EXPECT_EQ(next.OpenedAt, (plat::TPoint{100, 50})) << c.What;
    EXPECT_TRUE(next.Boxes.empty()) << c.What;
    EXPECT_EQ(SavedPlace(file), (plat::TPoint{110, 60})) << c.What;
  }
  if (ran == 0) GTEST_SKIP() << "root here, who may neither mount nor become an unprivileged user";
}

TEST_F(ProgramOnFileStore, ACutOffOrOversizedFileGivesWhatItHoldsAndTheCloseKeepsTheRest) {
  const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n";
  const std::string l = "\"l\"=dword:00000064\n", t = "\"t\"=dword:00000032\n";
  const std::string tail = "\n[HKEY_CURRENT_USER\\Software\\zz]\n\"n\"=dword:00000010\n\n";
  struct TCut {
    const char* What;
    std::string Text;
    plat::TPoint OpensAt;
    std::vector<std::string> Boxes;
  };
  const std::vector<TCut> cases = {
      {"inside the key's name", head.substr(0, 30), DefaultPlace, {}},
      {"inside l", head + l.substr(0, 12), DefaultPlace, {"'l' の取得に失敗しました."}},
      {"inside t", head + l + t.substr(0, 12), {100, DefaultPlace.Y}, {"'t' の取得に失敗しました."}},
      {"after both", head + l + t + tail.substr(0, 40), {100, 50}, {}},
      // Not one this program wrote: damaged as a whole, whatever it starts with.
      {"over one mebibyte", head + l + t + tail + std::string(size_t{1} << 20, ';') + "\n", DefaultPlace, {}},
  };
  const fs::path dir = Root / "pulsegrid", file = dir / "registry.reg";
  fs::create_directories(dir);
  for (const auto& c : cases) {
    WriteFile(file, c.Text);
    const TSession s = RunSession(file, {10, 10});
    EXPECT_EQ(s.OpenedAt, c.OpensAt) << c.What;
    EXPECT_EQ(s.Boxes, c.Boxes) << c.What;
    EXPECT_EQ(s.Code, 0) << c.What;
    EXPECT_EQ(SavedPlace(file), (plat::TPoint{c.OpensAt.X + 10, c.OpensAt.Y + 10})) << c.What;
    // The file this program did not write is replaced; otherwise what it held beyond the
    // place stays, the cut line included, where it reads as no value.
    const std::string saved = ReadFile(file);
    if (c.Text.size() > (size_t{1} << 20))
      EXPECT_EQ(plat::WriteRegText(plat::ParseRegText(saved)), saved) << c.What;
    else
      EXPECT_NE(saved.find(c.Text.substr(c.Text.rfind('\n') + 1)), std::string::npos) << c.What;
  }
}

TEST_F(ProgramOnFileStore, AKillBetweenWritingAndRenamingLeavesThePreviousPlace) {
  const fs::path dir = Root / "pulsegrid", file = dir / "registry.reg";
  ASSERT_EQ(RunSession(file, {100 - DefaultPlace.X, 50 - DefaultPlace.Y}).Code, 0);
  const std::string before = ReadFile(file);

  // Three outcomes: exit 77 when the filter cannot be installed, exit 0 when the run got past the
  // rename, which the assertion on SIGKILL turns into a failure, and death by SIGKILL as wanted.
  const int status = faults::InChild([&] {
    if (!faults::KillAtRename()) return 77;
    RunSession(file, {200, 150});
    return 0;
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no system call filter here to stop a rename";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
  EXPECT_EQ(ReadFile(file), before);
  // The new place had been written out in full, and never renamed into place.
  const auto strays = Strays(dir);
  ASSERT_EQ(strays.size(), 1u);
  // 0x12c is 300, the old 100 plus the drag of 200.
  EXPECT_NE(ReadFile(dir / strays[0]).find("\"l\"=dword:0000012c\n"), std::string::npos);

  // The stray file must be neither read nor in the way: the window opens at the old place, and the
  // same drag now reaches the settings file.
  const TSession next = RunSession(file, {200, 150});
  EXPECT_EQ(next.OpenedAt, (plat::TPoint{100, 50}));
  EXPECT_TRUE(next.Boxes.empty());
  EXPECT_EQ(next.Code, 0);
  EXPECT_EQ(SavedPlace(file), (plat::TPoint{300, 200}));
  const TSession after = RunSession(file, {});
  EXPECT_EQ(after.OpenedAt, (plat::TPoint{300, 200}));
  EXPECT_TRUE(after.Boxes.empty());
}

TEST_F(ProgramOnFileStore, MemoryFromOldOrDamagedKernelTextIsShownWithoutAWord) {
  struct TCase {
    const char* What;
    std::string Text;
    std::string Label;
    int Lit;  // memory bar segments shown
  };
  const std::vector<TCase> cases = {
      {"with MemAvailable", "MemTotal: 512000 kB\nMemFree: 1 kB\nMemAvailable: 384000 kB\n", "524 MBytes", 5},
      // Half of it free, buffers and page cache: half used.
      {"without MemAvailable", "MemTotal: 512000 kB\nMemFree: 75000 kB\nBuffers: 53000 kB\nCached: 128000 kB\n",
       "524 MBytes", 10},
      {"a damaged MemAvailable", "MemTotal: 512000 kB\nMemAvailable: lots\nMemFree: 256000 kB\n", "524 MBytes", 10},
      // Nothing says what is free: no figure shown rather than memory full.
      {"only the total", "MemTotal: 512000 kB\n", "", 0},
      {"free beyond the total", "MemTotal: 512000 kB\nMemFree: 99999999999 kB\n", "524 MBytes", 1},
  };
  for (const auto& c : cases) {
    const fs::path meminfo = Root / "meminfo";
    WriteFile(meminfo, c.Text);
    TLinuxStorePlatform p(Root / "registry.reg");
    p.ReadMemoryFrom(meminfo);
    std::string label;
    int lit = 0;
    RunProgram(p, [&] {
      p.Advance(10);
      label = Form1->Label1->Caption();
      for (const TShape* segment : Form1->MemBar()) lit += segment->Visible();
      p.RequestClose();
    });
    EXPECT_EQ(label, c.Label) << c.What;
    EXPECT_EQ(lit, c.Lit) << c.What;
    EXPECT_TRUE(p.MessageBoxes().empty()) << c.What;
  }
}

}  // namespace
