#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "Faults.h"
#include "FileText.h"
#include "Numbers.h"
#include "Watchdog.h"
#include "posix/RegistryStore.h"

namespace plat::posix {
namespace {

namespace fs = std::filesystem;

constexpr const char* Key = "Software\\tarnwick\\vessk";
// The registry's type number for a 32-bit value; a string has type 1.
constexpr uint32_t RegDword = 4;

// Restores an environment variable on destruction.
class TEnvGuard {
 public:
  explicit TEnvGuard(const char* name) : FName(name) {
    // Copied at once, because a later setenv may invalidate the pointer getenv returned. An empty
    // optional means the variable was not set, which differs from set but empty.
    if (const char* v = ::getenv(name)) FValue = v;
  }
  ~TEnvGuard() {
    if (FValue)
      ::setenv(FName, FValue->c_str(), 1);
    else
      ::unsetenv(FName);
  }
  // A copy would restore the variable a second time, at a moment of its own.
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;

 private:
  // Not copied, so the name must outlive the guard; string literals do.
  const char* FName;
  std::optional<std::string> FValue;
};

bool SetDword(IRegistryKey& key, const std::string& name, int32_t value) {
  uint8_t data[4];
  plat::PutLittle32(data, static_cast<uint32_t>(value));
  return key.SetValue(name, RegDword, data, 4);
}

// Sets the values and closes the key, which writes them: whether all of that succeeded.
bool SaveDwords(IRegistryStore& store, std::initializer_list<std::pair<const char*, int32_t>> values) {
  auto key = store.OpenKey(Key, true);
  if (!key) return false;
  for (const auto& [name, value] : values)
    if (!SetDword(*key, name, value)) return false;
  return key->Close();
}

std::optional<int32_t> Dword(IRegistryKey& key, const std::string& name) {
  uint8_t data[4] = {};
  uint32_t type = 0, size = 4;
  if (!key.QueryValue(name, type, data, size) || type != RegDword || size != 4) return std::nullopt;
  return static_cast<int32_t>(plat::Little32(data));
}

// A temporary XDG_CONFIG_HOME, so that nothing here reaches the user's own settings.
class FileRegistryTest : public ::testing::Test {
 protected:
  // Both guards are members, so they have recorded the user's values before this body changes the
  // variable, and they put them back after the destructor's body has run.
  FileRegistryTest() {
    std::string pattern = (fs::temp_directory_path() / "pg-registry-XXXXXX").string();
    FRoot = ::mkdtemp(pattern.data());
    Config = FRoot / "config";  // not there yet: the first save makes it
    ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    Dir = Config / "pulsegrid";
    File = Dir / "registry.reg";
  }
  ~FileRegistryTest() override {
    std::error_code ec;
    // A test may have stopped while the directory was read-only, and its contents could not be
    // removed then. Errors are dropped, as the directory may not exist.
    fs::permissions(Dir, fs::perms::owner_all, ec);
    fs::remove_all(FRoot, ec);
  }

  // The files in the settings directory other than the settings file itself.
  std::vector<std::string> StrayFiles() const {
    // With the error code a missing directory gives an empty list instead of an exception.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Dir, ec))
      if (entry.path() != File) names.push_back(entry.path().filename().string());
    return names;
  }

  // "l" = 5 and "t" = 7, saved the ordinary way; returns the file's text.
  std::string SaveFirst() {
    TFileRegistryStore store;
    EXPECT_TRUE(SaveDwords(store, {{"l", 5}, {"t", 7}}));
    return ReadFile(File);
  }

  // A fresh store's attempt to change "l" from 5 to 6: true when it failed and the store
  // still reports what the file holds.
  bool SaveFailsKeepingOld() const {
    TFileRegistryStore store(File.string());
    if (SaveDwords(store, {{"l", 6}})) return false;
    auto key = store.OpenKey(Key, false);
    return key && Dword(*key, "l") == 5 && Dword(*key, "t") == 7;
  }

  void ExpectUntouched(const std::string& before, const char* what) const {
    EXPECT_EQ(ReadFile(File), before) << what;
    EXPECT_EQ(StrayFiles(), std::vector<std::string>()) << what;
  }

  // Declared ahead of the paths and set up before the constructor's body, which is what lets them
  // see the original environment.
  TEnvGuard FXdg{"XDG_CONFIG_HOME"};
  TEnvGuard FHome{"HOME"};
  fs::path FRoot;
  fs::path Config, Dir, File;
};

TEST_F(FileRegistryTest, FirstSaveCreatesTheFileAndAReloadReadsItBack) {
  TFileRegistryStore store;
  EXPECT_EQ(store.Path(), File.string());
  EXPECT_EQ(store.OpenKey(Key, false), nullptr);
  EXPECT_FALSE(fs::exists(Config));

  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(SetDword(*key, "l", 184));
  ASSERT_TRUE(SetDword(*key, "t", -20));
  // Written once, both values together, when the key is closed.
  EXPECT_FALSE(fs::exists(Config));
  ASSERT_TRUE(key->Close());
  EXPECT_EQ(ReadFile(File),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:000000b8\n"
            "\"t\"=dword:ffffffec\n\n");
  EXPECT_EQ(fs::status(Dir).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(File).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(StrayFiles().empty());

  TFileRegistryStore reloaded;
  auto again = reloaded.OpenKey(Key, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Dword(*again, "l"), 184);
  EXPECT_EQ(Dword(*again, "t"), -20);
  // A parent of a stored key exists too.
  EXPECT_NE(reloaded.OpenKey("Software\\tarnwick", false), nullptr);
  EXPECT_EQ(reloaded.OpenKey("Software\\tarn", false), nullptr);
}

TEST_F(FileRegistryTest, QueryBehavesAsTheSystemsDoesWithASmallBuffer) {
  fs::create_directories(Dir);
  // Strings count with their closing zero: "abcd" takes five bytes and does not fit a buffer of
  // four, while "abc" takes exactly four.
  WriteFile(File, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=\"abcd\"\n\"t\"=\"abc\"\n");
  TFileRegistryStore store;
  auto key = store.OpenKey(Key, false);
  ASSERT_NE(key, nullptr);
  uint8_t data[4] = {};
  uint32_t type = 0, size = 4;
  EXPECT_FALSE(key->QueryValue("l", type, data, size));  // five bytes with the zero
  EXPECT_TRUE(key->QueryValue("t", type, data, size));
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), std::string("abc\0", 4));
}

TEST_F(FileRegistryTest, SavingKeepsEverythingElseInTheFile) {
  fs::create_directories(Dir);
  const std::string other =
      "[HKEY_CURRENT_USER\\Software\\other]\n\"blob\"=hex:01,02\n\"name\"=\"value\"\n\n";
  WriteFile(File, "REGEDIT4\n\n" + other + "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=\"bad\"\n");
  TFileRegistryStore store;
  ASSERT_TRUE(SaveDwords(store, {{"l", 1}}));
  EXPECT_EQ(ReadFile(File),
            "REGEDIT4\n\n" + other + "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000001\n");
}

TEST_F(FileRegistryTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  struct TCase {
    const char* What;
    std::function<void()> Break, Mend;
  };
  rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  const fs::path moved = FRoot / "moved.reg";
  const std::vector<TCase> cases = {
      // Stands in for a full disk: the write stops part way.
      {"file size limit",
       [&] {
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit small = oldLimit;
         small.rlim_cur = 16;
         ::setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &oldLimit);
         ::signal(SIGXFSZ, SIG_DFL);
       }},
      // The rename fails after the temporary file was written.
      {"target replaced by a directory",
       [&] {
         fs::rename(File, moved);
         fs::create_directories(File / "inside");
       },
       [&] {
         fs::remove_all(File);
         fs::rename(moved, File);
       }},
  };

  {
    TFileRegistryStore first;
    ASSERT_TRUE(SaveDwords(first, {{"l", 5}}));
  }
  const std::string before = ReadFile(File);
  for (const auto& c : cases) {
    TFileRegistryStore store;
    auto key = store.OpenKey(Key, true);
    ASSERT_NE(key, nullptr) << c.What;
    c.Break();
    const bool saved = SetDword(*key, "l", 6) && key->Close();
    c.Mend();
    EXPECT_FALSE(saved) << c.What;
    EXPECT_EQ(ReadFile(File), before) << c.What;
    EXPECT_EQ(StrayFiles(), std::vector<std::string>()) << c.What;
    // What the key reports stays what the file holds.
    EXPECT_EQ(Dword(*key, "l"), 5) << c.What;
  }
}

// Refused by permission bits (root, who passes them by, tries as an unprivileged user) and by
// a read-only mount, which refuses root too.
TEST_F(FileRegistryTest, AReadOnlyDirectoryKeepsTheOldFile) {
  const std::string before = SaveFirst();
  int ways = 0;

  fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::optional<bool> refused = ::geteuid() != 0
                                          ? SaveFailsKeepingOld()
                                          : faults::AsUnprivilegedUser(FRoot, [&] { return SaveFailsKeepingOld(); });
  fs::permissions(Dir, fs::perms::owner_all);
  if (refused) {
    ++ways;
    EXPECT_TRUE(*refused) << "permission bits";
    ExpectUntouched(before, "permission bits");
  }

  if (faults::TMount view = faults::TMount::ReadOnlyView(Dir); view.Valid()) {
    ++ways;
    EXPECT_TRUE(SaveFailsKeepingOld()) << "read-only mount";
    view.Unmount();
    ExpectUntouched(before, "read-only mount");
  }
  if (ways == 0) GTEST_SKIP() << "root here, who may neither mount nor become an unprivileged user";

  // Writable again: the next save goes through.
  TFileRegistryStore store;
  ASSERT_TRUE(SaveDwords(store, {{"l", 6}}));
  EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "l"), 6);
}

TEST_F(FileRegistryTest, AFullDiskKeepsTheOldFile) {
  fs::create_directories(Config);
  faults::TMount disk = faults::TMount::Tmpfs(Config, size_t{64} * 1024);
  if (!disk.Valid()) GTEST_SKIP() << "no tmpfs can be mounted here; the file size limit case stands in for a full disk";
  const std::string before = SaveFirst();
  ASSERT_TRUE(faults::FillUp(Config / "filler"));
  struct statvfs fsInfo {};
  ASSERT_EQ(::statvfs(Config.c_str(), &fsInfo), 0);
  ASSERT_EQ(fsInfo.f_bavail, 0u);

  EXPECT_TRUE(SaveFailsKeepingOld());
  ExpectUntouched(before, "full disk");

  // Room again: the next save goes through.
  fs::remove(Config / "filler");
  TFileRegistryStore store;
  ASSERT_TRUE(SaveDwords(store, {{"l", 6}}));
  EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "l"), 6);
}

// Cut at every byte: each value is either there whole or not there, never a shortened one,
// and a save afterwards writes a whole file again.
TEST_F(FileRegistryTest, AFileCutOffAnywhereYieldsOnlyWholeValues) {
  const std::string full =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\aa]\n\"s\"=\"text\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:000000b8\n\"t\"=dword:ffffffec\n\n"
      "[HKEY_CURRENT_USER\\Software\\zz]\n\"bin\"=hex:01,02,\\\n  03,04\n\"n\"=dword:00000010\n\n";
  const auto lineEnd = [&](const std::string& start) { return full.find('\n', full.find(start)); };
  const size_t keyEnd = lineEnd("[HKEY_CURRENT_USER\\Software\\tarnwick"), lEnd = lineEnd("\"l\""),
               tEnd = lineEnd("\"t\"");
  const std::vector<uint8_t> bin = {1, 2, 3, 4};
  fs::create_directories(Dir);
  for (size_t n = 0; n <= full.size(); ++n) {
    WriteFile(File, full.substr(0, n));
    TFileRegistryStore store;
    auto key = store.OpenKey(Key, false);
    if (!key) {
      EXPECT_LE(n, keyEnd) << n;
      continue;
    }
    EXPECT_EQ(Dword(*key, "l"), n > lEnd ? std::optional(184) : std::nullopt) << n;
    EXPECT_EQ(Dword(*key, "t"), n > tEnd ? std::optional(-20) : std::nullopt) << n;
    if (auto other = store.OpenKey("Software\\zz", false)) {
      uint8_t data[8] = {};
      uint32_t type = 0, size = sizeof data;
      if (other->QueryValue("bin", type, data, size)) {
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), bin) << n;
      }
      const auto number = Dword(*other, "n");
      EXPECT_TRUE(!number || *number == 16) << n;
    }
  }

  // Cut inside "t": the save writes "t" after the last whole value and leaves the cut line as
  // it was, where it is no value.
  WriteFile(File, full.substr(0, tEnd - 3));
  TFileRegistryStore store;
  ASSERT_TRUE(SaveDwords(store, {{"t", 9}}));
  EXPECT_EQ(ReadFile(File),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\aa]\n\"s\"=\"text\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:000000b8\n\"t\"=dword:00000009\n"
            "\"t\"=dword:fffff");
  EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "t"), 9);
}

// A settings file kept elsewhere (a dotfiles folder) and linked into place stays a link; its
// target gets the new text, through a temporary file beside it.
TEST_F(FileRegistryTest, ASymbolicLinkIsWrittenThroughAtItsTarget) {
  const fs::path dotfiles = FRoot / "dotfiles", target = dotfiles / "pulsegrid.reg";
  struct TCase {
    const char* What;
    fs::path Link;        // what the settings file points at
    fs::path Between;     // a second link on the way, when not empty
    bool TargetExists;
  };
  const std::vector<TCase> cases = {
      {"absolute link", target, {}, true},
      {"relative link", fs::path("..") / ".." / "dotfiles" / "pulsegrid.reg", {}, true},
      {"link to a link", dotfiles / "link.reg", target, true},
      {"link to a file not there yet", target, {}, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(Dir);
    fs::remove_all(dotfiles);
    fs::create_directories(Dir);
    fs::create_directories(dotfiles);
    const std::string other = "[HKEY_CURRENT_USER\\Software\\other]\n\"n\"=dword:00000003\n\n";
    if (c.TargetExists) WriteFile(target, "REGEDIT4\n\n" + other);
    if (!c.Between.empty()) fs::create_symlink(c.Between, c.Link);
    fs::create_symlink(c.Link, File);

    TFileRegistryStore store;
    auto key = store.OpenKey(Key, true);
    ASSERT_NE(key, nullptr) << c.What;
    ASSERT_TRUE(SetDword(*key, "l", 6)) << c.What;
    ASSERT_TRUE(SetDword(*key, "t", 7)) << c.What;
    ASSERT_TRUE(key->Close()) << c.What;

    EXPECT_TRUE(fs::is_symlink(File)) << c.What;
    EXPECT_EQ(fs::read_symlink(File), c.Link) << c.What;
    if (!c.Between.empty()) {
      EXPECT_TRUE(fs::is_symlink(c.Link)) << c.What;
    }
    EXPECT_EQ(ReadFile(target), "REGEDIT4\n\n" + (c.TargetExists ? other : "") +
                                    "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000006\n"
                                    "\"t\"=dword:00000007\n\n")
        << c.What;
    EXPECT_TRUE(StrayFiles().empty()) << c.What;
    std::vector<std::string> besideTarget;
    for (const auto& entry : fs::directory_iterator(dotfiles)) besideTarget.push_back(entry.path().filename());
    std::sort(besideTarget.begin(), besideTarget.end());
    const std::vector<std::string> expected =
        c.Between.empty() ? std::vector<std::string>{"pulsegrid.reg"}
                          : std::vector<std::string>{"link.reg", "pulsegrid.reg"};
    EXPECT_EQ(besideTarget, expected) << c.What;
    EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "l"), 6) << c.What;
  }
}

TEST_F(FileRegistryTest, ASavedFileKeepsItsPermissionBits) {
  for (const auto mode : {fs::perms(0644), fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
    fs::remove_all(Dir);
    SaveFirst();
    fs::permissions(File, mode);
    TFileRegistryStore store;
    ASSERT_TRUE(SaveDwords(store, {{"l", 6}}));
    EXPECT_EQ(fs::status(File).permissions(), mode) << std::oct << static_cast<int>(mode);
    EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "l"), 6);
  }
}

// Made read-only by its owner: not replaced, even by root, whom the bits do not stop.
TEST_F(FileRegistryTest, AReadOnlyFileIsNotOverwritten) {
  for (const auto mode : {fs::perms(0444), fs::perms(0400)}) {
    // A read-only file can be deleted all the same, as that takes write permission on the
    // directory, not on the file.
    fs::remove_all(Dir);
    const std::string before = SaveFirst();
    fs::permissions(File, mode);
    // The directory is writable here, so only the file's own bits can be the ground for refusing.
    EXPECT_TRUE(SaveFailsKeepingOld()) << std::oct << static_cast<int>(mode);
    ExpectUntouched(before, "read-only file");
    // The refused save must not have loosened the mode either.
    EXPECT_EQ(fs::status(File).permissions(), mode);
  }
}

// Far larger than anything this program writes: read as damaged, as if it held no key, and
// replaced by the next save.
TEST_F(FileRegistryTest, AFileOverOneMebibyteReadsAsDamagedAndASaveReplacesIt) {
  constexpr size_t Limit = size_t{1} << 20;
  const std::string saved =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000005\n\"t\"=dword:00000007\n\n";
  // A long line the reader skips, padding the file to the size wanted.
  const auto padded = [&](size_t size) { return saved + std::string(size - saved.size() - 1, 'x') + "\n"; };

  fs::create_directories(Dir);
  WriteFile(File, padded(Limit));
  {
    TFileRegistryStore store;
    auto key = store.OpenKey(Key, false);
    ASSERT_NE(key, nullptr) << "a file of exactly the limit is read";
    EXPECT_EQ(Dword(*key, "l"), 5);
  }

  WriteFile(File, padded(Limit + 1));
  fs::permissions(File, fs::perms(0644));
  TFileRegistryStore store;
  EXPECT_EQ(store.OpenKey(Key, false), nullptr);
  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(Dword(*key, "l"), std::nullopt);
  ASSERT_TRUE(SetDword(*key, "l", 6) && key->Close());
  EXPECT_EQ(ReadFile(File), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000006\n\n");
  EXPECT_EQ(fs::status(File).permissions(), fs::perms(0644));
}

TEST_F(FileRegistryTest, ASettingsDirectoryUnderAFileCannotBeWritten) {
  WriteFile(FRoot / "plain", "not a directory");
  ::setenv("XDG_CONFIG_HOME", (FRoot / "plain").c_str(), 1);
  TFileRegistryStore store;
  EXPECT_EQ(store.OpenKey(Key, false), nullptr);
  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(SetDword(*key, "l", 1) && key->Close());
  EXPECT_EQ(ReadFile(FRoot / "plain"), "not a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(FRoot), fs::directory_iterator()), 1);
}

// A pipe, a socket or a link to a device at the settings path is not a file this program
// wrote: nothing is waited on, no key is found, and the save puts a regular file there (in
// place of the link, so that nothing is ever written beside a device's node).
TEST_F(FileRegistryTest, WhatIsNotARegularFileIsNeverWaitedOnAndIsReplacedAtTheSave) {
  TWatchdog watchdog(std::chrono::seconds(60));
  struct TCase {
    const char* What;
    std::function<bool()> Make;
  };
  const std::vector<TCase> cases = {
      {"named pipe", [&] { return ::mkfifo(File.c_str(), 0600) == 0; }},
      {"socket",
       [&] {
         static int fd = -1;
         if (fd >= 0) ::close(fd);
         fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (File.string().size() >= sizeof address.sun_path) return false;
         std::strcpy(address.sun_path, File.c_str());
         return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
       }},
      {"link to a device", [&] { return ::symlink("/dev/zero", File.c_str()) == 0; }},
  };
  int cycle = 0;
  for (const auto& c : cases) {
    watchdog.Progress(cycle++);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    ASSERT_TRUE(c.Make()) << c.What;
    TFileRegistryStore store;
    EXPECT_EQ(store.OpenKey(Key, false), nullptr) << c.What;
    ASSERT_TRUE(SaveDwords(store, {{"l", 3}, {"t", 4}})) << c.What;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File))) << c.What;
    EXPECT_EQ(ReadFile(File),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000003\n"
              "\"t\"=dword:00000004\n\n")
        << c.What;
    EXPECT_TRUE(StrayFiles().empty()) << c.What;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/zero"));
}

// What a person or another program put in the file stays, byte for byte and in its place:
// comments, other keys, other roots, line ends, the letters of names, and a file the system's
// registry editor wrote in UTF-16. Only the lines of the two values change, or are added.
TEST_F(FileRegistryTest, ASaveChangesOnlyTheLinesOfItsOwnValues) {
  const std::string crlf =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "; the gauge on the left monitor\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\tarnwick\\vessk]\r\n\"l\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Tarnwick\\Vessk]\r\n"
      "\"L\"=dword:00000010\r\n"
      "; keep t below\r\n"
      "\"other\"=\"kept \\\"as\\\" is\"\r\n"
      "\r\n[-HKEY_CURRENT_USER\\Software\\gone]\r\n";
  const std::string crlfSaved =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "; the gauge on the left monitor\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\tarnwick\\vessk]\r\n\"l\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Tarnwick\\Vessk]\r\n"
      "\"L\"=dword:00000006\r\n"
      "; keep t below\r\n"
      "\"other\"=\"kept \\\"as\\\" is\"\r\n"
      "\"t\"=dword:00000007\r\n"
      "\r\n[-HKEY_CURRENT_USER\\Software\\gone]\r\n";
  const auto utf16 = [](const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char ch : text) {
      out += ch;
      out += '\0';
    }
    return out;
  };
  // "; " U+30C6 and U+1F332 (a surrogate pair): characters beyond ASCII come back as they were.
  const std::string utf16Comment = std::string("\xFF\xFE", 2) + std::string(";\0 \0\xC6\x30\x3C\xD8\x32\xDF\r\0\n\0", 14);
  const std::string otherKey = "[HKEY_CURRENT_USER\\Software\\other]\n\"x\"=hex:01,\\\n  02\n";
  struct TCase {
    const char* What;
    std::string Before, After;
  };
  const std::vector<TCase> cases = {
      {"a hand-edited file", crlf, crlfSaved},
      {"UTF-16, as the registry editor writes it", utf16(crlf), utf16(crlfSaved)},
      {"UTF-16 beyond ASCII", utf16Comment + utf16(crlf).substr(2),
       utf16Comment + utf16(crlfSaved).substr(2)},
      {"no key of ours yet, no line end at the end", otherKey + "\"y\"=hex:01,02",
       otherKey + "\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000006\n"
                  "\"t\"=dword:00000007\n\n\"y\"=hex:01,02"},
  };
  fs::create_directories(Dir);
  for (const auto& c : cases) {
    WriteFile(File, c.Before);
    TFileRegistryStore store;
    auto key = store.OpenKey(Key, false);
    ASSERT_EQ(key != nullptr, c.Before.find("Vessk") != std::string::npos ||
                                  c.Before.find(std::string("V\0e\0s\0s\0k", 9)) != std::string::npos)
        << c.What;
    if (key) {
      EXPECT_EQ(Dword(*key, "l"), 16) << c.What;
    }
    ASSERT_TRUE(SaveDwords(store, {{"l", 6}, {"t", 7}})) << c.What;
    EXPECT_EQ(ReadFile(File), c.After) << c.What;
    EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "t"), 7) << c.What;
  }
}

// A configuration home longer than any path the system takes: no key at start, and a save
// that cannot even begin, which the caller reports.
TEST_F(FileRegistryTest, APathLongerThanTheSystemTakesOpensNoKey) {
  ::setenv("XDG_CONFIG_HOME", ("/" + std::string(PATH_MAX, 'x')).c_str(), 1);
  TFileRegistryStore store;
  EXPECT_EQ(store.OpenKey(Key, false), nullptr);
  EXPECT_FALSE(SaveDwords(store, {{"l", 1}}));
}

TEST_F(FileRegistryTest, AnUnreadableFileOpensNoKey) {
  fs::create_directories(File);  // reading a directory fails, even for root
  TFileRegistryStore store;
  EXPECT_EQ(store.OpenKey(Key, false), nullptr);
  // Saving would replace what could not be read.
  EXPECT_EQ(store.OpenKey(Key, true), nullptr);
}

TEST_F(FileRegistryTest, ALeftoverTemporaryFileDoesNotDisturbReading) {
  {
    TFileRegistryStore first;
    ASSERT_TRUE(SaveDwords(first, {{"l", 100}, {"t", 200}}));
  }
  // What a crash between writing the temporary file and renaming it leaves behind.
  WriteFile(Dir / "registry.reg.Xy12Ab", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dwo");

  TFileRegistryStore store;
  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(Dword(*key, "l"), 100);
  EXPECT_EQ(Dword(*key, "t"), 200);
  ASSERT_TRUE(SetDword(*key, "t", 201) && key->Close());
  EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "t"), 201);
}

TEST_F(FileRegistryTest, TheFileLivesUnderTheConfigurationHome) {
  // The password database's home directory is the last resort, expected when HOME is unset or
  // empty.
  const passwd* pw = ::getpwuid(::getuid());
  const std::string account = pw && pw->pw_dir ? pw->pw_dir : "";
  struct TCase {
    const char* Xdg;   // null: unset
    const char* Home;  // null: unset
    std::string Expected;
  };
  // XDG_CONFIG_HOME counts only as an absolute path; empty, unset or relative, it gives way to
  // .config under the home directory.
  const std::vector<TCase> cases = {
      {"/x/conf", "/home/u", "/x/conf/pulsegrid/registry.reg"},
      {"", "/home/u", "/home/u/.config/pulsegrid/registry.reg"},
      {nullptr, "/home/u", "/home/u/.config/pulsegrid/registry.reg"},
      {"relative/conf", "/home/u", "/home/u/.config/pulsegrid/registry.reg"},
      {nullptr, "", account + "/.config/pulsegrid/registry.reg"},
      {nullptr, nullptr, account + "/.config/pulsegrid/registry.reg"},
  };
  for (const auto& c : cases) {
    // Both variables are set or cleared in each round, so no case inherits from the one before.
    // The fixture's guards restore them at the end.
    c.Xdg ? ::setenv("XDG_CONFIG_HOME", c.Xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.Home ? ::setenv("HOME", c.Home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(TFileRegistryStore::DefaultPath(), c.Expected)
        << (c.Xdg ? c.Xdg : "(unset)") << " " << (c.Home ? c.Home : "(unset)");
  }
}

}  // namespace
}  // namespace plat::posix
