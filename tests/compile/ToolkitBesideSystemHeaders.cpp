// Compiled, never run: every toolkit header compiles after the system's own headers, and both
// keep their names, so that one file may use the toolkit and the system together.
#ifdef _WIN32
#include "win32/Win32.h"
#else
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
#endif

#include "BmpFile.h"
#include "Buttons.h"
#include "Classes.h"
#include "Consts.h"
#include "Controls.h"
#include "DateUtils.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "PixelFont.h"
#include "Registry.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Threads.h"

#ifdef _WIN32
// The system's registry root, value types and drawing constants beside the toolkit's.
static_assert(REG_DWORD == 4 && REG_SZ == 1 && SRCCOPY == 0x00CC0020 && DEFAULT_CHARSET == 1);
[[maybe_unused]] static HKEY SystemRoot() { return HKEY_CURRENT_USER; }
[[maybe_unused]] static toolkit::HKEY ToolkitRoot(const toolkit::TRegistry& registry) { return registry.RootKey(); }
#else
// Xlib's Screen beside the toolkit's.
[[maybe_unused]] static Screen* SystemScreen(Display* display) { return DefaultScreenOfDisplay(display); }
[[maybe_unused]] static toolkit::TScreen* ToolkitScreen() { return toolkit::Screen; }
#endif
