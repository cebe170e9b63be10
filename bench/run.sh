#!/usr/bin/env bash
# Builds tesmor and the benchmark programs (the bench preset), writes full-size inputs once, then
# times tesmor against the I/O floor, in turn, for every layout, byte order and writer: one
# file per run, then a batch of many files in one run; then a batch with -j 1, 2, 3 and 0,
# a batch on tmpfs against the same on disk, a batch of tiny files, -i over many files, the
# costs of memory and the library's read and encoding against the program's load and write.
# Prints tables of medians with their quartiles, ratios of paired runs (the timer alternates
# which command of a round runs first) and peak memory.
#
# The floor reads the whole input through one reused buffer and writes as many bytes as
# tesmor's output has. A second floor, floor+raster, also holds as much memory as tesmor must
# (the raster), taken as tesmor takes it, and passes the data through it: half of every read
# is copied in, and the output is copied out. Holding the image costs any converter the
# kernel's price for fresh pages and the memory traffic of a raster larger than the caches;
# the second ratio shows what tesmor's own work adds. In a batch both floors do every file in one process, the second
# keeping its memory for the whole run, as tesmor keeps its buffers from file to file.
#
# Each ratio is the median over rounds of tesmor's time over the floor's in the same round,
# with the quartiles in brackets; times are medians with their quartiles.
#
#   RUNS=21 WARMUP=3 bench/run.sh   timed runs of each command per single-file row, and the
#                                   untimed ones before them
#   BATCH_RUNS=11 BATCH_WARMUP=1    the same for the batch rows
#   BATCH_FILES=24                  files in each batch; BATCH_FILES=0 leaves the batch out
#   TINY_FILES=1500                 one-row files in the batch of tiny files; 0 leaves it out
#   JOBS_FILES=48 JOBS_CORES=0-2    files of the -j tables and the cores they are pinned to
#                                   (taskset); JOBS_FILES=0 leaves them out
#   FLOOR_JOBS=3                    -j of the batch timed against the floor with as many
#                                   workers
#   ONLY=f700 bench/run.sh          only the inputs whose names match, and no -i table
#   WRITERS="-2 -4" bench/run.sh    only these writers (default: every row of writer_options,
#                                   as tesmor_bench_inputs --writers prints them)
#   TESMOR=path/to/tesmor           time that executable instead of the one built here
#   VERSUS=path/to/tesmor           also time this one in the same rounds, with a column of
#                                   tesmor's time over its own: a change against its base
#
# The inputs (about 165 MB) go to build-bench/bench-data; outputs are written beside them.
set -euo pipefail

started=$SECONDS
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench  # the bench preset's folder
runs=${RUNS:-21}
warmup=${WARMUP:-3}
batch_runs=${BATCH_RUNS:-11}
batch_warmup=${BATCH_WARMUP:-1}
batch_files=${BATCH_FILES:-24}
tiny_files=${TINY_FILES:-1500}
jobs_files=${JOBS_FILES:-48}
jobs_cores=${JOBS_CORES:-0-2}
versus=${VERSUS:-}

(
  cd "$repo"
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j"$(nproc)" >/dev/null
  # The costs of replacing outputs take calls that Linux alone has; the preset, which every
  # system builds, leaves that program out.
  if [ "$(uname -s)" = Linux ]; then
    cmake --build build-bench --target tesmor_bench_replace -j"$(nproc)" >/dev/null
  fi
)

# Every writer: the words that choose it and its extension.
declare -A extension_of
writers=()
while IFS=$'\t' read -r words extension; do
  writers+=("$words")
  extension_of[$words]=$extension
done < <("$build/bench/tesmor_bench_inputs" --writers)
if [ -n "${WRITERS:-}" ]; then read -r -a writers <<<"$WRITERS"; fi
# A writer's words go unquoted onto a command line (shellcheck SC2086): they are split there.

tesmor=${TESMOR:-$build/tesmor}
floor=$build/bench/tesmor_io_floor
pair=$build/bench/tesmor_bench_pair
data=$build/bench-data

if [[ ! -e $data/complete || ! -e $data/tiny/one-row.raf ]]; then
  echo "writing inputs to $data" >&2
  "$build/bench/tesmor_bench_inputs" "$data"
  touch "$data/complete"
fi

# layout, raster width and height
layouts=(
  "s2pro 2144 1440"
  "s3pro 2176 1440"
  "s3pro-2x 2176 2880"
  "s5000 1472 1078"
  "s7000 2048 1540"
  "f700 2944 1084"
)
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Runs the pair timer on its arguments, tesmor's command first, then the floor's two and,
# with VERSUS, the other tesmor's. Leaves the figures in R, read with the helpers below.
count=0
R=()
timed() {
  local runs_now=$1 warmup_now=$2
  shift 2
  local -a commands=("$@")
  count=1
  for word in "${commands[@]}"; do [ "$word" != -- ] || count=$((count + 1)); done
  read -r -a R < <("$pair" "$runs_now" "$warmup_now" "${commands[@]}")
}
# The median and quartiles of command c's time, or of tesmor's time over command c's.
time_of() { printf '%.2f [%.2f-%.2f]' "${R[3 * $1]}" "${R[3 * $1 + 1]}" "${R[3 * $1 + 2]}"; }
ratio_of() {
  local at=$((3 * count + 3 * ($1 - 1)))
  printf '%.2f [%.2f-%.2f]' "${R[at]}" "${R[at + 1]}" "${R[at + 2]}"
}
median_of() { echo "${R[3 * $1]}"; }
ratio_median() { echo "${R[3 * count + 3 * ($1 - 1)]}"; }
peak_of() { echo "${R[6 * count - 3 + $1]}"; }
faults_of() { echo "${R[7 * count - 3 + $1]}"; }
failures() { echo "${R[8 * count - 3]}"; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (a > b ? a : b) }'; }

# The table's head: the columns common to both tables, after those given.
head_row() {
  local extra=$1
  local names="| input     | order | writer |${extra} tesmor ms               | floor ms                | ratio              | floor+raster ms         | ratio              |"
  local rule="|-----------|-------|--------|${extra//[^|]/-}-------------------------|-------------------------|--------------------|-------------------------|--------------------|"
  [ -z "$versus" ] || names+=" versus ms               | ratio              |"
  [ -z "$versus" ] || rule+="-------------------------|--------------------|"
  echo "$names faults | peak MiB | limit MiB |"
  echo "${rule//[^|]/-}--------|----------|-----------|"
}
# A row's common columns, from R.
body_row() {
  printf ' %-23s | %-23s | %-18s | %-23s | %-18s |' "$(time_of 0)" "$(time_of 1)" \
    "$(ratio_of 1)" "$(time_of 2)" "$(ratio_of 2)"
  [ -z "$versus" ] || printf ' %-23s | %-18s |' "$(time_of 3)" "$(ratio_of 3)"
  printf ' %6s | %8s | %9s |\n' "$(faults_of 0)" "$(mib "$(peak_of 0)")" "$(mib "$1")"
}

# For a writer and raster size: the output's extension, the memory limit in KiB and the
# memory a conversion must hold in bytes.
sizes() {
  local writer=$1 width=$2 height=$3
  local raster_kib=$((width * height * 2 / 1024))
  ext=${extension_of[$writer]#.}
  limit_kib=$((raster_kib + 2048))
  memory=$((width * height * 2))
}

echo "tesmor against the I/O floor, one file per run: median [quartiles] of $runs rounds," \
  "wall time in ms"
echo
head_row ""
worst=0
worst_raster=0
over_memory=0
declare -A median floor_median bytes_of
for row in "${layouts[@]}"; do
  read -r name width height <<<"$row"
  [[ -z ${ONLY:-} || $name == ${ONLY} ]] || continue
  for order in le be; do
    input=$data/$name-$order.raf
    for writer in "${writers[@]}"; do
      sizes "$writer" "$width" "$height"
      output=$data/$name-$order.$ext
      "$tesmor" $writer "$input"
      bytes=$(stat -c %s "$output")
      bytes_of[$name$order$writer]=$bytes
      commands=("$tesmor" $writer "$input" -- "$floor" "$input" "$data/floor.out" "$bytes"
        -- "$floor" "$input" "$data/floor.out" "$bytes" "$memory")
      # The other program reads the same file under a name of its own, so that each replaces
      # only its own outputs: a file that the other just wrote may still be going to disk.
      if [ -n "$versus" ]; then
        mkdir -p "$data/versus"
        [ -e "$data/versus/$name-$order.raf" ] || ln "$input" "$data/versus/$name-$order.raf"
        commands+=(-- "$versus" $writer "$data/versus/$name-$order.raf")
      fi
      timed "$runs" "$warmup" "${commands[@]}"
      worst=$(larger "$(ratio_median 1)" "$worst")
      worst_raster=$(larger "$(ratio_median 2)" "$worst_raster")
      median[$name$order$writer]=$(median_of 0)
      floor_median[$name$order$writer]=$(median_of 2)
      [ "$(peak_of 0)" -le "$limit_kib" ] || over_memory=$((over_memory + 1))
      [ "$(failures)" = 0 ] || echo "warning: $(failures) failed runs for $name-$order $writer" >&2
      printf '| %-9s | %-5s | %-6s |' "$name" "$order" "$writer"
      body_row "$limit_kib"
    done
  done
done
echo
echo "largest ratio to the floor: $worst (aim: 1.25), to floor+raster: $worst_raster;" \
  "rows above their memory limit: $over_memory"
# Growth with the image: the time of the larger S3Pro over the smaller one, both orders
# together, beside the same figure for the floor that holds a raster.
for writer in "${writers[@]}"; do
  if [[ -n ${median[s3prole$writer]:-} && -n ${median[s3pro-2xle$writer]:-} ]]; then
    grow() {
      local -n m=$1
      awk -v a="${m[s3prole$writer]}" -v b="${m[s3probe$writer]}" \
        -v c="${m[s3pro-2xle$writer]}" -v d="${m[s3pro-2xbe$writer]}" \
        'BEGIN { printf "%.2f", (c + d) / (a + b) }'
    }
    echo "S3Pro $writer, 2880 rows against 1440: $(grow median) times the time" \
      "(floor+raster: $(grow floor_median))"
  fi
done

# A batch: the same input under as many names, all converted in one run. The names are hard
# links, so every file reads from the same cached pages, as the single-file rows do.
if [ "$batch_files" -gt 0 ]; then
  mkdir -p "$data/batch"
  echo
  echo "tesmor against the I/O floor, $batch_files files in one run: median [quartiles] of" \
    "$batch_runs rounds, wall time in ms; faults and peak memory are the whole run's"
  echo
  head_row " per file ms |"
  batch_worst=0
  batch_worst_raster=0
  batch_over_memory=0
  for row in "${layouts[@]}"; do
    read -r name width height <<<"$row"
    [[ -z ${ONLY:-} || $name == ${ONLY} ]] || continue
    for order in le be; do
      names=()
      versus_names=()
      pairs=()
      for i in $(seq -w 1 "$batch_files"); do
        link=$data/batch/$name-$order-$i.raf
        [ -e "$link" ] || ln "$data/$name-$order.raf" "$link"
        names+=("$link")
        if [ -n "$versus" ]; then
          [ -e "$data/batch/versus-$name-$order-$i.raf" ] ||
            ln "$data/$name-$order.raf" "$data/batch/versus-$name-$order-$i.raf"
          versus_names+=("$data/batch/versus-$name-$order-$i.raf")
        fi
        pairs+=("$link" "$data/batch/$name-$order-$i.floor")
      done
      for writer in "${writers[@]}"; do
        sizes "$writer" "$width" "$height"
        bytes=${bytes_of[$name$order$writer]}
        commands=("$tesmor" $writer "${names[@]}" -- "$floor" -b "$bytes" 0 "${pairs[@]}"
          -- "$floor" -b "$bytes" "$memory" "${pairs[@]}")
        [ -z "$versus" ] || commands+=(-- "$versus" $writer "${versus_names[@]}")
        timed "$batch_runs" "$batch_warmup" "${commands[@]}"
        batch_worst=$(larger "$(ratio_median 1)" "$batch_worst")
        batch_worst_raster=$(larger "$(ratio_median 2)" "$batch_worst_raster")
        [ "$(peak_of 0)" -le "$limit_kib" ] || batch_over_memory=$((batch_over_memory + 1))
        [ "$(failures)" = 0 ] ||
          echo "warning: $(failures) failed runs for a batch of $name-$order $writer" >&2
        printf '| %-9s | %-5s | %-6s | %11.2f |' "$name" "$order" "$writer" \
          "$(awk -v t="$(median_of 0)" -v n="$batch_files" 'BEGIN { print t / n }')"
        body_row "$limit_kib"
      done
      # A batch's outputs are hundreds of MB: left in the page cache, every row's would
      # crowd the next rows' pages, and the machine would slow down as the run goes on.
      for writer in "${writers[@]}"; do
        rm -f "$data/batch/$name-$order-"*"${extension_of[$writer]}" \
          "$data/batch/versus-$name-$order-"*"${extension_of[$writer]}"
      done
      rm -f "$data/batch/$name-$order-"*.floor
    done
  done
  echo
  echo "largest ratio to the batch floor: $batch_worst (aim: 1.15), to floor+raster:" \
    "$batch_worst_raster; rows above their memory limit: $batch_over_memory"
fi

# Fills names with count hard links in folder to the inputs in from, every layout but the
# doubled S3Pro in both byte orders in turn, and largest with the largest raster's samples.
mixed_batch() {
  local from=$1 folder=$2 count=$3 i name width height order link
  local -a kinds=()
  for row in "${layouts[@]}"; do
    read -r name width height <<<"$row"
    [ "$name" = s3pro-2x ] || kinds+=("$name-le $((width * height))" "$name-be $((width * height))")
  done
  mkdir -p "$folder"
  names=()
  largest=0
  for i in $(seq 1 "$count"); do
    read -r name width <<<"${kinds[$(((i - 1) % ${#kinds[@]}))]}"
    link=$folder/$(printf '%s-%02d.raf' "$name" "$i")
    [ -e "$link" ] || ln "$from/$name.raf" "$link"
    names+=("$link")
    [ "$width" -le "$largest" ] || largest=$width
  done
}

# Several files at a time: a batch of every layout in both byte orders, 48 files, pinned to
# the cores of JOBS_CORES, with -j 1, 2, 3 and 0; once into fresh outputs (the timer removes
# the last run's before each run, untimed), once replacing the last run's outputs, whose
# pages the file system then has to free.
if [[ -z ${ONLY:-} && $jobs_files -gt 0 ]] && command -v taskset >/dev/null; then
  mixed_batch "$data" "$data/jobs" "$jobs_files"
  cores=$(taskset -c "$jobs_cores" nproc)
  echo
  echo "$jobs_files full-size files in one run on $cores cores ($jobs_cores), -j N against -j 1:" \
    "median [quartiles] of $batch_runs rounds of the time with -j N over the time with -j 1"
  echo
  printf '| %-6s | %-8s | %-23s | %-18s | %-18s | %-18s | %-21s | %-21s |\n' writer outputs \
    "-j 1 ms" "-j 2" "-j 3" "-j 0" "peak MiB -j 1, 3, 0" "limit MiB -j 1, 3, 0"
  printf '|%s|%s|%s|%s|%s|%s|%s|%s|\n' -------- ---------- ------------------------- \
    -------------------- -------------------- -------------------- ----------------------- \
    -----------------------
  # The ratio of -j N's time over -j 1's: the timer gives -j 1's over -j N's, turned over.
  over() {
    local at=$((3 * count + 3 * ($1 - 1)))
    awk -v m="${R[at]}" -v q1="${R[at + 1]}" -v q3="${R[at + 2]}" \
      'BEGIN { printf "%.2f [%.2f-%.2f]", 1 / m, 1 / q3, 1 / q1 }'
  }
  for writer in "${writers[@]}"; do
    # Each worker holds at most the largest raster and 2 MiB.
    sizes "$writer" 1 "$largest"
    per_worker=$limit_kib
    for outputs in fresh replaced; do
      fresh=()
      [ "$outputs" = replaced ] || fresh=(--fresh "$data/jobs")
      commands=()
      for j in 1 2 3 0; do
        [ "$j" = 1 ] || commands+=(--)
        commands+=("$tesmor" $writer -j "$j" "${names[@]}")
      done
      read -r -a R < <(taskset -c "$jobs_cores" "$pair" "${fresh[@]}" "$batch_runs" \
        "$batch_warmup" "${commands[@]}")
      count=4
      [ "$(failures)" = 0 ] || echo "warning: $(failures) failed runs with -j" >&2
      printf '| %-6s | %-8s | %-23s | %-18s | %-18s | %-18s | %-21s | %-21s |\n' "$writer" \
        "$outputs" "$(time_of 0)" "$(over 1)" "$(over 2)" "$(over 3)" \
        "$(mib "$(peak_of 0)"), $(mib "$(peak_of 2)"), $(mib "$(peak_of 3)")" \
        "$(mib "$per_worker"), $(mib $((3 * per_worker))), $(mib $((cores * per_worker)))"
      find "$data/jobs" -type f ! -name '*.raf' -delete
    done
  done
fi

# The mixed batch of the -j table with -j FLOOR_JOBS against the floor with as many workers,
# each writing outputs of the sizes tesmor's have (from the single-file rows), pinned to the
# same cores; once into fresh outputs, once replacing the last run's.
if [[ -z ${ONLY:-} && $jobs_files -gt 0 ]] && command -v taskset >/dev/null; then
  mixed_batch "$data" "$data/jobs" "$jobs_files"
  floor_jobs=${FLOOR_JOBS:-3}
  echo
  echo "$jobs_files full-size files in one run with -j $floor_jobs on $jobs_cores against the" \
    "floor with $floor_jobs workers: median [quartiles] of $batch_runs rounds, wall time in ms"
  echo
  printf '| %-6s | %-8s | %-23s | %-23s | %-18s | %-23s | %-18s | %8s |\n' writer outputs \
    "tesmor ms" "floor ms" ratio "floor+raster ms" ratio "peak MiB"
  printf '|%s|%s|%s|%s|%s|%s|%s|%s|\n' -------- ---------- ------------------------- \
    ------------------------- -------------------- ------------------------- \
    -------------------- ----------
  jobs_worst=0
  for writer in "${writers[@]}"; do
    sizes "$writer" 1 "$largest"
    triples=()
    for name in "${names[@]}"; do
      kind=$(basename "$name" | sed 's/-[0-9]*\.raf$//')
      triples+=("$name" "${name%.raf}.floor" "${bytes_of[${kind%-*}${kind##*-}$writer]}")
    done
    for outputs in fresh replaced; do
      fresh=()
      [ "$outputs" = replaced ] || fresh=(--fresh "$data/jobs")
      read -r -a R < <(taskset -c "$jobs_cores" "$pair" "${fresh[@]}" "$batch_runs" \
        "$batch_warmup" "$tesmor" $writer -j "$floor_jobs" "${names[@]}" -- \
        "$floor" -j "$floor_jobs" 0 "${triples[@]}" -- \
        "$floor" -j "$floor_jobs" "$memory" "${triples[@]}")
      count=3
      [ "$(failures)" = 0 ] || echo "warning: $(failures) failed runs with -j against the floor" >&2
      jobs_worst=$(larger "$(ratio_median 1)" "$jobs_worst")
      printf '| %-6s | %-8s | %-23s | %-23s | %-18s | %-23s | %-18s | %8s |\n' "$writer" \
        "$outputs" "$(time_of 0)" "$(time_of 1)" "$(ratio_of 1)" "$(time_of 2)" "$(ratio_of 2)" \
        "$(mib "$(peak_of 0)")"
    done
    find "$data/jobs" -type f ! -name '*.raf' -delete
  done
  echo
  echo "largest ratio to the floor with $floor_jobs workers: $jobs_worst (aim: 1.15 for the" \
    "16-bit writers, 1.5 for the 8-bit ones)"
fi

# tmpfs against the disk: the mixed batch of the -j table, one file at a time, read from and
# written to a tmpfs folder (/dev/shm) against the same on the file system of build-bench,
# whose page cache every other table uses.
if [[ -z ${ONLY:-} && $jobs_files -gt 0 && -d /dev/shm && -w /dev/shm ]]; then
  shm=$(mktemp -d /dev/shm/tesmor-bench.XXXXXX)
  mixed_batch "$data" "$data/jobs" "$jobs_files"
  disk=("${names[@]}")
  for name in "${names[@]}"; do
    source_name=$(basename "$name" | sed 's/-[0-9]*\.raf$/.raf/')
    [ -e "$shm/$source_name" ] || cp "$data/$source_name" "$shm/$source_name"
  done
  mixed_batch "$shm" "$shm/batch" "$jobs_files"
  fs_type=$(df --output=fstype "$data" | tail -n 1)
  echo
  echo "the batch of $jobs_files files on tmpfs against the same on $fs_type: median" \
    "[quartiles] of $batch_runs rounds, and of the tmpfs time over the other"
  echo
  printf '| %-6s | %-23s | %-23s | %-18s |\n' writer "$fs_type ms" "tmpfs ms" ratio
  printf '|%s|%s|%s|%s|\n' -------- ------------------------- ------------------------- \
    --------------------
  for writer in "${writers[@]}"; do
    timed "$batch_runs" "$batch_warmup" "$tesmor" $writer "${disk[@]}" -- \
      "$tesmor" $writer "${names[@]}"
    printf '| %-6s | %-23s | %-23s | %-18s |\n' "$writer" "$(time_of 0)" "$(time_of 1)" \
      "$(awk -v m="${R[3 * count]}" -v q1="${R[3 * count + 1]}" -v q3="${R[3 * count + 2]}" \
        'BEGIN { printf "%.2f [%.2f-%.2f]", 1 / m, 1 / q3, 1 / q1 }')"
  done
  rm -rf "$shm"
  find "$data/jobs" -type f ! -name '*.raf' -delete
fi

# Replacing outputs that exist: the mixed batch's count of F700-sized 16-bit outputs written
# over earlier ones, one file at a time, finished each way (bench/replace_costs.cpp), once
# over earlier outputs only in the page cache and once over outputs synced to the disk.
replace=$build/bench/tesmor_bench_replace
if [[ -z ${ONLY:-} && $jobs_files -gt 0 && -x $replace ]] && command -v taskset >/dev/null; then
  mkdir -p "$data/replace"
  echo
  echo "$jobs_files outputs of $((2944 * 1084 * 2 + 19)) bytes written over earlier ones on" \
    "$jobs_cores, each way of giving them their names: median [quartiles] of $batch_runs" \
    "rounds, and of each way's time over the rename's"
  echo
  printf '| %-15s | %-23s | %-18s | %-18s | %-18s | %-18s | %-18s |\n' "earlier outputs" \
    "rename ms" "handed-off" "unremoved" "exchange" "synced-rename" "synced-handed-off"
  printf '|%s|%s|%s|%s|%s|%s|%s|\n' ----------------- ------------------------- \
    -------------------- -------------------- -------------------- -------------------- \
    --------------------
  for state in cached on-disk; do
    flag=()
    [ "$state" = cached ] || flag=(--on-disk)
    read -r -a R < <(taskset -c "$jobs_cores" "$replace" "${flag[@]}" "$data/replace" \
      "$jobs_files" $((2944 * 1084 * 2 + 19)) "$batch_runs" rename handed-off unremoved exchange \
      synced-rename synced-handed-off)
    count=6
    printf '| %-15s | %-23s | %-18s | %-18s | %-18s | %-18s | %-18s |\n' "$state" \
      "$(time_of 0)" "$(ratio_of 1)" "$(ratio_of 2)" "$(ratio_of 3)" "$(ratio_of 4)" \
      "$(ratio_of 5)"
  done
  rm -rf "$data/replace"
fi

# What memory costs any converter here: a copy of the largest raster's size between two
# buffers already touched, and the first touch of a fresh one.
if [ -z "${ONLY:-}" ]; then
  read -r -a M < <("$build/bench/tesmor_bench_memory" $((2944 * 1084 * 2)) "$runs")
  echo
  echo "memory, $((2944 * 1084 * 2)) bytes (an F700 raster), median [quartiles] of $runs tries:" \
    "a copy $(printf '%.2f [%.2f-%.2f]' "${M[@]:0:3}") ms," \
    "the first touch of fresh memory $(printf '%.2f [%.2f-%.2f]' "${M[@]:3:3}") ms"
fi

# Tiny files: one-row files in one run, where a file costs only its overhead: opening,
# identifying, naming, writing a few bytes, and for -2 the level table of every file.
if [[ -z ${ONLY:-} && $tiny_files -gt 0 ]]; then
  mkdir -p "$data/tiny-batch"
  names=()
  for i in $(seq -w 1 "$tiny_files"); do
    link=$data/tiny-batch/one-row-$i.raf
    [ -e "$link" ] || ln "$data/tiny/one-row.raf" "$link"
    names+=("$link")
  done
  echo
  echo "$tiny_files one-row files in one run, -2 and -3 against -4: median [quartiles] of" \
    "$batch_runs rounds"
  echo
  printf '| %-6s | %-23s | %11s | %-18s |\n' writer "tesmor ms" "µs per file" "ratio to -4"
  printf '|%s|%s|%s|%s|\n' -------- ------------------------- ------------- --------------------
  timed "$batch_runs" "$batch_warmup" "$tesmor" -4 "${names[@]}" -- "$tesmor" -2 "${names[@]}" \
    -- "$tesmor" -3 "${names[@]}"
  [ "$(failures)" = 0 ] || echo "warning: $(failures) failed runs for the tiny files" >&2
  for c in 0 1 2; do
    writer=(-4 -2 -3)
    # The pair timer gives the first command's time over each other's: here -4's over
    # theirs, turned over.
    ratio=$([ "$c" = 0 ] && echo 1.00 || awk -v r="$(ratio_median "$c")" \
      'BEGIN { printf "%.2f", 1 / r }')
    printf '| %-6s | %-23s | %11.1f | %-18s |\n' "${writer[c]}" "$(time_of "$c")" \
      "$(awk -v t="$(median_of "$c")" -v n="$tiny_files" 'BEGIN { print 1000 * t / n }')" "$ratio"
  done
  find "$data/tiny-batch" -type f ! -name '*.raf' -delete
fi

if [ -z "${ONLY:-}" ]; then
  # Identification: many files in one process, at three counts to show that it is linear.
  mkdir -p "$data/identify"
  inputs=("$data"/*.raf)
  names=()
  for i in $(seq 0 199); do
    link=$data/identify/$(printf 'file%03d.raf' "$i")
    [ -e "$link" ] || ln "${inputs[i % ${#inputs[@]}]}" "$link"
    names+=("$link")
  done
  echo
  echo "identification, all files in one process: median [quartiles] of $runs rounds"
  echo
  printf '| %-5s | %-21s | %-21s | %-18s | %14s | %9s |\n' files "tesmor ms" "floor ms" ratio \
    "µs per file +" "peak MiB"
  printf '|%s|%s|%s|%s|%s|%s|\n' ------- ----------------------- ----------------------- \
    -------------------- ---------------- -----------
  previous_count=0
  previous_t=0
  for files in 50 100 200; do
    timed "$runs" "$warmup" "$tesmor" -i "${names[@]:0:files}" -- "$floor" -i "${names[@]:0:files}"
    [ "$(failures)" = 0 ] || echo "warning: $(failures) failed runs for -i over $files files" >&2
    t=$(median_of 0)
    # The cost of each further file: the rise from the previous row over the files added.
    rise=$(awk -v n="$files" -v t="$t" -v pn="$previous_count" -v pt="$previous_t" \
      'BEGIN { print pn == 0 ? "-" : sprintf("%.1f", 1000 * (t - pt) / (n - pn)) }')
    printf '| %5d | %-21s | %-21s | %-18s | %14s | %9s |\n' "$files" "$(time_of 0)" \
      "$(time_of 1)" "$(ratio_of 1)" "$rise" "$(mib "$(peak_of 0)")"
    previous_count=$files
    previous_t=$t
  done
fi
# The library against the program in one process: a read against the load, an encoding into
# memory against the write to a file (bench/api_costs.cpp).
if [ -z "${ONLY:-}" ]; then
  echo
  echo "the library against the program, in paired rounds: median [quartiles] of $runs rounds"
  echo
  "$build/bench/tesmor_bench_api" --rounds "$runs" "$data" \
    "$data"/{s2pro-le,s3pro-be,s3pro-2x-le,s5000-be,s7000-le,f700-be}.raf
fi
echo
echo "bench/run.sh took $((SECONDS - started)) s"
