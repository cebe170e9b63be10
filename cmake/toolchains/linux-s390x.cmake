# Linux on s390x with Debian's cross compiler (g++-s390x-linux-gnu); the program runs
# under qemu-user. A static program needs none of the target's shared libraries at run time,
# so qemu runs it without a library root; -L names one all the same for anything dynamic.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(tesmor_triple s390x-linux-gnu)
set(tesmor_emulator qemu-s390x-static)
set(tesmor_emulator_args -L /usr/${tesmor_triple})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
