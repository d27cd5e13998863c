# Cross-build for Windows on CMAKE_SYSTEM_PROCESSOR (i686 or x86_64), set by the toolchain file
# that includes this one, with Debian's mingw-w64 (posix threads model, for std::thread and
# std::mutex). Everything but the system's DLLs is linked in.
set(CMAKE_SYSTEM_NAME Windows)

set(pg_mingw ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${pg_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pg_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${pg_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${pg_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
