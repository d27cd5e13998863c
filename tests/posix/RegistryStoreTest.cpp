#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "posix/RegistryStore.h"

namespace plat::posix {
namespace {

namespace fs = std::filesystem;

constexpr const char* Key = "Software\\tarnwick\\vessk";
constexpr uint32_t RegDword = 4;

// Restores an environment variable on destruction.
class TEnvGuard {
 public:
  explicit TEnvGuard(const char* name) : FName(name) {
    if (const char* v = ::getenv(name)) FValue = v;
  }
  ~TEnvGuard() {
    if (FValue)
      ::setenv(FName, FValue->c_str(), 1);
    else
      ::unsetenv(FName);
  }
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FValue;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool SetDword(IRegistryKey& key, const std::string& name, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t data[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                           static_cast<uint8_t>(u >> 24)};
  return key.SetValue(name, RegDword, data, 4);
}

std::optional<int32_t> Dword(IRegistryKey& key, const std::string& name) {
  uint8_t data[4] = {};
  uint32_t type = 0, size = 4;
  if (!key.QueryValue(name, type, data, size) || type != RegDword || size != 4) return std::nullopt;
  return static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
}

// A temporary XDG_CONFIG_HOME, so that nothing here reaches the user's own settings.
class FileRegistryTest : public ::testing::Test {
 protected:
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
    fs::permissions(Dir, fs::perms::owner_all, ec);
    fs::remove_all(FRoot, ec);
  }

  // The files in the settings directory other than the settings file itself.
  std::vector<std::string> StrayFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Dir, ec))
      if (entry.path() != File) names.push_back(entry.path().filename().string());
    return names;
  }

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
  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(SetDword(*key, "l", 1));
  EXPECT_EQ(ReadFile(File), "REGEDIT4\n\n" + other +
                                "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000001\n\n");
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
      {"read-only directory", [&] { fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec); },
       [&] { fs::permissions(Dir, fs::perms::owner_all); }},
  };

  {
    TFileRegistryStore first;
    ASSERT_TRUE(SetDword(*first.OpenKey(Key, true), "l", 5));
  }
  const std::string before = ReadFile(File);
  for (const auto& c : cases) {
    // Root may write into a read-only directory.
    if (std::string(c.What) == "read-only directory" && ::geteuid() == 0) continue;
    TFileRegistryStore store;
    auto key = store.OpenKey(Key, true);
    ASSERT_NE(key, nullptr) << c.What;
    c.Break();
    const bool saved = SetDword(*key, "l", 6);
    c.Mend();
    EXPECT_FALSE(saved) << c.What;
    EXPECT_EQ(ReadFile(File), before) << c.What;
    EXPECT_EQ(StrayFiles(), std::vector<std::string>()) << c.What;
    // What the key reports stays what the file holds.
    EXPECT_EQ(Dword(*key, "l"), 5) << c.What;
  }
}

TEST_F(FileRegistryTest, ASettingsDirectoryUnderAFileCannotBeWritten) {
  WriteFile(FRoot / "plain", "not a directory");
  ::setenv("XDG_CONFIG_HOME", (FRoot / "plain").c_str(), 1);
  TFileRegistryStore store;
  EXPECT_EQ(store.OpenKey(Key, false), nullptr);
  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(SetDword(*key, "l", 1));
  EXPECT_EQ(ReadFile(FRoot / "plain"), "not a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(FRoot), fs::directory_iterator()), 1);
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
    auto key = first.OpenKey(Key, true);
    ASSERT_TRUE(SetDword(*key, "l", 100));
    ASSERT_TRUE(SetDword(*key, "t", 200));
  }
  // What a crash between writing the temporary file and renaming it leaves behind.
  WriteFile(Dir / "registry.reg.Xy12Ab", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dwo");

  TFileRegistryStore store;
  auto key = store.OpenKey(Key, true);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(Dword(*key, "l"), 100);
  EXPECT_EQ(Dword(*key, "t"), 200);
  ASSERT_TRUE(SetDword(*key, "t", 201));
  EXPECT_EQ(Dword(*TFileRegistryStore().OpenKey(Key, false), "t"), 201);
}

TEST_F(FileRegistryTest, TheFileLivesUnderTheConfigurationHome) {
  const passwd* pw = ::getpwuid(::getuid());
  const std::string account = pw && pw->pw_dir ? pw->pw_dir : "";
  struct TCase {
    const char* Xdg;   // null: unset
    const char* Home;  // null: unset
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"/x/conf", "/home/u", "/x/conf/pulsegrid/registry.reg"},
      {"", "/home/u", "/home/u/.config/pulsegrid/registry.reg"},
      {nullptr, "/home/u", "/home/u/.config/pulsegrid/registry.reg"},
      {"relative/conf", "/home/u", "/home/u/.config/pulsegrid/registry.reg"},
      {nullptr, "", account + "/.config/pulsegrid/registry.reg"},
      {nullptr, nullptr, account + "/.config/pulsegrid/registry.reg"},
  };
  for (const auto& c : cases) {
    c.Xdg ? ::setenv("XDG_CONFIG_HOME", c.Xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.Home ? ::setenv("HOME", c.Home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(TFileRegistryStore::DefaultPath(), c.Expected)
        << (c.Xdg ? c.Xdg : "(unset)") << " " << (c.Home ? c.Home : "(unset)");
  }
}

}  // namespace
}  // namespace plat::posix
