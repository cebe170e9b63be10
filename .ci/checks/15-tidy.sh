#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over every C++ source that the compile database
# of the tidy preset names (all of the project's .cpp files; their headers through the
# HeaderFilterRegex), failing on any finding. The preset only configures: clang-tidy reads
# the compile commands and builds nothing.
#   TESMOR_TIDY_JOBS  parallel clang-tidy processes (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
# GoogleTest and Google Benchmark, so that the tests and the micro-benchmarks are configured
# and so in the compile database.
ci_install "${ci_build_packages[@]}" "${ci_python_packages[@]}" clang-tidy libgtest-dev \
  libbenchmark-dev git

cmake --preset tidy >/dev/null
database=build-tidy/compile_commands.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The C++ sources: the library's tests in C are held to -Wall -Wextra -pedantic -Werror.
sed -n 's/^ *"file": "\(.*\.cpp\)",\{0,1\}$/\1/p' "$database" | sort -u >"$work/files"

# A tracked source that the database lacks would go unchecked without a word. The sources of
# other platforms (*_windows.cpp, and *_portable.cpp where Linux has its own) are compiled
# with every warning an error by the platform check instead.
git ls-files '*.cpp' | grep -vE '_(windows|portable)\.cpp$' | sed "s|^|$PWD/|" | sort \
  >"$work/tracked"
if ! comm -23 "$work/tracked" "$work/files" >"$work/unchecked" || [ -s "$work/unchecked" ]; then
  echo "sources without a compile command in $database:"
  sed "s|^$PWD/||" "$work/unchecked"
  exit 1
fi

jobs=${TESMOR_TIDY_JOBS:-$(nproc)}
echo "-- clang-tidy over $(wc -l <"$work/files") files, $jobs at a time ($(clang-tidy --version | grep -o 'version [0-9.]*'))"
status=0
xargs -P "$jobs" -n 1 clang-tidy -p build-tidy --quiet --warnings-as-errors='*' \
  <"$work/files" >"$work/out" 2>"$work/err" || status=$?
# The same finding in a header is reported once for every file that includes it.
grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' "$work/out" | sed "s|^$PWD/||" | sort -u \
  >"$work/findings" || true
if [ "$status" != 0 ] || [ -s "$work/findings" ]; then
  if [ -s "$work/findings" ]; then
    cut -d: -f1 "$work/findings" | uniq -c | awk '{printf "%4d  %s\n", $1, $2}'
    echo
    cat "$work/findings"
  else
    tail -n 40 "$work/out" "$work/err"
  fi
  echo "clang-tidy: $(wc -l <"$work/findings") finding(s)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
