#!/usr/bin/env bash
# Runs every case of a folder written by make_platform_cases with one binary and keeps what
# each run left: the size and SHA-256 of standard output, standard error, the exit status
# and, for "files" cases, whether the inputs stayed as they were and the name and SHA-256 of
# every other file left. A platform's images, kept whole, would take gigabytes of the disk;
# their digests take a few megabytes.
#   compare.sh run CASES RESULTS BINARY [LAUNCHER...]
# Then compares two such result folders case by case, prints how many cases were compared
# and the command lines of those that differ, and fails when any does.
#   compare.sh diff CASES REFERENCE RESULTS
# With TESMOR_TARGET=windows the "\r\n" line ends of standard error count as "\n", the
# only difference a Windows console may make; standard output and the files must have the
# same size and digest.
# The twins of twins.tsv (a run of several files, and the same with -j 3) must match in both
# folders.
#   TESMOR_JOBS  runs at once (default: the number of cores)
set -euo pipefail

run_case() {
  local n=$1 line mode d input attempt
  line=$(sed -n "${n}p" "$CASES/cases.tsv")
  IFS=$'\t' read -r -a words <<<"$line"
  mode=${words[0]}
  local args=("${words[@]:1}")
  # An emulator that itself crashes (wine's loader now and then asserts at exit on a busy
  # machine, with status 127) says nothing of the program: such a run is made once more.
  for attempt in 1 2; do
    if [ "$mode" = stdout ]; then
      d=$CASES
    else
      d=$RESULTS/$n.dir
      rm -rf "$d"
      mkdir -p "$d"
      for input in "${args[@]}"; do
        if [ -f "$CASES/$input" ]; then cp "$CASES/$input" "$d/$input"; fi
      done
    fi
    local status=0
    # shellcheck disable=SC2086  # the launcher is a list of words
    (cd "$d" && exec $LAUNCHER "$BINARY" "${args[@]}") \
      </dev/null >"$RESULTS/$n.out" 2>"$RESULTS/$n.err" || status=$?
    if [ "$status" = 127 ] && grep -q '^Inconsistency detected by ld.so' "$RESULTS/$n.err"; then
      echo "$n" >>"$RESULTS/emulator-retries"
      continue
    fi
    # Every failure of the program says why on standard error; a failed run that left no byte
    # on either stream lost them in the emulator (wine does, now and then, on a busy machine).
    if [ "$attempt" = 1 ] && [ "$status" != 0 ] && [ ! -s "$RESULTS/$n.out" ] &&
       [ ! -s "$RESULTS/$n.err" ]; then
      echo "$n" >>"$RESULTS/emulator-retries"
      continue
    fi
    break
  done
  echo "$status" >"$RESULTS/$n.status"
  echo "$(stat -c %s "$RESULTS/$n.out") $(sha256sum <"$RESULTS/$n.out" | cut -d' ' -f1)" \
    >"$RESULTS/$n.stdout"
  rm "$RESULTS/$n.out"
  if [ "$mode" = files ]; then
    for input in "${args[@]}"; do
      [ -f "$CASES/$input" ] || continue
      if cmp -s "$CASES/$input" "$d/$input"; then
        rm "$d/$input"
      else
        echo "$input was changed" >>"$RESULTS/$n.status"
      fi
    done
    (cd "$d" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0r sha256sum) >"$RESULTS/$n.files"
    rm -rf "$d"
  fi
}

case ${1:-} in
  run)
    [ $# -ge 4 ] || { echo "usage: $0 run CASES RESULTS BINARY [LAUNCHER...]" >&2; exit 2; }
    CASES=$(cd "$2" && pwd)
    RESULTS=$3
    BINARY=$4
    shift 4
    LAUNCHER="$*"
    rm -rf "$RESULTS"
    mkdir -p "$RESULTS"
    RESULTS=$(cd "$RESULTS" && pwd)
    export CASES RESULTS BINARY LAUNCHER
    export -f run_case
    seq 1 "$(wc -l <"$CASES/cases.tsv")" |
      xargs -P "${TESMOR_JOBS:-$(nproc)}" -n 1 bash -c 'run_case "$1"' run_case
    ;;
  diff)
    [ $# -eq 4 ] || { echo "usage: $0 diff CASES REFERENCE RESULTS" >&2; exit 2; }
    cases=$2 reference=$3 results=$4
    total=$(wc -l <"$cases/cases.tsv")
    unify() { if [ "${TESMOR_TARGET:-linux}" = windows ]; then sed 's/\r$//' "$1"; else cat "$1"; fi; }
    differ=0
    for n in $(seq 1 "$total"); do
      what=()
      cmp -s "$reference/$n.status" "$results/$n.status" ||
        what+=("status $(paste -sd' ' "$reference/$n.status") -> $(paste -sd' ' "$results/$n.status")")
      cmp -s "$reference/$n.stdout" "$results/$n.stdout" ||
        what+=("stdout ($(cut -d' ' -f1 "$reference/$n.stdout") -> $(cut -d' ' -f1 "$results/$n.stdout") bytes)")
      cmp -s "$reference/$n.err" <(unify "$results/$n.err") ||
        what+=("stderr: $(head -c 160 "$results/$n.err" | tr '\r\n' '^|')")
      if [ -f "$reference/$n.files" ] && ! cmp -s "$reference/$n.files" "$results/$n.files"; then
        what+=("files that differ: $(diff "$reference/$n.files" "$results/$n.files" |
          sed -n 's|^[<>] [0-9a-f]*  \./||p' | LC_ALL=C sort -u | paste -sd' ' || true)")
      fi
      if [ ${#what[@]} -gt 0 ]; then
        differ=$((differ + 1))
        if [ "$differ" -le "${TESMOR_SHOW:-40}" ]; then
          echo "differs: $(sed -n "${n}p" "$cases/cases.tsv" | tr '\t' ' ')"
          for w in "${what[@]}"; do echo "    $w"; done
        fi
      fi
    done
    # A run with -j 3 leaves what the same run one file at a time leaves.
    twins=0
    twins_differ=0
    while IFS=$'\t' read -r one several; do
      for folder in "$reference" "$results"; do
        twins=$((twins + 1))
        same=1
        for part in status stdout err; do cmp -s "$folder/$one.$part" "$folder/$several.$part" || same=0; done
        if [ -f "$folder/$one.files" ] && ! cmp -s "$folder/$one.files" "$folder/$several.files"; then
          same=0
        fi
        if [ "$same" = 0 ]; then
          twins_differ=$((twins_differ + 1))
          echo "-j 3 differs from one at a time in $(basename "$folder"): $(sed -n "${several}p" "$cases/cases.tsv" | tr '\t' ' ')"
        fi
      done
    done <"$cases/twins.tsv"
    retries=""
    if [ -f "$results/emulator-retries" ]; then
      retries=" ($(wc -l <"$results/emulator-retries") run again after the emulator crashed)"
    fi
    echo "compared $total cases: $((total - differ)) identical, $differ differ$retries;" \
      "$((twins - twins_differ)) of $twins runs with -j 3 as one at a time"
    [ "$differ" -eq 0 ] && [ "$twins_differ" -eq 0 ]
    ;;
  *)
    echo "usage: $0 run|diff ..." >&2
    exit 2
    ;;
esac
