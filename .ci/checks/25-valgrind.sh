#!/usr/bin/env bash
# The tests with the program under valgrind's memcheck, and the replay of the fuzz seed corpus
# and the kept inputs under memcheck: the valgrind presets, a dynamically linked
# RelWithDebInfo build, since valgrind reads the static C library's own start-up as errors.
# valgrind is the program's launcher (TESMOR_LAUNCHER), so a test that cannot run under a
# launcher skips and says why; only the slow tests (5 GiB) are left out. Any memcheck error or
# definite leak fails the test that ran it, and the program's reports are shown at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}" libgtest-dev valgrind

cmake --preset valgrind
cmake --build --preset valgrind
logs=build-valgrind/valgrind
rm -f "$logs"/*.log
# One test process per core, not the preset's eight: every run under valgrind is busy on its
# core, and more of them at once only wait for one another.
status=0
ctest --preset valgrind -j "$(nproc)" || status=$?
skipped_tests build-valgrind
find "$logs" -name '*.log' -size +0 -exec tail -n +1 {} + >&2
exit "$status"
