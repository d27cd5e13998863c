#pragma once

#include <memory>
#include <string>

#include "Platform.h"

namespace plat::win32 {

// The current user's part of the system registry, keys opened with full access.
class TRegistryStore : public IRegistryStore {
 public:
  std::unique_ptr<IRegistryKey> OpenKey(const std::string& path, bool create) override;
};

}  // namespace plat::win32
