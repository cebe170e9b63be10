# 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu). An x86-64 kernel runs
# the static program directly, so no emulator is named.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(tesmor_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
