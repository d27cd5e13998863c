#include "posix/RegistryStore.h"

namespace plat::posix {

std::unique_ptr<IRegistryKey> TNullRegistryStore::OpenKey(const std::string&, bool) { return nullptr; }

}  // namespace plat::posix
