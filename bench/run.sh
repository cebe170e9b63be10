#!/usr/bin/env bash
# Builds tesmor and the benchmark programs (the bench preset), writes full-size inputs once, then
# times tesmor against the I/O floor, in turn, for every layout, byte order and writer: one
# file per run, then a batch of many files in one run, then -i over many files. Prints
# tables of medians with their quartiles, ratios of paired runs and peak memory.
#
# The floor reads the whole input through one reused buffer and writes as many bytes as
# tesmor's output has. A second floor, floor+raster, also holds as much memory as tesmor must
# (the raster, and for a writer that builds its whole file in memory, such as -3, that buffer
# too), taken as tesmor takes it, and passes the data through it: half of every read is
# copied in (and for such a writer on into the second buffer), and the
# output is copied out. Holding the image costs any converter the kernel's price for fresh
# pages and the memory traffic of a raster larger than the caches; the second ratio shows what
# tesmor's own work adds. In a batch both floors do every file in one process, the second
# keeping its memory for the whole run, as tesmor keeps its buffers from file to file.
#
# Each ratio is the median over rounds of tesmor's time over the floor's in the same round,
# with the quartiles in brackets; times are medians with their quartiles.
#
#   RUNS=21 WARMUP=3 bench/run.sh   timed runs of each command per single-file row, and the
#                                   untimed ones before them
#   BATCH_RUNS=11 BATCH_WARMUP=1    the same for the batch rows
#   BATCH_FILES=24                  files in each batch; BATCH_FILES=0 leaves the batch out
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
versus=${VERSUS:-}

(
  cd "$repo"
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j"$(nproc)" >/dev/null
)

# Every writer: the words that choose it, its extension and whether it holds its whole file.
declare -A extension_of whole_file_of
writers=()
while IFS=$'\t' read -r words extension whole; do
  writers+=("$words")
  extension_of[$words]=$extension
  whole_file_of[$words]=$whole
done < <("$build/bench/tesmor_bench_inputs" --writers)
if [ -n "${WRITERS:-}" ]; then read -r -a writers <<<"$WRITERS"; fi
# A writer's words go unquoted onto a command line (shellcheck SC2086): they are split there.

tesmor=${TESMOR:-$build/tesmor}
floor=$build/bench/tesmor_io_floor
pair=$build/bench/tesmor_bench_pair
data=$build/bench-data

if [ ! -e "$data/complete" ]; then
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
  if [ "${whole_file_of[$writer]}" = 1 ]; then
    limit_kib=$((2 * raster_kib + 2048))
    memory=$((2 * memory))
  fi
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
echo
echo "bench/run.sh took $((SECONDS - started)) s"
