# What the target platform decides for every program of the project: whether executables
# link statically, the floating-point rules that fix the 8-bit curve, and which system
# facilities the test, fuzz and benchmark programs find there.
include(CheckCXXSymbolExists)
include(CheckIncludeFileCXX)

# A static executable maps and relocates no shared libraries: it starts in about a third of
# the time and with about 2 MiB less resident memory, which is most of a small file's cost.
# It also makes a Windows program one self-contained .exe and lets qemu-user run a foreign
# Linux program without the target's libraries. macOS has no static C library.
if(APPLE)
  set(tesmor_static_default OFF)
else()
  set(tesmor_static_default ON)
endif()
option(TESMOR_STATIC "Link the executables statically" ${tesmor_static_default})
if(APPLE AND TESMOR_STATIC)
  message(WARNING "macOS cannot link executables statically; TESMOR_STATIC is ignored")
endif()

# Links target statically where that is wanted and possible. The sanitizer runtimes and
# libFuzzer link dynamically.
function(tesmor_link_static target)
  if(TESMOR_STATIC AND NOT APPLE AND NOT TESMOR_SANITIZE AND NOT TESMOR_THREAD_SANITIZE
     AND NOT TESMOR_FUZZ)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# The 8-bit curve is computed in plain double arithmetic and truncated to a level, so every
# rounding shows in the output. A fused multiply-add rounds once where the source rounds
# twice, and the x87 unit of 32-bit x86 keeps intermediate results in 80 bits: either moves
# some brightness values to the next level. Everything that computes levels, or the files
# that tests and the demonstration compare against, links this target.
add_library(tesmor_float_rules INTERFACE)
target_compile_options(tesmor_float_rules INTERFACE -ffp-contract=off)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND
   CMAKE_SYSTEM_PROCESSOR MATCHES "^([iI][3-6]86|[xX]86|x86_64|[aA][mM][dD]64)$")
  message(STATUS "32-bit x86: doubles are computed in SSE2 registers, not on the x87 stack")
  target_compile_options(tesmor_float_rules INTERFACE -msse2 -mfpmath=sse)
endif()

# Inputs beyond 2 GiB: where the C library's file offsets are 32 bits by default (32-bit
# Linux, MinGW), this makes off_t, fseeko, ftello and stat 64-bit. Elsewhere it changes
# nothing.
add_library(tesmor_large_files INTERFACE)
target_compile_definitions(tesmor_large_files INTERFACE _FILE_OFFSET_BITS=64)

# System facilities of the programs around the converter; each is checked on the target,
# so that a cross build leaves out what the target lacks instead of failing to compile.
#   the process runner of the end-to-end tests: fork, exec, pipes, a pseudo-terminal
check_include_file_cxx(pty.h TESMOR_HAVE_PTY_H)
check_cxx_symbol_exists(fork unistd.h TESMOR_HAVE_FORK)
#   the fuzz target: output to a stream that only counts bytes
check_cxx_symbol_exists(fopencookie cstdio TESMOR_HAVE_FOPENCOOKIE)
#   the benchmark: its timer spawns each command and reads the child's peak memory, its
#   floor reads and writes through POSIX descriptors
check_cxx_symbol_exists(posix_spawn spawn.h TESMOR_HAVE_POSIX_SPAWN)
check_cxx_symbol_exists(wait4 "sys/types.h;sys/resource.h;sys/wait.h" TESMOR_HAVE_WAIT4)
check_include_file_cxx(unistd.h TESMOR_HAVE_UNISTD_H)
