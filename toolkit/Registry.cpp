/*
 * Keeps one platform key open, together with its path and the name of the first value written
 * through it. OpenKey must succeed before ReadInteger or WriteInteger, which throw when no key is
 * open. A failed write may show only at CloseKey, so that name is held until then.
 */
#include "Registry.h"

#include "Consts.h"
#include "Numbers.h"
#include "SysUtils.h"

namespace toolkit {

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path;
  // With "A" open, "B" gives "A\B", "\B" gives "B", and an empty key opens "A" again.
  if (!key.empty() && key.front() == '\\')
    path = key.substr(1);
  else if (FCurrentKey && !FCurrentPath.empty())
    path = key.empty() ? FCurrentPath : FCurrentPath + '\\' + key;
  else
    path = key;

  auto opened = plat::Platform().Registry().OpenKey(path, canCreate);
  if (!opened) return false;
  // This may throw for the old key; the new one is then dropped with its local, and no key stays
  // open.
  CloseKey();
  FCurrentKey = std::move(opened);
  FCurrentPath = std::move(path);
  return true;
}

void TRegistry::CloseKey() {
  const bool written = !FCurrentKey || FCurrentKey->Close();
  // Copied out first, as the state is cleared before the throw.
  const std::string name = FFirstWritten.value_or("");
  FCurrentKey.reset();
  FCurrentPath.clear();
  FFirstWritten.reset();
  if (!written) throw ERegistryException(Format(SRegSetDataFailed, {name}));
}

void TRegistry::CloseQuietly() {
  if (FCurrentKey) FCurrentKey->Close();
  FCurrentKey.reset();
  FCurrentPath.clear();
  FFirstWritten.reset();
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  uint8_t data[4] = {};
  uint32_t type = REG_NONE;
  uint32_t size = sizeof data;
  if (!FCurrentKey || !FCurrentKey->QueryValue(name, type, data, size))
    throw ERegistryException(Format(SRegGetDataFailed, {name}));
  if (type != REG_DWORD) throw ERegistryException(Format(SInvalidRegType, {name}));
  return static_cast<int32_t>(plat::Little32(data));
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  uint8_t data[4];
  plat::PutLittle32(data, static_cast<uint32_t>(value));
  if (!FCurrentKey || !FCurrentKey->SetValue(name, REG_DWORD, data, sizeof data))
    throw ERegistryException(Format(SRegSetDataFailed, {name}));
  if (!FFirstWritten) FFirstWritten = name;
}

}  // namespace toolkit
