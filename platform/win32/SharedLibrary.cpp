#include "SharedLibrary.h"

#include <string>

#include "win32/Win32.h"

namespace plat {

TSharedLibrary::TSharedLibrary(const char* file) : FFile(file) {
  // Only from the system folder, by its full path: a DLL of that name beside the program or in
  // the current folder is never the one loaded.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::wstring path = std::wstring(folder, length) + L"\\" + std::wstring(FFile.begin(), FFile.end());
    FHandle = LoadLibraryW(path.c_str());
  }
  if (!FHandle) FError = "cannot load " + FFile;
}

TSharedLibrary::~TSharedLibrary() {
  if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
}

void* TSharedLibrary::Symbol(const char* name) {
  const FARPROC address = FHandle ? GetProcAddress(static_cast<HMODULE>(FHandle), name) : nullptr;
  if (!address && FError.empty()) FError = FFile + " has no " + name;
  void* pointer = nullptr;
  static_assert(sizeof pointer == sizeof address);
  std::memcpy(&pointer, &address, sizeof pointer);
  return pointer;
}

}  // namespace plat
