#pragma once

#include <cstddef>
#include <string_view>

#include "posix/Fd.h"

namespace plat::posix {

// A /proc file kept open and read from its start on every call: pread() into the caller's
// buffer costs one system call and no allocation, which matters at a read on every tick.
class TProcFile {
 public:
  explicit TProcFile(const char* path);
  // The first bytes of the file's current contents; empty when it cannot be read.
  std::string_view Read(char* buffer, size_t size) const;

 private:
  TFd FFd;
};

}  // namespace plat::posix
