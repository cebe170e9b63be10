#!/usr/bin/env bash
# The tests with the program under valgrind's memcheck, and the replay of the fuzz seed corpus
# and the kept inputs under memcheck: the valgrind workflow preset, a dynamically linked
# RelWithDebInfo build, since valgrind reads the static C library's own start-up as errors.
# Any memcheck error or definite leak fails the test that ran it. Left out: the slow test
# (5 GiB), the memory-limit tests, since valgrind cannot start under an address-space limit,
# and the usage test, which reads the program's own name, which the wrapper changes.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}" libgtest-dev valgrind

cmake --workflow --preset valgrind
