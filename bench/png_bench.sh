#!/usr/bin/env bash
# PNG sources: decoding with our reader against libpng (png_decode_bench), and the whole
# thumbnail tool against ImageMagick's box-filtered resize and its point sampling, on
# generated 6000 x 4000 truecolour and truecolour-with-alpha pictures.
#
# Usage: bench/png_bench.sh [BUILD_DIR]   (default: build; needs png_decode_bench and
#        velmora-thumbs built there, and hyperfine, ImageMagick's convert and python3)
# Prints the medians and the ratios; the raw results stay in the printed folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in hyperfine convert python3; do
  command -v "$tool" >/dev/null || { echo "png_bench: $tool is missing (scripts/install-deps.sh bench)" >&2; exit 2; }
done
for program in "$build/bench/png_decode_bench" "$build/velmora-thumbs"; do
  [ -x "$program" ] || { echo "png_bench: $program is not built" >&2; exit 2; }
done

work=$(mktemp -d /tmp/png-bench-XXXXXX)
echo "Results in $work"
"$build/bench/png_decode_bench" --write "$work"

# Decoding: the readers take turns in random order, five times each; medians compared.
"$build/bench/png_decode_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out_format=json --benchmark_out="$work/decode.json" >/dev/null

# The tool makes both thumbnails (and so reads the picture twice); ImageMagick makes one.
for picture in rgb rgba; do
  hyperfine --warmup 1 --runs 5 --export-json "$work/tool-$picture.json" \
    -n velmora-thumbs "$build/velmora-thumbs --size 200 $work/$picture.png" \
    -n "convert -filter box -resize" "convert $work/$picture.png -filter box -resize 200x200 $work/box-$picture.png" \
    -n "convert -sample" "convert $work/$picture.png -sample 200x200 $work/sample-$picture.png" >/dev/null
done

python3 - "$work" <<'EOF'
import json, sys
work = sys.argv[1]
decode = {}
for b in json.load(open(f"{work}/decode.json"))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    reader, picture = b["run_name"].split("/")[1:3]
    decode[(reader, picture)] = (b["real_time"], b["cpu_time"])
print("Decoding 6000 x 4000 (median of 5, ms)      wall     cpu")
for picture in ("rgb", "rgba"):
    for reader in ("Ours", "Libpng", "LibpngOwnOrder"):
        wall, cpu = decode[(reader, picture)]
        print(f"  {picture:5} {reader:16}               {wall:7.1f} {cpu:7.1f}")
    for peer in ("Libpng", "LibpngOwnOrder"):
        ours, theirs = decode[("Ours", picture)], decode[(peer, picture)]
        print(f"  {picture:5} ours / {peer:16}        {ours[0] / theirs[0]:7.3f} {ours[1] / theirs[1]:7.3f}")
print("Thumbnails (hyperfine, median of 5, ms)")
for picture in ("rgb", "rgba"):
    results = {r["command"]: r["median"] * 1000 for r in json.load(open(f"{work}/tool-{picture}.json"))["results"]}
    tool = results["velmora-thumbs"]
    for name, ms in results.items():
        ratio = "" if name == "velmora-thumbs" else f"   velmora-thumbs / this = {tool / ms:.3f}"
        print(f"  {picture:5} {name:28} {ms:8.1f}{ratio}")
EOF
