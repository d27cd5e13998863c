#pragma once

#include "Platform.h"

namespace plat::posix {

// Stand-in until the settings file store exists: no key can be opened, so the program
// runs with its defaults and saves nothing.
class TNullRegistryStore : public IRegistryStore {
 public:
  std::unique_ptr<IRegistryKey> OpenKey(const std::string& path, bool create) override;
};

}  // namespace plat::posix
