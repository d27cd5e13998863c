/*
 * Opens a file once and rereads it from offset 0.
 */
#include "posix/ProcFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include "TickPath.h"

namespace plat::posix {

TProcFile::TProcFile(const char* path) : FFd(::open(path, O_RDONLY | O_CLOEXEC)) {}

PG_TICK_PATH std::string_view TProcFile::Read(char* buffer, size_t size) const {
  // A failed open shows up here as empty text.
  if (!FFd.Valid()) return {};
  ssize_t n;
  do {
    // Retried when a signal interrupts it.
    n = ::pread(FFd.Get(), buffer, size, 0);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? std::string_view(buffer, static_cast<size_t>(n)) : std::string_view();
}

}  // namespace plat::posix
