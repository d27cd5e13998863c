// Reading and writing integer values of the current user's registry keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform.h"

// The system's Windows headers define these names as macros: set them aside while the toolkit
// declares its own, so that one file may include both.
#pragma push_macro("REG_NONE")
#pragma push_macro("REG_SZ")
#pragma push_macro("REG_BINARY")
#pragma push_macro("REG_DWORD")
#pragma push_macro("REG_DWORD_BIG_ENDIAN")
#pragma push_macro("HKEY_CURRENT_USER")
#undef REG_NONE
#undef REG_SZ
#undef REG_BINARY
#undef REG_DWORD
#undef REG_DWORD_BIG_ENDIAN
#undef HKEY_CURRENT_USER

namespace toolkit {

// Value types, with the numbers the system uses, so that every store passes them through.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

// One open key at a time, always with full access. The key is closed by CloseKey, by
// opening another one, or when the object goes away.
class TRegistry {
 public:
  TRegistry() = default;
  // Closing here has no one to report to: it happens after CloseKey, or while an error that
  // is already on its way to the user ends the key's use early.
  ~TRegistry() { CloseQuietly(); }
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // The current user's part is the only root the program needs.
  HKEY RootKey() const { return HKEY_CURRENT_USER; }

  // A leading backslash makes the path absolute; without one it is relative to the open key.
  // False, with the previous key still open, when the key does not exist (and may not be
  // created) or cannot be opened with full access.
  bool OpenKey(const std::string& key, bool canCreate);
  // Throws ERegistryException, naming the first value written since the key was opened, when
  // a store that writes at the close could not write it.
  void CloseKey();
  const std::string& CurrentPath() const { return FCurrentPath; }

  // Throws ERegistryException when the value is missing, longer than 4 bytes or not REG_DWORD.
  int32_t ReadInteger(const std::string& name);
  // Stores a REG_DWORD, replacing a value of any type; throws ERegistryException on failure.
  void WriteInteger(const std::string& name, int32_t value);

 private:
  void CloseQuietly();

  std::unique_ptr<plat::IRegistryKey> FCurrentKey;
  std::string FCurrentPath;
  std::optional<std::string> FFirstWritten;
};

}  // namespace toolkit

#pragma pop_macro("REG_NONE")
#pragma pop_macro("REG_SZ")
#pragma pop_macro("REG_BINARY")
#pragma pop_macro("REG_DWORD")
#pragma pop_macro("REG_DWORD_BIG_ENDIAN")
#pragma pop_macro("HKEY_CURRENT_USER")
