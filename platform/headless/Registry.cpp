/*
 * Stands in for a registry with keys and values held in memory by THeadlessRegistry. OpenKey gives
 * out handles that hold just a path and a reference to the store, so handles on one path see each
 * other's writes, and the store must outlive them. SetDword and Dword reach the same map directly,
 * past the failure switches.
 */
#include <cstring>

#include "HeadlessPlatform.h"
#include "Numbers.h"

namespace plat::headless {

namespace {

class TMemoryKey : public plat::IRegistryKey {
 public:
  TMemoryKey(THeadlessRegistry& store, std::string path) : FStore(store), FPath(std::move(path)) {}

  bool QueryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size) override {
    auto& values = FStore.Keys[FPath];
    auto it = values.find(name);
    if (it == values.end()) return false;
    // A buffer that is too small fails with type and size left as they were.
    if (it->second.Data.size() > size) return false;
    type = it->second.Type;
    size = static_cast<uint32_t>(it->second.Data.size());
    if (size) std::memcpy(data, it->second.Data.data(), size);
    return true;
  }

  bool SetValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) override {
    if (FStore.FailWriteOf && *FStore.FailWriteOf == name) return false;
    FStore.Keys[FPath][name] = {type, std::vector<uint8_t>(data, data + size)};
    return true;
  }

 private:
  THeadlessRegistry& FStore;
  std::string FPath;
};

}  // namespace

std::unique_ptr<plat::IRegistryKey> THeadlessRegistry::OpenKey(const std::string& path, bool create) {
  if (FailOpen) return nullptr;
  if (!Keys.contains(path)) {
    // Opening without create adds no key, so a missing one stays missing.
    if (!create || FailCreate) return nullptr;
    Keys[path];
  }
  return std::make_unique<TMemoryKey>(*this, path);
}

void THeadlessRegistry::SetDword(const std::string& key, const std::string& name, int32_t value) {
  auto& stored = Keys[key][name];
  stored.Type = 4;
  stored.Data.assign(4, 0);
  plat::PutLittle32(stored.Data.data(), static_cast<uint32_t>(value));
}

std::optional<int32_t> THeadlessRegistry::Dword(const std::string& key, const std::string& name) const {
  auto k = Keys.find(key);
  if (k == Keys.end()) return std::nullopt;
  auto v = k->second.find(name);
  // Another type or length counts as no value, so Little32 gets four bytes.
  if (v == k->second.end() || v->second.Type != 4 || v->second.Data.size() != 4) return std::nullopt;
  return static_cast<int32_t>(plat::Little32(v->second.Data.data()));
}

}  // namespace plat::headless
