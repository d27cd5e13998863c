#include "x11/XftLibrary.h"

#include <X11/Xlibint.h>
#include <X11/Xresource.h>
#include <dlfcn.h>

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
  FFontconfig.Resolve("FcFini", FFcFini);
  // Xrender, which Xft brings, hangs its hooks on the display, among them one that every X
  // error's text runs and one that closing it runs: it stays once loaded (some 48 kB mapped).
  if (void* render = dlopen("libXrender.so.1", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(render);
}

TXftLibrary::~TXftLibrary() {
  if (!Loaded()) return;
  if (FDisplay) {
    // Xft hangs its per-display state, with its cache of fonts, on the connection, to be freed
    // when the connection closes: that runs now, and the connection forgets the hook, which
    // would otherwise call into an unmapped library when the display closes.
    Dl_info xft{};
    if (dladdr(reinterpret_cast<void*>(FontOpenName), &xft) && xft.dli_fbase) {
      for (_XExtension* extension = FDisplay->ext_procs; extension; extension = extension->next) {
        Dl_info owner{};
        if (!extension->close_display ||
            !dladdr(reinterpret_cast<void*>(extension->close_display), &owner) || owner.dli_fbase != xft.dli_fbase)
          continue;
        extension->close_display(FDisplay, &extension->codes);
        XESetCloseDisplay(FDisplay, extension->codes.extension, nullptr);
      }
    }
  }
  // Every pattern and font is gone: fontconfig's configuration and caches go too.
  FFcFini();
}

std::shared_ptr<const TXftLibrary> TXftLibrary::Use(::Display* display) {
  std::shared_ptr<const TXftLibrary> xft = UseLibrary<TXftLibrary>();
  if (!xft) {
    const TXftLibrary failed;
    throw std::runtime_error("cannot load the text library: " +
                             (failed.FLibrary.Loaded() ? failed.FFontconfig.Error() : failed.FLibrary.Error()));
  }
  if (xft->FDisplay != display) {
    xft->FDisplay = display;
    // Where pixels index a colour map, the server's blending knows only the cells it saw at its
    // start, and glyphs over a colour taken since come out as solid blocks: Xft draws them
    // itself there, as under a desktop's "Xft.render: false". Drawn that way it keeps state of
    // its own that outlives its fonts, so it stays loaded for the run.
    const int visualClass = DefaultVisual(display, DefaultScreen(display))->c_class;
    if (visualClass != TrueColor && visualClass != DirectColor) {
      // Xft reads it from the display's resources when it first meets the display.
      XrmInitialize();
      XGetDefault(display, "Xft", "render");
      XrmDatabase resources = XrmGetDatabase(display);
      XrmPutStringResource(&resources, "Xft.render", "false");
      XrmSetDatabase(display, resources);
      KeepLibrary<TXftLibrary>();
    }
  }
  return xft;
}

}  // namespace plat::x11
