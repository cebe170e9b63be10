#!/usr/bin/env bash
# The end-to-end tests of damaged input, write faults and kept inputs with the program under
# valgrind's memcheck, and the replay of the fuzz seed corpus and the kept inputs under
# memcheck (the valgrind workflow preset: a dynamically linked RelWithDebInfo build, since
# valgrind reads the static C library's own start-up as errors). Any memcheck error or definite
# leak fails the test that ran it. The suites that look at the program's own name, which the
# wrapper changes, or set a memory limit, which valgrind cannot start under, are left out.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}" libgtest-dev valgrind

cmake --workflow --preset valgrind
