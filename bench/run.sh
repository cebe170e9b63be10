#!/usr/bin/env bash
# Builds tesmor and the benchmark programs (Release), writes full-size inputs once, then
# times tesmor against the I/O floor, in turn, for every layout, byte order and writer, and
# for -i over many files in one run. Prints a table of medians, ratios and peak memory.
#
# The floor reads the whole input through one reused buffer and writes as many bytes as
# tesmor's output has. A second floor does the same after touching as much fresh memory as
# tesmor must hold (the raster, and for -3 the PSD buffer too): the kernel's price for
# handing out those pages is part of any conversion, and the second ratio shows what is left.
#
#   bench/run.sh [BUILD_DIR]        default BUILD_DIR: build-bench beside this folder
#   RUNS=21 WARMUP=3 bench/run.sh   timed runs of each command per row, untimed ones first
#   ONLY=f700 bench/run.sh          only the inputs whose names match, and no -i table
#
# The inputs (about 165 MB) go to BUILD_DIR/bench-data; outputs are written beside them.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build-bench}
runs=${RUNS:-21}
warmup=${WARMUP:-3}

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target tesmor tesmor_bench_inputs tesmor_io_floor tesmor_bench_pair >/dev/null

tesmor=$build/tesmor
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

echo "tesmor against the I/O floor: median of $runs runs of each in turn, wall time in ms"
echo
printf '| %-9s | %-5s | %-6s | %8s | %8s | %6s | %9s | %6s | %9s | %9s |\n' \
  input order writer tesmor floor ratio "floor+mem" ratio "peak MiB" "limit MiB"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' -----------  ------- -------- ---------- ---------- \
  -------- ----------- -------- ----------- -----------
worst=0
over_memory=0
declare -A median floor_median
for row in "${layouts[@]}"; do
  read -r name width height <<<"$row"
  [[ -z ${ONLY:-} || $name == ${ONLY} ]] || continue
  raster_kib=$((width * height * 2 / 1024))
  for order in le be; do
    input=$data/$name-$order.raf
    for writer in -2 -4 -3; do
      ext=pgm
      limit_kib=$((raster_kib + 2048))
      memory=$((width * height * 2))
      if [ "$writer" = -3 ]; then
        ext=psd
        limit_kib=$((2 * raster_kib + 2048))
        memory=$((2 * memory))
      fi
      output=$data/$name-$order.$ext
      "$tesmor" "$writer" "$input"
      bytes=$(stat -c %s "$output")
      read -r t f fm rss_t _ _ fails < <("$pair" "$runs" "$warmup" \
        "$tesmor" "$writer" "$input" -- "$floor" "$input" "$data/floor.out" "$bytes" \
        -- "$floor" "$input" "$data/floor.out" "$bytes" "$memory")
      ratio=$(awk -v t="$t" -v f="$f" 'BEGIN { printf "%.2f", t / f }')
      ratio_m=$(awk -v t="$t" -v f="$fm" 'BEGIN { printf "%.2f", t / f }')
      worst=$(awk -v r="$ratio" -v w="$worst" 'BEGIN { print (r > w ? r : w) }')
      median[$name$order$writer]=$t
      floor_median[$name$order$writer]=$fm
      [ "$rss_t" -le "$limit_kib" ] || over_memory=$((over_memory + 1))
      [ "$fails" = 0 ] || echo "warning: $fails failed runs for $name-$order $writer" >&2
      printf '| %-9s | %-5s | %-6s | %8.2f | %8.2f | %6s | %9.2f | %6s | %9s | %9s |\n' \
        "$name" "$order" "$writer" "$t" "$f" "$ratio" "$fm" "$ratio_m" "$(mib "$rss_t")" \
        "$(mib "$limit_kib")"
    done
  done
done
echo
echo "largest ratio to the floor: $worst; rows above their memory limit: $over_memory"
# Growth with the image: the time of the larger S3Pro over the smaller one, both orders
# together, beside the same figure for the floor with its fresh memory.
if [[ -n ${median[s3prole-2]:-} && -n ${median[s3pro-2xle-2]:-} ]]; then
  for writer in -2 -4 -3; do
    grow() {
      local -n m=$1
      awk -v a="${m[s3prole$writer]}" -v b="${m[s3probe$writer]}" \
        -v c="${m[s3pro-2xle$writer]}" -v d="${m[s3pro-2xbe$writer]}" \
        'BEGIN { printf "%.2f", (c + d) / (a + b) }'
    }
    echo "S3Pro $writer, 2880 rows against 1440: $(grow median) times the time" \
      "(floor+mem: $(grow floor_median))"
  done
fi

[ -z "${ONLY:-}" ] || exit 0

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
echo "identification, all files in one process: median of $runs runs of each in turn"
echo
printf '| %-5s | %9s | %8s | %6s | %14s | %9s |\n' files "tesmor ms" "floor ms" ratio \
  "µs per file +" "peak MiB"
printf '|%s|%s|%s|%s|%s|%s|\n' ------- ----------- ---------- -------- ---------------- -----------
previous_count=0
previous_t=0
for count in 50 100 200; do
  read -r t f rss_t _ fails < <("$pair" "$runs" "$warmup" \
    "$tesmor" -i "${names[@]:0:count}" -- "$floor" -i "${names[@]:0:count}")
  [ "$fails" = 0 ] || echo "warning: $fails failed runs for -i over $count files" >&2
  # The cost of each further file: the rise from the previous row over the files added.
  awk -v n="$count" -v t="$t" -v f="$f" -v r="$(mib "$rss_t")" -v pn="$previous_count" \
    -v pt="$previous_t" 'BEGIN {
    rise = pn == 0 ? "-" : sprintf("%.1f", 1000 * (t - pt) / (n - pn))
    printf "| %5d | %9.2f | %8.2f | %6.2f | %14s | %9s |\n", n, t, f, t / f, rise, r }'
  previous_count=$count
  previous_t=$t
done
