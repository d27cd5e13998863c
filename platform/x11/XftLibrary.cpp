/*
 * Binds the Xft calls at run time through dlopen and dlsym. The first call to Get fills the whole
 * table in one go, so a missing function shows up there and not at some later drawing call.
 */
#include "x11/XftLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace plat::x11 {

namespace {

template <typename TFn>
void Resolve(void* library, const char* name, TFn& fn) {
  fn = reinterpret_cast<TFn>(dlsym(library, name));
  if (!fn) throw std::runtime_error(std::string("libXft.so.2 has no ") + name);
}

TXftLibrary Load() {
  // Stays loaded until the process ends: fonts and colours may outlive any one user.
  void* library = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(std::string("cannot load the text library: ") + dlerror());
  TXftLibrary xft{};
  Resolve(library, "XftFontOpenName", xft.FontOpenName);
  Resolve(library, "XftFontClose", xft.FontClose);
  Resolve(library, "XftTextExtentsUtf8", xft.TextExtentsUtf8);
  Resolve(library, "XftColorAllocValue", xft.ColorAllocValue);
  Resolve(library, "XftColorFree", xft.ColorFree);
  Resolve(library, "XftDrawCreate", xft.DrawCreate);
  Resolve(library, "XftDrawDestroy", xft.DrawDestroy);
  Resolve(library, "XftDrawStringUtf8", xft.DrawStringUtf8);
  return xft;
}

}  // namespace

const TXftLibrary& TXftLibrary::Get() {
  // A throw from Load leaves the static uninitialised, so the next call tries again. Threads that
  // arrive during the first load wait for it.
  static const TXftLibrary xft = Load();
  return xft;
}

}  // namespace plat::x11
