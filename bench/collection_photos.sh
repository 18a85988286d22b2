#!/usr/bin/env bash
# Makes COUNT photo-like 1 MP JPEGs (1224 x 816, quality 90, 4:2:0) in FOLDER: different
# crops of the 6000 x 4000 picture that bench/jpeg_bench_picture.sh makes, cut losslessly by
# jpegtran on block boundaries, so each keeps the camera-like encoding without a second
# compression. The large picture is kept in CACHE_FOLDER (beside the tool): making it takes
# most of a minute.
#
# Usage: bench/collection_photos.sh CACHE_FOLDER FOLDER COUNT
set -euo pipefail
cd "$(dirname "$0")/.."
cache="$1/bench-pictures/photo-6000x4000-q90-420.jpg"
folder=$2
count=$3
if [ ! -s "$cache" ]; then
  mkdir -p "$(dirname "$cache")"
  echo "Generating the benchmark picture..."
  bench/jpeg_bench_picture.sh "$cache.tmp" 6000 4000 && mv "$cache.tmp" "$cache"
fi
mkdir -p "$folder"
for ((i = 0; i < count; i++)); do
  # Offsets on the 16-pixel blocks of 4:2:0, spread over the picture.
  x=$(((i * 272) % (6000 - 1224) / 16 * 16))
  y=$(((i * 144) % (4000 - 816) / 16 * 16))
  jpegtran -crop "1224x816+$x+$y" -copy none -outfile "$(printf '%s/photo%04d.jpg' "$folder" "$i")" "$cache"
done
echo "$count pictures of 1224 x 816 in $folder"
