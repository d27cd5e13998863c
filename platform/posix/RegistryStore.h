#pragma once

#include <string>

#include "Platform.h"
#include "RegText.h"

namespace plat::posix {

// The current user's registry as one REGEDIT4 text file. Opening a key reads the file; the
// values set on a key are written when it is closed, all in one new file renamed into place,
// so that a crash in the middle of a save leaves the previous file as it was. Only the lines of
// the values set change; the rest of the file stays as it was, in its encoding. A symbolic link
// is written through, at its target. Only a regular file is read: anything else at the path (a
// pipe, a socket, a device) is not one the program wrote, and is replaced at the next save.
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
  void Set(const std::string& key, const std::string& name, const TRegValue& value);
  // Writes what was set since the file was read; false when any step of that failed.
  bool Save();

 private:
  bool KeyExists(const std::string& path) const;
  // The file as it is now; false when it cannot be read.
  bool ReadDocument();

  std::string FPath;
  TRegDocument FDocument;  // as last read or written, with what was set since
  TRegDocument FUnchanged;  // while a save is pending: as it was before
  TRegEncoding FEncoding = TRegEncoding::Bytes;
  bool FChanged = false;
};

}  // namespace plat::posix
