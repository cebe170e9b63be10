# Windows x86-64 with Debian's MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix); the
# program runs under wine. The posix thread model is the one whose C++ library has every
# standard header; -static then folds its runtime into a self-contained .exe.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tesmor_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tesmor_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tesmor_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${tesmor_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tesmor_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESMOR_WINE NAMES wine wine64)
if(TESMOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESMOR_WINE})
endif()
