/*
 * Gives a descriptor a single owner that can be moved but not copied.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace plat::posix {

// Owns one file descriptor; closes it once.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() { Reset(); }
  // The source is left at -1, so its destructor closes nothing.
  TFd(TFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      Reset();
      // Our own descriptor is closed first, or it would leak.
      FFd = std::exchange(other.FFd, -1);
    }
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;

  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  void Reset() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

 private:
  int FFd = -1;
};

}  // namespace plat::posix
