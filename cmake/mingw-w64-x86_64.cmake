# Cross build for 64-bit Windows with Debian's mingw-w64, the tests run
# through Wine. The -posix compilers: the default ones use the win32 thread
# model, which has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MORVEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit loader by its full path: the wine64 package puts no command on
# PATH, and /usr/bin/wine would pick the loader by the file, which is the
# same here but says less.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
