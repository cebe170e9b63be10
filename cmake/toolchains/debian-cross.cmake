# What every cross build with Debian's compilers shares. A target's toolchain file sets
# CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR and tesmor_triple and then includes this file;
# where its programs run under an emulator it also sets tesmor_emulator (the program names to
# look for) and tesmor_emulator_args, and tesmor_compiler_suffix picks a variant of the
# compilers.
set(CMAKE_C_COMPILER ${tesmor_triple}-gcc${tesmor_compiler_suffix})
set(CMAKE_CXX_COMPILER ${tesmor_triple}-g++${tesmor_compiler_suffix})

set(CMAKE_FIND_ROOT_PATH /usr/${tesmor_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(DEFINED tesmor_emulator)
  find_program(TESMOR_EMULATOR NAMES ${tesmor_emulator})
  if(TESMOR_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESMOR_EMULATOR} ${tesmor_emulator_args})
  endif()
endif()
