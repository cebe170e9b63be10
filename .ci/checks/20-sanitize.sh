#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, stopping
# at the first report; then the end-to-end tests of damaged input, faults and limits, and
# the fuzz corpus, under valgrind on a dynamically linked build (valgrind reads the static C
# library's own start-up as errors).
#   TESMOR_SANITIZE_BUILD  folder of the sanitizer build (default build-sanitize)
#   TESMOR_VALGRIND_BUILD  folder of the build for valgrind (default build-valgrind)
set -euo pipefail
cd "$(dirname "$0")/../.."
sanitize_build=${TESMOR_SANITIZE_BUILD:-build-sanitize}
main_build=${TESMOR_VALGRIND_BUILD:-build-valgrind}

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends cmake make g++ libgtest-dev valgrind >/dev/null
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "-- sanitizer build in $sanitize_build"
CI=true cmake -S . -B "$sanitize_build" -DTESMOR_SANITIZE=ON -DTESMOR_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$sanitize_build" -j"$(nproc)"
# The slow suite converts a 5 GiB file; the ordinary build has run it already.
ctest --test-dir "$sanitize_build" --output-on-failure -j"$(nproc)" -E '^Slow'

echo "-- valgrind build in $main_build"
CI=true cmake -S . -B "$main_build" -DTESMOR_STATIC=OFF -DTESMOR_BENCH=OFF >/dev/null
cmake --build "$main_build" -j"$(nproc)" --target tesmor tesmor_tests tesmor_fuzz_replay \
  tesmor_fuzz_corpus
main_build=$(cd "$main_build" && pwd)
wrapper_dir=$(mktemp -d)
trap 'rm -rf "$wrapper_dir"' EXIT
# The tests start their child with an empty environment, so the wrapper names every path.
cat >"$wrapper_dir/tesmor" <<WRAPPER
#!/bin/sh
exec /usr/bin/valgrind -q --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect "$main_build/tesmor" "\$@"
WRAPPER
chmod +x "$wrapper_dir/tesmor"
# Only suites that do not look at the program's own name, which the wrapper changes, and
# that set no memory limit, which valgrind cannot start under.
TESMOR_BINARY="$wrapper_dir/tesmor" "$main_build/tests/tesmor_tests" \
  --gtest_filter='TruncatedInputTest.*:HostileChainTest.*:WriteFailureTest.*:RegressionTest.*' \
  --gtest_brief=1
"$main_build/fuzz/tesmor_fuzz_corpus" "$wrapper_dir/corpus"
valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  "$main_build/fuzz/tesmor_fuzz_replay" "$wrapper_dir/corpus" tests/regressions
