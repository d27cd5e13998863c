#pragma once

#include <X11/Xft/Xft.h>

namespace plat::x11 {

// Xft and fontconfig are loaded the first time a dialog, menu or hint needs text. The gauge
// itself draws no text through them, and a process that never opens a dialog should not
// carry freetype, fontconfig and their libraries for its whole life.
struct TXftLibrary {
  decltype(&::XftFontOpenName) FontOpenName;
  decltype(&::XftFontClose) FontClose;
  decltype(&::XftTextExtentsUtf8) TextExtentsUtf8;
  decltype(&::XftColorAllocValue) ColorAllocValue;
  decltype(&::XftColorFree) ColorFree;
  decltype(&::XftDrawCreate) DrawCreate;
  decltype(&::XftDrawDestroy) DrawDestroy;
  decltype(&::XftDrawStringUtf8) DrawStringUtf8;

  // Loads the library on first use; throws std::runtime_error naming what is missing.
  static const TXftLibrary& Get();
};

}  // namespace plat::x11
