#pragma once

#include <cstring>
#include <memory>
#include <string>

namespace plat {

// A system library opened at run time rather than linked in, so that a process that never
// needs it never maps it. Closed again when the object goes.
class TSharedLibrary {
 public:
  explicit TSharedLibrary(const char* file);
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Opened, and every function asked for so far found.
  bool Loaded() const { return FHandle && FError.empty(); }
  // What was missing: the library itself or the first function it lacked.
  const std::string& Error() const { return FError; }

  // Takes `name` from the library into `function`; a missing one makes Loaded() false.
  template <typename TFunction>
  void Resolve(const char* name, TFunction& function) {
    void* const address = Symbol(name);
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
  }

 private:
  void* Symbol(const char* name);

  std::string FFile;
  void* FHandle = nullptr;
  std::string FError;
};

// The functions of a set of libraries (TFunctions opens them and resolves its members in its
// constructor, and answers Loaded()), loaded on first use and shared by every user that holds
// the pointer: when the last lets go, the libraries are closed again. Null where they cannot
// be loaded, and the next use tries again. GUI thread only.
template <typename TFunctions>
std::shared_ptr<const TFunctions> UseLibrary() {
  static std::weak_ptr<const TFunctions> current;
  if (std::shared_ptr<const TFunctions> held = current.lock()) return held;
  auto loaded = std::make_shared<const TFunctions>();
  if (!loaded->Loaded()) return nullptr;
  current = loaded;
  return loaded;
}

// The same, for libraries that keep global state of their own and so stay once they are
// loaded, even through the process's exit: what they handed out may be used, and reported on by
// a leak checker, until the very end.
template <typename TFunctions>
const TFunctions* KeepLibrary() {
  union TKept {
    TKept() : Held(UseLibrary<TFunctions>()) {}
    ~TKept() {}  // NOLINT(modernize-use-equals-default): the member is never destroyed.
    std::shared_ptr<const TFunctions> Held;
  };
  static TKept kept;
  return kept.Held.get();
}

}  // namespace plat
