#pragma once

#include <string>

#include "Platform.h"
#include "RegText.h"

namespace plat::posix {

// The current user's registry as one REGEDIT4 text file. Opening a key reads the file; every
// value written rewrites the whole file through a temporary file and a rename, so that a crash
// in the middle of a save leaves the previous file as it was. A symbolic link is written
// through, at its target.
class TFileRegistryStore : public IRegistryStore {
 public:
  // $XDG_CONFIG_HOME/pulsegrid/registry.reg, ~/.config being the default base; empty when
  // there is no home directory to put it in.
  static std::string DefaultPath();

  explicit TFileRegistryStore(std::string path = DefaultPath()) : FPath(std::move(path)) {}

  const std::string& Path() const { return FPath; }
  // Null when the file exists but cannot be read: a save would overwrite what is in it.
  std::unique_ptr<IRegistryKey> OpenKey(const std::string& path, bool create) override;

  // Used by the keys it hands out.
  const TRegValue* Find(const std::string& key, const std::string& name) const;
  bool Store(const std::string& key, const std::string& name, TRegValue value);

 private:
  bool KeyExists(const std::string& path) const;

  std::string FPath;
  TRegKeys FKeys;  // as last read or written
};

}  // namespace plat::posix
