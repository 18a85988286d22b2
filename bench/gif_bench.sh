#!/usr/bin/env bash
# Times velmora-thumbs on a 2000 x 1500 GIF and on a 300-frame animated GIF against
# ImageMagick making one thumbnail of the first frame (box filter, and plain sampling), in
# one run, and prints the ratios.
# Usage: bench/gif_bench.sh [build-dir] ; VELMORA_THUMBS and CONVERT choose the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh build bench
tool=${VELMORA_THUMBS:-$build/velmora-thumbs}
convert=${CONVERT:-/usr/bin/convert}
if [ ! -x "$tool" ] || [ ! -x "$build/bench/gif_decode_bench" ]; then
  cmake --build "$build" --target velmora-thumbs gif_decode_bench
fi
tool=$(realpath "$tool")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gif_decode_bench" --write-gifs "$work"

for picture in still animated; do
  gif="$work/$picture.gif"
  echo "== $picture.gif ($(stat -c %s "$gif") bytes)"
  hyperfine --warmup 2 --min-runs 10 --export-json "$work/$picture.json" \
    --command-name "velmora-thumbs" "$tool $gif > /dev/null" \
    --command-name "convert -filter box -resize" "$convert '$gif[0]' -filter box -resize 200x200 $work/im1.png" \
    --command-name "convert -sample" "$convert '$gif[0]' -sample 200x200 $work/im2.png"
  python3 - "$work/$picture.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours = results["velmora-thumbs"]
print(f"\nvelmora-thumbs: {ours*1000:.1f} ms for both thumbnails")
for name, mean in results.items():
    if name != "velmora-thumbs":
        print(f"  {name:30s} {mean*1000:8.1f} ms   ratio velmora/{name}: {ours/mean:.2f}")
PY
  echo
done
