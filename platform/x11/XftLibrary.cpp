#include "x11/XftLibrary.h"

#include <stdexcept>

namespace plat::x11 {

TXftLibrary::TXftLibrary() {
  FLibrary.Resolve("XftFontOpenName", FontOpenName);
  FLibrary.Resolve("XftFontClose", FontClose);
  FLibrary.Resolve("XftTextExtentsUtf8", TextExtentsUtf8);
  FLibrary.Resolve("XftColorAllocValue", ColorAllocValue);
  FLibrary.Resolve("XftColorFree", ColorFree);
  FLibrary.Resolve("XftDrawCreate", DrawCreate);
  FLibrary.Resolve("XftDrawDestroy", DrawDestroy);
  FLibrary.Resolve("XftDrawStringUtf8", DrawStringUtf8);
}

const TXftLibrary& TXftLibrary::Get() {
  // Stays loaded until the process ends: fonts and colours may outlive any one user.
  if (const TXftLibrary* xft = KeepLibrary<TXftLibrary>()) return *xft;
  throw std::runtime_error("cannot load the text library: " + TXftLibrary().Error());
}

}  // namespace plat::x11
