#!/usr/bin/env bash
# What each row form gains over the next narrower one, per operation as a
# user runs it: the benchmark program is run once per form (QUORVEL_SIMD=
# scalar, avx2, avx512, as far as the processor offers them), pinned to one
# core, with interleaved repetitions, and the forms take turns for several
# rounds so that each meets the machine at several moments. Prints, per
# measure and form, the min and the median over every repetition in ms, and
# the median's difference to the next narrower form.
#   tools/bench-forms.sh [core] [rounds] [repetitions] [filter]
# (defaults 2, 3, 8 and the per-pixel operations, the capture, the
# convolution and the row benchmarks). Needs build/bench/quorvel_bench
# (tools/build.sh --tests); BENCH=program names another build of it, for a
# before and after, and MIN_TIME=seconds shortens each repetition.
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-2}
rounds=${2:-3}
reps=${3:-8}
filter=${4:-'^BM_(MemoryFloor|Negative|LumaGrey|RgbCube/5|Gamma/10|Lighten|ContrastUp|Channels/.*|Hue/72|Saturation/34|Lightness/34|HslGrey|CaptureImage|Convolve/(25|19|6)/1|RgbToHslRowAllPixels/.*|HslToRgbRowAllPixels/.*)$'}
bench=${BENCH:-build/bench/quorvel_bench}
min_time=${MIN_TIME:+--benchmark_min_time=$MIN_TIME}
csv=$(mktemp -t quorvel-forms-XXXXXX.csv)
trap 'rm -f "$csv"' EXIT

forms=(scalar)
flags=$(grep -m1 '^flags' /proc/cpuinfo)
has() { [[ " $flags " == *" $1 "* ]]; }
has avx2 && forms+=(avx2)
has avx512f && has avx512bw && has avx512vl && has avx512vbmi && forms+=(avx512)

for ((round = 1; round <= rounds; ++round)); do
  for form in "${forms[@]}"; do
    QUORVEL_SIMD=$form taskset -c "$core" "$bench" --benchmark_filter="$filter" \
      --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true $min_time \
      --benchmark_format=csv 2>/dev/null | grep '^"' | grep -v ',true,' | grep -v '_mean"\|_median"\|_stddev"\|_cv"' |
      sed "s/^/$form,/" >>"$csv"
  done
done

# form,"name",iterations,real,cpu,unit,... -> form name ms
awk -F, '{t = $5; if ($6 == "us") t /= 1000; if ($6 == "ns") t /= 1e6; gsub(/"/, "", $2); print $1, $2, t}' "$csv" |
  sort -k2,2 -k1,1 -k3,3g |
  awk -v order="${forms[*]}" '
    function flush() {
      if (n == 0) return
      m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      med[name, form] = m; lo[name, form] = v[1]; seen[name] = 1; n = 0
    }
    { if ($2 != name || $1 != form) { flush(); name = $2; form = $1 } v[++n] = $3 }
    END {
      flush()
      k = split(order, f, " ")
      printf "%-34s %-7s %9s %9s %12s\n", "measure", "form", "min", "median", "gain(median)"
      for (nm in seen) names[++c] = nm
      for (i = 1; i <= c; ++i) for (j = i + 1; j <= c; ++j) if (names[j] < names[i]) { t = names[i]; names[i] = names[j]; names[j] = t }
      for (i = 1; i <= c; ++i) {
        prev = ""
        for (j = 1; j <= k; ++j) {
          if (!((names[i], f[j]) in med)) continue
          gain = prev == "" ? "" : sprintf("%+.3f", med[names[i], prev] - med[names[i], f[j]])
          printf "%-34s %-7s %9.3f %9.3f %12s\n", names[i], f[j], lo[names[i], f[j]], med[names[i], f[j]], gain
          prev = f[j]
        }
      }
    }'
