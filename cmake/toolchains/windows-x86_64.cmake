# Windows x86-64 with Debian's MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix); the
# program runs under wine. The posix thread model is the one whose C++ library has every
# standard header; -static then folds its runtime into a self-contained .exe.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tesmor_triple x86_64-w64-mingw32)
set(tesmor_compiler_suffix -posix)
set(CMAKE_RC_COMPILER ${tesmor_triple}-windres)
set(tesmor_emulator wine wine64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
