#pragma once

#include <X11/Xft/Xft.h>

#include <memory>
#include <string>

#include "SharedLibrary.h"

namespace plat::x11 {

// Xft and fontconfig are loaded while an error box needs text, and closed with the last: the
// gauge itself draws no text through them, and they would keep freetype, fontconfig, a
// Japanese font and their caches in memory for the rest of the run. Xrender stays.
struct TXftLibrary {
  TXftLibrary();
  // Takes back what Xft and fontconfig keep for the display before they are unmapped.
  ~TXftLibrary();
  TXftLibrary(const TXftLibrary&) = delete;
  TXftLibrary& operator=(const TXftLibrary&) = delete;

  bool Loaded() const { return FLibrary.Loaded() && FFontconfig.Loaded(); }

  // The library for drawing on `display`, loaded on first use and shared until the last user
  // lets go; throws std::runtime_error naming what is missing.
  static std::shared_ptr<const TXftLibrary> Use(::Display* display);

 private:
  TSharedLibrary FLibrary{"libXft.so.2"};
  TSharedLibrary FFontconfig{"libfontconfig.so.1"};
  void (*FFcFini)() = nullptr;
  mutable ::Display* FDisplay = nullptr;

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
