#include "posix/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "posix/Fd.h"

namespace plat::posix {

namespace {

// The program writes a few hundred bytes; a larger file is someone else's, and loading it
// would hold all of it for the whole run.
constexpr size_t MaxSettingsSize = size_t{1} << 20;

// Missing file: no keys. Nothing when it exists but cannot be read. A file over the size limit
// reads as damaged, without a key, and is not read beyond the limit; so does anything but a
// regular file, which is never waited on: opening a pipe would wait for a writer, reading it
// for data, and a device may never end.
std::optional<std::string> ReadSettingsFile(const std::string& path) {
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    // A socket cannot be opened at all; it is as much not ours as a pipe.
    struct stat st {};
    if (errno == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::string();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(MaxSettingsSize)) return std::string();
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) return text;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
    // A file that grows while it is read.
    if (text.size() > MaxSettingsSize) return std::string();
  }
}

// What a symbolic link holds; nothing when it cannot be read.
std::optional<std::string> ReadLink(const std::string& path, size_t sizeHint) {
  std::string target(std::max<size_t>(sizeHint, 64), '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    // A full buffer may have cut the target short: ask again with more room.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    if (target.size() >= (size_t{1} << 16)) return std::nullopt;
    target.resize(target.size() * 2);
  }
}

// The file a settings path stands for: symbolic links are followed, so that a link into a
// dotfiles folder stays a link and its target gets the new text. A missing file is itself.
// Spelled with the system's calls: the C++ library's path type brings its streams and locales,
// whose set-up every start of the gauge would pay for.
std::optional<std::string> FollowLinks(std::string path) {
  // As many links as the system itself follows before it gives up on a loop.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    const std::optional<std::string> target = ReadLink(path, static_cast<size_t>(st.st_size) + 1);
    if (!target || target->empty()) return std::nullopt;
    // A relative target is taken from the link's own folder.
    const size_t slash = path.rfind('/');
    path = (*target)[0] == '/' || slash == std::string::npos ? *target : path.substr(0, slash + 1) + *target;
  }
  return std::nullopt;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Creates the missing directories of an absolute path, private to the user as the base
// directory for settings should be.
bool MakeDirectories(const std::string& dir) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A temporary file beside the target, removed again unless it was renamed into place.
class TTempFile {
 public:
  explicit TTempFile(const std::string& target) : FName(target + ".XXXXXX") {
    FFd = TFd(::mkostemp(FName.data(), O_CLOEXEC));
    if (!FFd.Valid()) FName.clear();
  }
  ~TTempFile() {
    FFd.Reset();
    if (!FName.empty()) ::unlink(FName.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  bool Valid() const { return FFd.Valid(); }
  int Fd() const { return FFd.Get(); }
  bool RenameTo(const std::string& target) {
    FFd.Reset();
    if (::rename(FName.c_str(), target.c_str()) != 0) return false;
    FName.clear();
    return true;
  }

 private:
  std::string FName;
  TFd FFd;
};

// Old contents or new, never a mixture: the new text is made durable under another name,
// then swapped in, and the directory entry made durable too. The file keeps its permission
// bits; one the user made read-only is left alone. What is not a regular file (a pipe, a
// socket, a device) is replaced by one; where a link leads to such a thing, the link itself
// is, so that a save never writes beside a device's node.
bool ReplaceFile(const std::string& settingsPath, std::string_view text) {
  std::optional<std::string> followed = FollowLinks(settingsPath);
  if (!followed) return false;
  struct stat old {};
  bool exists = ::stat(followed->c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
    followed = settingsPath;
    exists = false;
  }
  const std::string& path = *followed;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string dir = path.substr(0, slash);
  if (!MakeDirectories(dir)) return false;

  // Root passes the permission bits by, so they are looked at as well as asked about.
  if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    return false;

  TTempFile temp(path);
  if (!temp.Valid()) return false;
  if (exists && ::fchmod(temp.Fd(), old.st_mode & 0777) != 0) return false;
  // fsync reports the write-back errors (a full disk among them) that a later close would.
  if (!WriteAll(temp.Fd(), text) || ::fsync(temp.Fd()) != 0) return false;
  if (!temp.RenameTo(path)) return false;
  TFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dirFd.Valid() && ::fsync(dirFd.Get()) == 0;
}

class TFileKey : public IRegistryKey {
 public:
  TFileKey(TFileRegistryStore& store, std::string path) : FStore(store), FPath(std::move(path)) {}

  bool QueryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size) override {
    const TRegValue* value = FStore.Find(FPath, name);
    if (!value || value->Data.size() > size) return false;
    type = value->Type;
    size = static_cast<uint32_t>(value->Data.size());
    if (size) std::memcpy(data, value->Data.data(), size);
    return true;
  }

  bool SetValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) override {
    if (!IsStorableName(name)) return false;
    FStore.Set(FPath, name, TRegValue{type, std::vector<uint8_t>(data, data + size)});
    return true;
  }

  bool Close() override { return FStore.Save(); }

 private:
  TFileRegistryStore& FStore;
  std::string FPath;
};

}  // namespace

std::string TFileRegistryStore::DefaultPath() {
  std::string base;
  // A relative XDG_CONFIG_HOME is to be ignored, as an empty one is.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home && home[0]) {
      base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0]) {
      base = pw->pw_dir;
    } else {
      return {};
    }
    base += "/.config";
  }
  return base + "/pulsegrid/registry.reg";
}

std::unique_ptr<IRegistryKey> TFileRegistryStore::OpenKey(const std::string& path, bool create) {
  if (FPath.empty() || !IsStorableName(path)) return nullptr;
  // What was set and not yet written stays; otherwise the file is read as it is now, another
  // program's changes included.
  if (!FChanged && !ReadDocument()) {
    FDocument = TRegDocument();
    return nullptr;
  }
  if (!KeyExists(path) && !create) return nullptr;
  return std::make_unique<TFileKey>(*this, path);
}

bool TFileRegistryStore::ReadDocument() {
  const auto bytes = ReadSettingsFile(FPath);
  if (!bytes) return false;
  auto text = DecodeRegFile(*bytes, FEncoding);
  if (!text) return false;
  FDocument = TRegDocument(std::move(*text));
  return true;
}

const TRegValue* TFileRegistryStore::Find(const std::string& key, const std::string& name) const {
  const auto k = FDocument.Keys().find(key);
  if (k == FDocument.Keys().end()) return nullptr;
  const auto v = k->second.find(name);
  return v == k->second.end() ? nullptr : &v->second;
}

void TFileRegistryStore::Set(const std::string& key, const std::string& name, const TRegValue& value) {
  if (!FChanged) FUnchanged = FDocument;
  FDocument.Set(key, name, value);
  FChanged = true;
}

bool TFileRegistryStore::Save() {
  if (!FChanged) return true;
  FChanged = false;
  const bool saved = ReplaceFile(FPath, EncodeRegFile(FDocument.Text(), FEncoding));
  // Tried once and reported: what the keys say is what the file still holds.
  if (!saved) FDocument = std::move(FUnchanged);
  FUnchanged = TRegDocument();
  return saved;
}

// A key also exists as the parent of a stored one, as the registry's keys do.
bool TFileRegistryStore::KeyExists(const std::string& path) const {
  const TRegKeys& keys = FDocument.Keys();
  if (keys.contains(path)) return true;
  const std::string prefix = path + '\\';
  const auto it = keys.lower_bound(prefix);
  if (it == keys.end() || it->first.size() < prefix.size()) return false;
  const std::string_view head = std::string_view(it->first).substr(0, prefix.size());
  return !TNoCaseLess()(head, prefix) && !TNoCaseLess()(prefix, head);
}

}  // namespace plat::posix
