#!/usr/bin/env bash
# Runs the benchmark program once, pinned to one core, with interleaved
# repetitions, and prints each measure's min and median and its ratio to its
# reference measured in the same run: the peers for the convolution and the
# chromaticity diagram, the memory floor for the pixel passes. The
# convolution's traffic floor (its records read and written in its order,
# nothing computed) is set beside OpenCV's few-tap kernel and beside the
# few-tap convolution: how far the records alone keep it from the peer.
#   tools/bench-ratios.sh [core] [repetitions]      (defaults 2 and 8)
# Needs build/bench/quorvel_bench (tools/build.sh --tests); the OpenCV rows
# need tools/install-deps.sh --bench before the build. The diagram shared
# among threads is measured apart, on four cores:
#   taskset -c 2-5 build/bench/quorvel_bench --benchmark_filter=ChromaticityDiagram
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-2}
reps=${2:-8}
bench=build/bench/quorvel_bench
csv=$(mktemp -t quorvel-bench-XXXXXX.csv)
trap 'rm -f "$csv"' EXIT

# measure|reference|target ratio
pairs=(
  "BM_Convolve/25/1|BM_PeerOpenCvFilter2D/25|1.5"
  "BM_Convolve/19/1|BM_PeerOpenCvFilter2D/19|1.5"
  "BM_Convolve/19/2|BM_PeerOpenCvFilter2D/19|1.5"
  "BM_Convolve/26/1|BM_PeerOpenCvFilter2D/26|1.5"
  "BM_Convolve/8/1|BM_PeerOpenCvFilter2D/8|1.5"
  "BM_Convolve/3/1|BM_PeerOpenCvFilter2D/3|1.5"
  "BM_Convolve/17/1|BM_PeerOpenCvFilter2D/17|1.5"
  "BM_Convolve/6/1|BM_PeerOpenCvFilter2D/6|1.5"
  "BM_ConvolveTrafficFloor|BM_PeerOpenCvFilter2D/6|-"
  "BM_Convolve/6/1|BM_ConvolveTrafficFloor|-"
  "BM_ChromaticityDiagram/1/real_time|BM_PeerChromaticityLoop/3|1.2"
  "BM_Negative|BM_MemoryFloor|1.6"
  "BM_LumaGrey|BM_MemoryFloor|1.6"
  "BM_RgbCube/5|BM_MemoryFloor|1.6"
  "BM_Gamma/10|BM_MemoryFloor|1.6"
  "BM_Lighten|BM_MemoryFloor|1.6"
  "BM_ContrastUp|BM_MemoryFloor|1.6"
  "BM_Hue/72|BM_MemoryFloor|2"
  "BM_Saturation/34|BM_MemoryFloor|2"
  "BM_Lightness/34|BM_MemoryFloor|2"
  "BM_ComputeStatistics|BM_MemoryFloor|1.5"
  "BM_HslGradient/2|BM_MemoryFloor|2.5"
  "BM_HslGradient/11|BM_MemoryFloor|2.5"
  "BM_HueLightnessBand/0|BM_MemoryFloor|2.5"
  "BM_ColourChart/1|BM_MemoryFloor|2.5"
  "BM_CaptureImage|-|2 ms"
  "BM_Median/11/1|-|-"
  "BM_IsolatedPixelsFlat/16|-|-"
)
filter=""
for p in "${pairs[@]}"; do
  IFS='|' read -r m r _ <<<"$p"
  for name in "$m" "$r"; do
    [ "$name" = "-" ] && continue
    filter+="${filter:+|}^${name}\$"
  done
done
taskset -c "$core" "$bench" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
  --benchmark_enable_random_interleaving=true --benchmark_format=csv >"$csv" 2>/dev/null

# min and median of one measure's repetitions, in ms
stats() {
  grep "^\"$1\"," "$csv" | awk -F, '{t = $4; if ($5 == "us") t /= 1000; if ($5 == "ns") t /= 1e6; print t}' |
    sort -g | awk '{v[NR] = $1} END {if (NR == 0) exit; m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", v[1], m}'
}

printf '%-28s %9s %9s   %-28s %9s %9s   %6s %6s  %s\n' measure min median reference min median "r.min" "r.med" target
for p in "${pairs[@]}"; do
  IFS='|' read -r m r target <<<"$p"
  read -r mmin mmed < <(stats "$m" || true) || continue
  [ -z "${mmin:-}" ] && continue
  if [ "$r" = "-" ]; then
    printf '%-28s %9s %9s   %-28s %9s %9s   %6s %6s  %s\n' "$m" "$mmin" "$mmed" "" "" "" "" "" "$target"
    continue
  fi
  rmin="" rmed=""
  read -r rmin rmed < <(stats "$r" || true) || true
  [ -z "$rmin" ] && continue
  printf '%-28s %9s %9s   %-28s %9s %9s   %6.2f %6.2f  %s\n' "$m" "$mmin" "$mmed" "$r" "$rmin" "$rmed" \
    "$(awk -v a="$mmin" -v b="$rmin" 'BEGIN {print a / b}')" "$(awk -v a="$mmed" -v b="$rmed" 'BEGIN {print a / b}')" "$target"
done

# The floor is the floor only over 2 MB pages: how much of the buffers had them.
grep '^"BM_MemoryFloor",' "$csv" | grep -o 'huge_page_MB=[0-9]*' | sort -u |
  sed 's/huge_page_MB=\(.*\)/buffers on 2 MB pages: \1 MB (the three buffers: 25.4 MB)/'
