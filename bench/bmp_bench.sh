#!/usr/bin/env bash
# Times velmora-thumbs on a 6000 x 4000 24-bit BMP against reading the file (the floor)
# and against ImageMagick, in one run, and measures peak memory.
# Usage: bench/bmp_bench.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh build bench
[ -x "$build/velmora-thumbs" ] || scripts/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/velmora-demo-picture" "$work/photo.bmp" 6000 4000
tool=$(realpath "$build/velmora-thumbs")

hyperfine --warmup 2 --min-runs 10 --export-json "$work/times.json" \
  --command-name "cat (floor)" "cat $work/photo.bmp > /dev/null" \
  --command-name "cat twice" "cat $work/photo.bmp > /dev/null; cat $work/photo.bmp > /dev/null" \
  --command-name "velmora-thumbs" "$tool $work/photo.bmp > /dev/null" \
  --command-name "convert -filter box -resize" "convert $work/photo.bmp -filter box -resize 200x200 $work/im1.png" \
  --command-name "convert -sample" "convert $work/photo.bmp -sample 200x200 $work/im2.png"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours = results["velmora-thumbs"]
print(f"\nvelmora-thumbs: {ours*1000:.1f} ms for both thumbnails")
for name, mean in results.items():
    if name != "velmora-thumbs":
        print(f"  {name:30s} {mean*1000:8.1f} ms   ratio velmora/{name}: {ours/mean:.2f}")
PY

peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
echo
echo "peak memory (KiB): velmora-thumbs $(peak "$tool" "$work/photo.bmp")," \
     "convert -filter box -resize $(peak convert "$work/photo.bmp" -filter box -resize 200x200 "$work/im1.png")," \
     "convert -sample $(peak convert "$work/photo.bmp" -sample 200x200 "$work/im2.png")"
echo "picture: $((6000 * 4000 * 3 / 1024)) KiB of pixels"
