#!/usr/bin/env bash
# Times velmora-thumbs making both thumbnails of a photo-like 6000 x 4000 JPEG (quality 90,
# 4:2:0) against a bare full-size decode (the floor), ImageMagick and libvips, in one paired
# hyperfine run, and measures peak memory with GNU time.
#
# Limits: both thumbnails in at most 2.0 x the floor's time (the median ratio of runs made
# side by side, which the load of a shared machine disturbs least), beating both ImageMagick
# commands, and a peak resident size of at most 1.3 x W x H x 3 bytes plus the file's size.
# The exit status is 1 when one is missed.
#
# Usage: bench/jpeg_bench.sh [velmora-thumbs]   (default build/velmora-thumbs)
# Environment: CONVERT (ImageMagick's convert, default /usr/bin/convert), RUNS (default 15),
#              PICTURE (a JPEG to use instead of the generated one).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(realpath "${1:-build/velmora-thumbs}")
convert=${CONVERT:-/usr/bin/convert}
runs=${RUNS:-15}
scripts/install-deps.sh build bench
[ -x "$tool" ] || { echo "jpeg_bench: $tool is not built (scripts/build.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The generated picture is kept beside the tool: making it takes most of a minute.
if [ -n "${PICTURE:-}" ]; then
  cp "$PICTURE" "$work/photo.jpg"
else
  cache="$(dirname "$tool")/bench-pictures/photo-6000x4000-q90-420.jpg"
  if [ ! -s "$cache" ]; then
    mkdir -p "$(dirname "$cache")"
    echo "Generating the benchmark picture..."
    bench/jpeg_bench_picture.sh "$cache.tmp" 6000 4000 && mv "$cache.tmp" "$cache"
  fi
  cp "$cache" "$work/photo.jpg"
fi
photo="$work/photo.jpg"
read -r width height < <(python3 - "$photo" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
i = 2
while i < len(data):
    marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        height, width = struct.unpack(">HH", data[i + 5:i + 9])
        print(width, height)
        break
    i += 2 + length
PY
)
file_bytes=$(stat -c %s "$photo")
echo "picture: ${width} x ${height}, $((file_bytes / 1024)) KiB"

# Outputs go to the work folder; velmora-thumbs writes its two files beside the picture.
hyperfine -N --warmup 3 --min-runs "$runs" --export-json "$work/times.json" \
  --command-name "djpeg (floor)" "djpeg -dct int -outfile /dev/null $photo" \
  --command-name "velmora-thumbs" "$tool $photo" \
  --command-name "convert -filter box -resize" "$convert $photo -filter box -resize 200x200 $work/im-box.png" \
  --command-name "convert -sample" "$convert $photo -sample 200x200 $work/im-sample.png" \
  --command-name "vipsthumbnail" "vipsthumbnail $photo -s 200 -o $work/tn_%s.png"

# The same two commands again, alternating run by run: the machine's load drifts between
# hyperfine's blocks of runs, and the ratio of runs made side by side is robust to it.
python3 - "$runs" "$tool" "$photo" > "$work/paired.txt" <<'PY'
import statistics, subprocess, sys, time
runs, tool, photo = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = [["djpeg", "-dct", "int", "-outfile", "/dev/null", photo], [tool, photo]]
ratios = []
for _ in range(runs + 2):
    times = []
    for command in commands:
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    ratios.append(times[1] / times[0])
ratios = sorted(ratios[2:])  # the first two rounds warm up
print(statistics.median(ratios), ratios[len(ratios) // 4], ratios[len(ratios) * 3 // 4])
PY

peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'; }
ours_kib=$(peak_kib "$tool" "$photo")
floor_kib=$(peak_kib djpeg -dct int -outfile /dev/null "$photo")
box_kib=$(peak_kib "$convert" "$photo" -filter box -resize 200x200 "$work/im-box.png")
sample_kib=$(peak_kib "$convert" "$photo" -sample 200x200 "$work/im-sample.png")
vips_kib=$(peak_kib vipsthumbnail "$photo" -s 200 -o "$work/tn_%s.png")

python3 - "$work/times.json" "$width" "$height" "$file_bytes" "$ours_kib" "$floor_kib" "$box_kib" "$sample_kib" "$vips_kib" "$work/paired.txt" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
width, height, file_bytes = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
peaks = dict(zip(["velmora-thumbs", "djpeg (floor)", "convert -filter box -resize", "convert -sample", "vipsthumbnail"],
                 map(int, sys.argv[5:10])))
paired, paired_q1, paired_q3 = map(float, open(sys.argv[10]).read().split())
ours = results["velmora-thumbs"]["median"]
print(f"\n{'command':30s} {'median ms':>10s} {'mean ms':>9s} {'± ms':>7s} {'velmora/it':>11s} {'peak MiB':>9s}")
for name, r in results.items():
    print(f"{name:30s} {r['median'] * 1000:10.1f} {r['mean'] * 1000:9.1f} {r['stddev'] * 1000:7.1f} "
          f"{ours / r['median']:11.2f} {peaks[name] / 1024:9.1f}")
floor_ratio = ours / results["djpeg (floor)"]["median"]
limit_bytes = 1.3 * width * height * 3 + file_bytes
peak_bytes = peaks["velmora-thumbs"] * 1024
ok = True
print()
print(f"time: {floor_ratio:.2f} x the floor by hyperfine's medians; {paired:.2f} x by runs side by side "
      f"(quartiles {paired_q1:.2f}-{paired_q3:.2f}); limit 2.0: {'ok' if paired <= 2.0 else 'OVER'}")
ok &= paired <= 2.0
print(f"memory: {peak_bytes / 2**20:.1f} MiB of {limit_bytes / 2**20:.1f} MiB allowed "
      f"(1.3 x W x H x 3 + file): {'ok' if peak_bytes <= limit_bytes else 'OVER'}")
ok &= peak_bytes <= limit_bytes
for name in ("convert -filter box -resize", "convert -sample"):
    ratio = ours / results[name]["median"]
    print(f"against {name}: {ratio:.2f} ({'faster' if ratio < 1 else 'SLOWER'})")
    ok &= ratio < 1
print(f"against vipsthumbnail: {ours / results['vipsthumbnail']['median']:.2f}")
sys.exit(0 if ok else 1)
PY
