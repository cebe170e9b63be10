# 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu). An x86-64 kernel runs
# the static program directly, so no emulator is named.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(tesmor_triple i686-linux-gnu)
set(CMAKE_C_COMPILER ${tesmor_triple}-gcc)
set(CMAKE_CXX_COMPILER ${tesmor_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${tesmor_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
