# The host's clang with LLVM's C++ library (libc++-dev, libc++abi-dev) in place of GNU's:
# the compile check for the systems whose compiler and library these are (macOS, the BSDs).
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
