// Marks the code an idle gauge runs on every tick of its loop.
#pragma once

// An idle gauge wakes 64 times a second and runs a few hundred instructions each time; what
// such a wake-up costs is mostly the pages and cache lines it has to bring back. Functions on
// that path are marked so that the compiler and linker keep them together (.text.hot) rather
// than spread over the program's text.
#if defined(__GNUC__)
#define PG_TICK_PATH [[gnu::hot]]
#else
#define PG_TICK_PATH
#endif
