#include "win32/Registry.h"

#include "win32/Handles.h"
#include "win32/Text.h"

namespace plat::win32 {

namespace {

class TRegistryKey : public IRegistryKey {
 public:
  explicit TRegistryKey(HKEY key) : FKey(key) {}

  bool QueryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size) override {
    DWORD valueType = 0;
    DWORD length = size;
    // ERROR_MORE_DATA, like any other failure, is a false: the caller's buffer is its limit.
    if (RegQueryValueExW(FKey.Get(), Utf8ToWide(name).c_str(), nullptr, &valueType, data, &length) !=
        ERROR_SUCCESS)
      return false;
    type = valueType;
    size = length;
    return true;
  }

  bool SetValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) override {
    return RegSetValueExW(FKey.Get(), Utf8ToWide(name).c_str(), 0, type, data, size) == ERROR_SUCCESS;
  }

 private:
  TKeyHandle FKey;
};

}  // namespace

std::unique_ptr<IRegistryKey> TRegistryStore::OpenKey(const std::string& path, bool create) {
  const std::wstring widePath = Utf8ToWide(path);
  HKEY key = nullptr;
  const LSTATUS status =
      create ? RegCreateKeyExW(HKEY_CURRENT_USER, widePath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &key, nullptr)
             : RegOpenKeyExW(HKEY_CURRENT_USER, widePath.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) return nullptr;
  return std::make_unique<TRegistryKey>(key);
}

}  // namespace plat::win32
