# Cross build for 32-bit Windows with Debian's mingw-w64 (-posix thread
# model, as for 64 bits). Compiled to prove the tree builds for 32 bits;
# its tests are not run here: Wine's 32-bit loader would have to be added
# to the machine, with a second architecture and a few hundred MB.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MORVEL_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
