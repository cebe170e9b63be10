#!/usr/bin/env bash
# The program on every platform it ships for. For each one: a cross build through its preset
# (the program alone, every warning an error), the end-to-end tests of this Linux build run
# against that build's program through its launcher, and the byte-for-byte comparison of
# its output files, standard output, standard error and exit status with those of this
# build's program over every case of tests/platform (compare.sh).
#   windows-x86_64  MinGW-w64, run under wine
#   linux-s390x     big-endian, run under qemu-user
#   linux-aarch64   run under qemu-user
#   linux-i686      32-bit x86, run directly
#   clang-libcxx    clang with libc++, run directly
#
#   TESMOR_PLATFORMS     the platforms to check, in order (default: all of the above)
#   TESMOR_PLATFORM_WORK folder of the inputs and results (default: a temporary one)
# Windows is also checked as its users get it: the zip of the windows-package preset,
# unpacked and run from its folder through cmd, and built once more elsewhere to give the
# same bytes (tests/platform/windows_zip.sh).
# The library's tests in C (tests/lib), built for each platform against its archive, run
# there through its launcher on the cases that this build writes, with this build's program's
# outputs as what the library must give (its memory group only where a limit of the address
# space reaches the program: not on Windows, nor under qemu-user).
# Each platform's part is timed; the run fails when any part of any platform fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
root=$PWD
platforms=${TESMOR_PLATFORMS:-windows-x86_64 linux-s390x linux-aarch64 linux-i686 clang-libcxx}
host=$root/build-platform-host
jobs=$(nproc)

packages=("${ci_build_packages[@]}" libgtest-dev)
for p in $platforms; do
  case $p in
    # groff renders the zip's manual, zip packs it; script (bsdutils) gives the program a
    # console of its own in the zip check; git dates the zip and copies the source for its
    # second build.
    windows-x86_64) packages+=(g++-mingw-w64-x86-64-posix wine wine64 groff-base zip bsdutils git) ;;
    linux-s390x) packages+=(g++-s390x-linux-gnu qemu-user-static) ;;
    linux-aarch64) packages+=(g++-aarch64-linux-gnu qemu-user-static) ;;
    linux-i686) packages+=(g++-i686-linux-gnu) ;;
    clang-libcxx) packages+=(clang libc++-dev libc++abi-dev) ;;
  esac
done
ci_install "${packages[@]}"

if [ -n "${TESMOR_PLATFORM_WORK:-}" ]; then
  work=$TESMOR_PLATFORM_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
wine_prefix=$work/wine-prefix
failed=0
# A failed run keeps its logs and results for a look.
cleanup() {
  if [ -d "$wine_prefix" ]; then WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true; fi
  if [ -z "${TESMOR_PLATFORM_WORK:-}" ] && [ "$failed" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

seconds_since() { echo $(($(date +%s) - $1)); }

echo "-- the Linux build of the tests and the reference program"
start=$(date +%s)
CI=true cmake --preset platform-host >/dev/null
cmake --build --preset platform-host >/dev/null
cases=$work/cases
rm -rf "$cases"
"$host/fuzz/tesmor_fuzz_corpus" "$cases/corpus" >/dev/null
"$host/tests/platform/tesmor_platform_cases" "$cases"
tests/platform/compare.sh run "$cases" "$work/results/reference" "$host/tesmor"
api_cases=$work/api-cases
rm -rf "$api_cases"
"$host/tests/lib/tesmor_api_cases" "$api_cases"
cmake -DTESMOR="$host/tesmor" -DCASES="$api_cases" -P tests/lib/api_outputs.cmake
echo "   $(seconds_since "$start")s"

# Makes the launcher of a platform and prints TESMOR_LAUNCHER's value for it.
launcher_for() {
  case $1 in
    windows-x86_64)
      # The tests start the program with an empty environment; wine needs its prefix, and a
      # UTF-8 locale to hand Unix file names to the program as they are.
      local wine
      wine=$(command -v wine)
      cat >"$work/wine-launcher" <<LAUNCHER
#!/bin/sh
export WINEPREFIX="$wine_prefix" WINEDEBUG=-all HOME="$work" LANG=C.UTF-8
exec "$wine" "\$@"
LAUNCHER
      chmod +x "$work/wine-launcher"
      echo "$work/wine-launcher"
      ;;
    linux-s390x) echo "$(command -v qemu-s390x-static) -L /usr/s390x-linux-gnu" ;;
    linux-aarch64) echo "$(command -v qemu-aarch64-static) -L /usr/aarch64-linux-gnu" ;;
    *) echo "" ;;
  esac
}

# wine starts a server and service processes on its first run, which keep the standard
# streams they were given open: started here on streams of their own, they neither hold a
# test's pipes open nor make every run wait for a new server.
# A server that runs already (wineserver -p then refuses to start) is as good.
start_wine() {
  WINEPREFIX=$wine_prefix wineserver -p </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$wine_prefix WINEDEBUG=-all wineboot -i </dev/null >/dev/null 2>&1 || true
  "$work/wine-launcher" "$1" </dev/null >/dev/null 2>&1 || true
}

summary=()
for platform in $platforms; do
  echo "-- $platform"
  start=$(date +%s)
  build=$root/build-$platform
  result=ok
  binary=$build/tesmor
  target=linux
  if [ "$platform" = windows-x86_64 ]; then
    binary=$build/tesmor.exe
    target=windows
  fi

  if ! { CI=true cmake --preset "$platform" >"$work/$platform-configure.log" 2>&1 &&
         cmake --build --preset "$platform" >"$work/$platform-build.log" 2>&1; }; then
    echo "   the build failed:"
    grep -E 'error|Error' "$work/$platform-configure.log" "$work/$platform-build.log" | head -n 20 || true
    summary+=("$platform: build FAILED ($(seconds_since "$start")s)")
    failed=1
    continue
  fi
  built=$(seconds_since "$start")

  launcher=$(launcher_for "$platform")
  if [ "$platform" = windows-x86_64 ]; then start_wine "$binary"; fi

  tests_start=$(date +%s)
  tests_status=ok
  # On a loaded machine wine now and then loses a run's standard error (status right, no
  # message): under wine a failed test runs once more, and the log keeps the first failure's
  # output. Elsewhere a test fails the first time.
  repeat=()
  if [ "$platform" = windows-x86_64 ]; then repeat=(--repeat until-pass:2); fi
  if ! TESMOR_BINARY=$binary TESMOR_LAUNCHER=$launcher TESMOR_TARGET=$target \
       ctest --test-dir "$host" -L program --no-tests=error -j"$jobs" "${repeat[@]}" \
       --output-on-failure >"$work/$platform-tests.log" 2>&1; then
    tests_status=FAILED
    result=FAILED
  fi
  # CTest's closing list names every test that did not pass, skipped ones included.
  not_passed() { grep -E '^[[:space:]]+[0-9]+ - ' "$work/$platform-tests.log" | sed 's/^[[:space:]]*[0-9]* - /     /' || true; }
  grep -E 'tests passed' "$work/$platform-tests.log" | sed 's/^/   /' || tail -n 20 "$work/$platform-tests.log"
  skipped_tests "$host"
  if [ "$tests_status" != ok ]; then
    echo "   failed (output in $work/$platform-tests.log):"
    not_passed | grep -vF '(Skipped)' || true
  fi
  skipped=$(not_passed | grep -cF '(Skipped)' || true)
  tested=$(seconds_since "$tests_start")

  api_start=$(date +%s)
  api_status=ok
  api_tests=$build/tests/lib/tesmor_api_tests_static
  api_groups="cameras errors threads memory"
  case $platform in
    windows-x86_64)
      api_tests=$api_tests.exe
      api_groups="cameras errors threads"  # no address-space limit to set on Windows
      ;;
    # qemu-user holds the whole address space of its guest from the start: a limit of the
    # process bounds nothing that the guest allocates.
    linux-s390x | linux-aarch64) api_groups="cameras errors threads" ;;
  esac
  for group in $api_groups; do
    # shellcheck disable=SC2086  # the launcher is a list of words
    if ! $launcher "$api_tests" "$api_cases" "$group" >"$work/$platform-api-$group.log" 2>&1; then
      api_status=FAILED
      result=FAILED
      echo "   the library's $group tests failed:"
      head -n 10 "$work/$platform-api-$group.log"
    fi
  done
  api_time=$(seconds_since "$api_start")

  compare_start=$(date +%s)
  compare_status=ok
  if [ "$platform" = windows-x86_64 ]; then start_wine "$binary"; fi
  # shellcheck disable=SC2086  # the launcher is a list of words
  tests/platform/compare.sh run "$cases" "$work/results/$platform" "$binary" $launcher
  if ! TESMOR_TARGET=$target tests/platform/compare.sh diff "$cases" "$work/results/reference" \
       "$work/results/$platform" >"$work/$platform-compare.log"; then
    compare_status=FAILED
    result=FAILED
    head -n 16 "$work/$platform-compare.log"
  fi
  compared=$(tail -n 1 "$work/$platform-compare.log")
  echo "   $compared"
  compare_time=$(seconds_since "$compare_start")

  zipped=""
  if [ "$platform" = windows-x86_64 ]; then
    zip_start=$(date +%s)
    zip_status=ok
    rm -rf "$work/zip"
    mkdir -p "$work/zip"
    # shellcheck disable=SC2086  # the launcher is a list of words
    if ! CI=true cmake --workflow --preset windows-package --fresh >"$work/zip.log" 2>&1; then
      zip_status="build FAILED"
      grep -E 'error|Error' "$work/zip.log" | head -n 20 || true
    elif ! tests/platform/windows_zip.sh "$root"/build-windows-package/tesmor-*-windows-x86_64.zip \
         "$host/tesmor" "$work/zip" "$cases/writers.tsv" "$cases/FinePix_S3Pro-ii.raf" \
         "$cases/FinePix_E550-mm.raf" "$cases/s9000.raf" -- $launcher; then
      zip_status=FAILED
    fi
    [ "$zip_status" = ok ] || result=FAILED
    zipped="; zip $zip_status, $(seconds_since "$zip_start")s"
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
  fi

  [ "$result" = ok ] || failed=1
  summary+=("$platform: $result in $(seconds_since "$start")s (build ${built}s; end-to-end tests $tests_status, ${skipped} skipped, ${tested}s; library tests $api_status, ${api_time}s; $compared, $compare_status, ${compare_time}s$zipped)")
done

echo "-- platforms"
for line in "${summary[@]}"; do echo "   $line"; done
if [ "$failed" != 0 ]; then echo "logs and results are in $work"; fi
exit "$failed"
