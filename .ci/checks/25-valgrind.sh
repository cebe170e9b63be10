#!/usr/bin/env bash
# The tests with the program under valgrind's memcheck, and the replay of the fuzz seed corpus
# and the kept inputs under memcheck: the valgrind presets, a dynamically linked
# RelWithDebInfo build, since valgrind reads the static C library's own start-up as errors.
# Any memcheck error or definite leak fails the test that ran it. Left out: the slow test
# (5 GiB), the memory-limit tests, since valgrind cannot start under an address-space limit,
# the usage test, which reads the program's own name, which the wrapper changes, and the test
# of closed standard descriptors, since valgrind does not start without standard error.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}" libgtest-dev valgrind

cmake --preset valgrind
cmake --build --preset valgrind
# One test process per core, not the preset's eight: HostileChainTest bounds the time of each
# run of the program, and on a machine of two cores eight runs under valgrind at once take
# long enough to break that bound.
ctest --preset valgrind -j "$(nproc)"
