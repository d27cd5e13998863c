#pragma once

#include <X11/Xft/Xft.h>

#include <string>

#include "SharedLibrary.h"

namespace plat::x11 {

// Xft and fontconfig are loaded the first time a dialog, menu or hint needs text. The gauge
// itself draws no text through them, and a process that never opens a dialog should not
// carry freetype, fontconfig and their libraries for its whole life.
struct TXftLibrary {
  TXftLibrary();

  bool Loaded() const { return FLibrary.Loaded(); }
  const std::string& Error() const { return FLibrary.Error(); }

  // Loads the library on first use; throws std::runtime_error naming what is missing.
  static const TXftLibrary& Get();

 private:
  TSharedLibrary FLibrary{"libXft.so.2"};

 public:
  decltype(&::XftFontOpenName) FontOpenName = nullptr;
  decltype(&::XftFontClose) FontClose = nullptr;
  decltype(&::XftTextExtentsUtf8) TextExtentsUtf8 = nullptr;
  decltype(&::XftColorAllocValue) ColorAllocValue = nullptr;
  decltype(&::XftColorFree) ColorFree = nullptr;
  decltype(&::XftDrawCreate) DrawCreate = nullptr;
  decltype(&::XftDrawDestroy) DrawDestroy = nullptr;
  decltype(&::XftDrawStringUtf8) DrawStringUtf8 = nullptr;
};

}  // namespace plat::x11
