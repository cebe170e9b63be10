# Linux on s390x with Debian's cross compiler (g++-s390x-linux-gnu); the program runs
# under qemu-user. A static program needs none of the target's shared libraries at run time,
# so qemu runs it without a library root; -L names one all the same for anything dynamic.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(tesmor_triple s390x-linux-gnu)
set(CMAKE_C_COMPILER ${tesmor_triple}-gcc)
set(CMAKE_CXX_COMPILER ${tesmor_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${tesmor_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESMOR_QEMU qemu-s390x-static)
if(TESMOR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESMOR_QEMU} -L /usr/${tesmor_triple})
endif()
