#!/usr/bin/env bash
# A bounded run of the libFuzzer target from the seed corpus and the kept regression inputs.
# Any crash, sanitizer report, leak, hang beyond the per-input timeout or memory blow-up
# fails the check, and the input that caused it is left in the artifact folder.
# The target and the seed corpus writer come from the fuzz workflow preset (clang, build-fuzz/).
#   TESMOR_FUZZ_SECONDS  length of the run (default 90)
#   TESMOR_FUZZ_WORKERS  parallel fuzzing processes (default: half the cores, at most 4)
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
fuzz_build=build-fuzz
seconds=${TESMOR_FUZZ_SECONDS:-90}
cores=$(nproc)
workers=${TESMOR_FUZZ_WORKERS:-$(( cores / 2 > 4 ? 4 : (cores / 2 < 1 ? 1 : cores / 2) ))}

# Debian's default clang, and its runtimes for libFuzzer and the sanitizers.
ci_install cmake make clang libclang-rt-dev

cmake --workflow --preset fuzz >/dev/null

work="$fuzz_build/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus"
"$fuzz_build/fuzz/tesmor_fuzz_corpus" "$work/corpus"
# The kept regression inputs join the seeds; the folder is never empty.
cp tests/regressions/*.raf "$work/corpus/"

# fuzz TARGET SECONDS NAME: a run of TARGET from the corpus; NAME's log and artifact folder are
# kept in the work folder, and any crash, report, hang or artifact fails the check.
fuzz() {
  local target=$1 length=$2 name=$3 status=0
  mkdir -p "$work/$name-artifacts"
  "$fuzz_build/fuzz/$target" "$work/corpus" \
    -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -max_total_time="$length" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/$name-artifacts/" \
    >"$work/$name-log" 2>&1 || status=$?
  grep -E '^#[0-9]+: cov' "$work/$name-log" | tail -1 || true
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/$name-artifacts")" ]; then
    tail -n 60 "$work/$name-log"
    echo "fuzzing $target failed (status $status); inputs in $work/$name-artifacts:" >&2
    ls -l "$work/$name-artifacts" >&2
    exit 1
  fi
}

echo "-- fuzzing for ${seconds}s with $workers workers"
fuzz tesmor_fuzz "$seconds" conversion
# The library's target from the same seeds, for a third of the time.
api_seconds=$(( seconds / 3 > 0 ? seconds / 3 : 1 ))
echo "-- fuzzing the library's API for ${api_seconds}s with $workers workers"
fuzz tesmor_fuzz_api "$api_seconds" api
