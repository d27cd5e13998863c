#include "win32/Registry.h"

#include <cstring>
#include <vector>

#include "win32/Handles.h"
#include "win32/Text.h"

namespace plat::win32 {

namespace {

constexpr UINT JapaneseAnsi = 932;

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Text data as the ANSI registry calls return it: in the Japanese code page, with its
// terminating zero. Sizes and buffer checks then agree with what those calls report.
std::vector<uint8_t> AnsiText(const std::vector<uint8_t>& stored) {
  std::wstring text(stored.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), stored.data(), text.size() * sizeof(wchar_t));
  if (text.empty() || text.back() != L'\0') text.push_back(L'\0');
  const int units = static_cast<int>(text.size());
  for (const UINT codePage : {JapaneseAnsi, static_cast<UINT>(CP_ACP)}) {
    const int length = WideCharToMultiByte(codePage, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (length <= 0) continue;
    std::vector<uint8_t> ansi(static_cast<size_t>(length));
    WideCharToMultiByte(codePage, 0, text.data(), units, reinterpret_cast<char*>(ansi.data()), length, nullptr,
                        nullptr);
    return ansi;
  }
  return stored;
}

class TRegistryKey : public IRegistryKey {
 public:
  explicit TRegistryKey(HKEY key) : FKey(key) {}

  bool QueryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size) override {
    const std::wstring wideName = Utf8ToWide(name);
    DWORD valueType = 0;
    DWORD length = 0;
    if (RegQueryValueExW(FKey.Get(), wideName.c_str(), nullptr, &valueType, nullptr, &length) != ERROR_SUCCESS)
      return false;
    if (!IsTextType(valueType) && length > size) return false;
    std::vector<uint8_t> stored(length);
    // A value that grew since it was measured fails like one that is too long.
    if (RegQueryValueExW(FKey.Get(), wideName.c_str(), nullptr, &valueType, stored.data(), &length) != ERROR_SUCCESS)
      return false;
    stored.resize(length);
    if (IsTextType(valueType)) stored = AnsiText(stored);
    // Longer than the caller's buffer is a failure, as ERROR_MORE_DATA is.
    if (stored.size() > size) return false;
    type = valueType;
    size = static_cast<uint32_t>(stored.size());
    if (size) std::memcpy(data, stored.data(), size);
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
