// Real faults for the settings file: a full or read-only file system that refuses root too, an
// unprivileged child, and a kill at the moment a file is renamed into place.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace faults {

// Runs fn in a forked child and returns the child's wait status; fn's result is its exit code.
inline int InChild(const std::function<int()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int code = 125;
    try {
      code = fn();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

// Mounts made from here on are seen by this process and its children only, and vanish with
// it even when a test crashes. False when this process may not mount.
inline bool PrivateMounts() {
  static const bool ok =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

// A mount over a directory, undone when it goes; not Valid when it could not be made.
class TMount {
 public:
  // A small tmpfs: the quickest disk to fill.
  static TMount Tmpfs(const std::string& dir, size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (!PrivateMounts() || ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      return TMount();
    return TMount(dir);
  }
  // The directory over itself, read-only: writes fail with EROFS whoever asks.
  static TMount ReadOnlyView(const std::string& dir) {
    if (!PrivateMounts() || ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return TMount();
    TMount view(dir);
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return TMount();
    return view;
  }

  TMount() = default;
  TMount(TMount&& other) noexcept : FDir(std::exchange(other.FDir, {})) {}
  TMount& operator=(TMount&& other) noexcept {
    Unmount();
    FDir = std::exchange(other.FDir, {});
    return *this;
  }
  ~TMount() { Unmount(); }

  bool Valid() const { return !FDir.empty(); }
  void Unmount() {
    if (!FDir.empty()) ::umount2(FDir.c_str(), MNT_DETACH);
    FDir.clear();
  }

 private:
  explicit TMount(std::string dir) : FDir(std::move(dir)) {}
  std::string FDir;
};

// Fills the file system that holds `file` up to its last byte with it.
inline bool FillUp(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 'x');
  ssize_t n = 0;
  while ((n = ::write(fd, block.data(), block.size())) > 0) {
  }
  const bool full = n < 0 && errno == ENOSPC;
  ::close(fd);
  return full;
}

// Runs fn in a child as the unprivileged user nobody, to whom the tree is handed first:
// root passes permission bits by, nobody does not. Nothing when that user cannot be taken
// on or cannot reach the tree.
inline std::optional<bool> AsUnprivilegedUser(const std::filesystem::path& tree, const std::function<bool()>& fn) {
  constexpr uid_t Nobody = 65534;
  std::error_code ec;
  if (::chown(tree.c_str(), Nobody, Nobody) != 0) return std::nullopt;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree, ec))
    if (::lchown(entry.path().c_str(), Nobody, Nobody) != 0) return std::nullopt;
  const int status = InChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) return 2;
    if (::access(tree.c_str(), R_OK | X_OK) != 0) return 2;
    return fn() ? 0 : 1;
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// From here on, the calling process is killed outright (SIGKILL, nothing cleaned up) the
// moment it asks to rename a file. For a forked child only. False when the kernel has no
// system call filter for it.
inline bool KillAtRename() {
#if defined(__x86_64__)
  constexpr uint32_t Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t Arch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
  constexpr uint32_t Arch = AUDIT_ARCH_I386;
#else
  return false;
#endif
  struct sigaction action {};
  action.sa_handler = [](int) { ::kill(::getpid(), SIGKILL); };
  if (::sigaction(SIGSYS, &action, nullptr) != 0) return false;

  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  const std::vector<long> renames = {
#ifdef __NR_rename
      __NR_rename,
#endif
      __NR_renameat,
#ifdef __NR_renameat2
      __NR_renameat2,
#endif
  };
  for (long nr : renames) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(nr), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace faults
