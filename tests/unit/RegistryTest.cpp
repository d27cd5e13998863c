/*
 * Drives TRegistry against the headless platform's registry. The tests plant raw values or switch
 * on failures in the store and then call TRegistry, or write through TRegistry and look at what
 * the store holds. Reads and writes need a key opened first, and a failed open leaves the previous
 * key in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Registry.h"
#include "SysUtils.h"
#include "ToolkitFixture.h"

using toolkit::ERegistryException;
using toolkit::REG_BINARY;
using toolkit::REG_DWORD;
using toolkit::REG_DWORD_BIG_ENDIAN;
using toolkit::REG_SZ;
using toolkit::TRegistry;

namespace {

// The form in which the store and CurrentPath give a path, with no leading backslash; OpenKey
// takes one to start from the root.
constexpr const char* Key = "Software\\tarnwick\\vessk";

class RegistryTest : public ToolkitTest {
 protected:
  // A reference to the live store: a change made through it counts for registry objects that are
  // already open.
  plat::headless::THeadlessRegistry& Store() { return P.Store(); }

  // The message of the ERegistryException that reading `name` raises; empty when none.
  std::string ReadError(const std::string& name) {
    TRegistry registry;
    // The key must already be in the store, since this open does not create it. ASSERT_TRUE would
    // not compile here, as it returns without a value.
    EXPECT_TRUE(registry.OpenKey(std::string("\\") + Key, false));
    try {
      registry.ReadInteger(name);
    } catch (const ERegistryException& e) {
      return e.Message();
    }
    return {};
  }
};

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(RegistryTest, WrittenIntegersReadBackIncludingNegativeOnes) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\tarnwick\\vessk", true));
  EXPECT_EQ(registry.CurrentPath(), Key);
  // The extremes and the negative numbers show that the sign survives storage as four plain bytes.
  for (int32_t v : {0, 184, -1, -1366, INT32_MAX, INT32_MIN}) {
    registry.WriteInteger("l", v);
    EXPECT_EQ(registry.ReadInteger("l"), v);
  }
  // Stored as the system stores a DWORD: four bytes, little-endian two's complement.
  registry.WriteInteger("t", -2);
  const plat::TRegValue& stored = Store().Keys.at(Key).at("t");
  EXPECT_EQ(stored.Type, REG_DWORD);
  EXPECT_EQ(stored.Data, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RegistryTest, ReadsADwordSetByAnotherProgram) {
  Store().Keys[Key]["l"] = {REG_DWORD, {0xB8, 0x00, 0x00, 0x80}};
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\tarnwick\\vessk", false));
  // The top bit is set, so the unsigned 0x800000B8 comes back as -2147483464.
  EXPECT_EQ(registry.ReadInteger("l"), static_cast<int32_t>(0x800000B8u));
}

TEST_F(RegistryTest, BadValuesGiveTheReadOrTheTypeError) {
  struct TCase {
    const char* What;
    bool Present;
    plat::TRegValue Value;
    const char* Message;
  };
  // Size is judged before type: data longer than four bytes gives the read error even for a DWORD,
  // while data that fits but has another type gives the type error. A missing value counts as a
  // failed read.
  const std::vector<TCase> cases = {
      {"missing", false, {}, "'l' の取得に失敗しました"},
      // Text data carries its terminating zero: up to three characters fit in four bytes.
      {"REG_SZ ab", true, {REG_SZ, Bytes(std::string_view("ab\0", 3))}, "'l' のﾃﾞｰﾀ型が不正です"},
      {"REG_SZ abc", true, {REG_SZ, Bytes(std::string_view("abc\0", 4))}, "'l' のﾃﾞｰﾀ型が不正です"},
      {"REG_SZ abcd", true, {REG_SZ, Bytes(std::string_view("abcd\0", 5))}, "'l' の取得に失敗しました"},
      {"big-endian DWORD", true, {REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}}, "'l' のﾃﾞｰﾀ型が不正です"},
      {"8-byte binary", true, {REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}}, "'l' の取得に失敗しました"},
      {"4-byte binary", true, {REG_BINARY, {1, 2, 3, 4}}, "'l' のﾃﾞｰﾀ型が不正です"},
      {"5-byte DWORD", true, {REG_DWORD, {1, 2, 3, 4, 5}}, "'l' の取得に失敗しました"},
  };
  for (const auto& c : cases) {
    // Indexing also creates the key, so ReadError can open it even in the case where the value is
    // missing.
    Store().Keys[Key].clear();
    if (c.Present) Store().Keys[Key]["l"] = c.Value;
    EXPECT_EQ(ReadError("l"), c.Message) << c.What;
  }
}

TEST_F(RegistryTest, WriteFailureNamesTheValueAndKeepsEarlierWrites) {
  Store().FailWriteOf = "t";
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\tarnwick\\vessk", true));
  registry.WriteInteger("l", 7);
  try {
    registry.WriteInteger("t", 8);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "'t' の設定に失敗しました");
  }
  // The failure concerns t alone: l, written just before, stays stored, and nothing is left under
  // t.
  EXPECT_EQ(Store().Dword(Key, "l"), 7);
  EXPECT_FALSE(Store().Dword(Key, "t").has_value());
}

TEST_F(RegistryTest, WriteReplacesAValueOfAnotherType) {
  Store().Keys[Key]["l"] = {REG_SZ, Bytes(std::string_view("abcdef\0", 7))};
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\tarnwick\\vessk", false));
  // Both type and data must be replaced: the seven bytes of old text, or its type, would make the
  // read below throw.
  registry.WriteInteger("l", 300);
  EXPECT_EQ(registry.ReadInteger("l"), 300);
}

TEST_F(RegistryTest, OpenWithoutCreateNeedsAnExistingKey) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("\\Software\\tarnwick\\vessk", false));
  // The failed open must not have created the key as a side effect.
  EXPECT_TRUE(Store().Keys.empty());
  EXPECT_THROW(registry.ReadInteger("l"), ERegistryException);
  EXPECT_THROW(registry.WriteInteger("l", 1), ERegistryException);

  ASSERT_TRUE(registry.OpenKey("\\Software\\tarnwick\\vessk", true));
  EXPECT_TRUE(Store().Keys.contains(Key));
  // A second object finds the key, so it lives in the store and not in the object that created it.
  EXPECT_TRUE(TRegistry().OpenKey("\\Software\\tarnwick\\vessk", false));
}

TEST_F(RegistryTest, UnopenableKeysLeaveTheOpenKeyInPlace) {
  Store().SetDword(Key, "l", 5);
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\tarnwick\\vessk", false));
  Store().FailCreate = true;
  // This key does not exist yet, so the open has to create it and fails. The next open fails
  // although its key exists.
  EXPECT_FALSE(registry.OpenKey("\\Software\\other", true));
  Store().FailOpen = true;
  EXPECT_FALSE(registry.OpenKey("\\Software\\tarnwick\\vessk", false));
  EXPECT_EQ(registry.CurrentPath(), Key);
  // Reading still works with both failures switched on, because it goes through the key already
  // open.
  EXPECT_EQ(registry.ReadInteger("l"), 5);
}

TEST_F(RegistryTest, RelativePathsContinueFromTheOpenKey) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software", true));
  // Without a leading backslash the path is added to the open key, Software.
  ASSERT_TRUE(registry.OpenKey("tarnwick\\vessk", true));
  EXPECT_EQ(registry.CurrentPath(), Key);
  registry.CloseKey();
  EXPECT_EQ(registry.CurrentPath(), "");
  // With no key open, a relative path starts at the root.
  ASSERT_TRUE(registry.OpenKey("Software", false));
  EXPECT_EQ(registry.CurrentPath(), "Software");
}

}  // namespace
