# Linux on aarch64 with Debian's cross compiler (g++-aarch64-linux-gnu); the program runs
# under qemu-user. A static program needs none of the target's shared libraries at run time,
# so qemu runs it without a library root; -L names one all the same for anything dynamic.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(tesmor_triple aarch64-linux-gnu)
set(tesmor_emulator qemu-aarch64-static)
set(tesmor_emulator_args -L /usr/${tesmor_triple})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
