#!/usr/bin/env bash
# Writes a photo-like JPEG for the benchmarks: a fractal plasma (soft colour clouds at every
# scale), sensor-like noise and a few sharp edges, encoded by cjpeg at quality 90 with 4:2:0
# chroma, as a camera would. The same arguments always give the same file.
# Usage: bench/jpeg_bench_picture.sh OUT.jpg [WIDTH HEIGHT]   (6000 x 4000 unless told)
set -euo pipefail
out=${1:?usage: jpeg_bench_picture.sh OUT.jpg [WIDTH HEIGHT]}
width=${2:-6000}
height=${3:-4000}
convert=${CONVERT:-/usr/bin/convert}

cx=$((width / 2)) cy=$((height / 2)) radius=$((height * 7 / 20))
"$convert" -seed 7 -size "${width}x${height}" plasma:fractal \
  -seed 7 -attenuate 0.35 +noise Gaussian \
  -fill none -stroke 'rgb(250,240,220)' -strokewidth $((width / 660 + 1)) \
  -draw "circle $cx,$cy $cx,$((cy + radius))" \
  -stroke 'rgb(20,20,30)' -strokewidth $((width / 240 + 1)) \
  -draw "line $((width / 30)),$((height / 13)) $((width * 29 / 30)),$((height * 12 / 13))" \
  -depth 8 ppm:- |
  cjpeg -quality 90 -sample 2x2 -dct int -outfile "$out"
