/*
 * Holds a shared library open for the object's lifetime, so addresses from Symbol are good only
 * while it lives.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace plat {

TSharedLibrary::TSharedLibrary(const char* file) : FFile(file) {
  FHandle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* why = dlerror();
    FError = why ? why : "cannot load " + FFile;
  }
}

TSharedLibrary::~TSharedLibrary() {
  if (FHandle) dlclose(FHandle);
}

void* TSharedLibrary::Symbol(const char* name) {
  void* address = FHandle ? dlsym(FHandle, name) : nullptr;
  // Only the first failure is kept, so a failed load's message survives later lookups.
  if (!address && FError.empty()) FError = FFile + " has no " + name;
  return address;
}

}  // namespace plat
