#!/usr/bin/env bash
# Throughput of velmora-thumbs on a collection: 200 photo-like 1 MP JPEGs (1224 x 816,
# quality 90, 4:2:0), made with --jobs 1 and with --jobs 2 in one paired hyperfine run.
# Prints pictures per second for each and the speed-up, and checks that both runs print
# the same and write the same thumbnail bytes.
#
# The pictures are 200 different crops of the 6000 x 4000 picture that
# bench/jpeg_bench_picture.sh makes (bench/collection_photos.sh).
#
# Limit: --jobs 2 at least 1.8 x as fast as --jobs 1 (on a machine with 2 cores that are
# otherwise idle). The exit status is 1 when it is missed or the outputs differ.
#
# Usage: bench/collection_bench.sh [velmora-thumbs]   (default build/velmora-thumbs)
# Environment: COUNT (default 200), RUNS (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(realpath "${1:-build/velmora-thumbs}")
count=${COUNT:-200}
runs=${RUNS:-5}
scripts/install-deps.sh build bench
[ -x "$tool" ] || { echo "collection_bench: $tool is not built (scripts/build.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench/collection_photos.sh "$(dirname "$tool")" "$work/photos" "$count"

# The same output and the same files whatever the number of jobs.
"$tool" -q --jobs 1 "$work/photos" >"$work/one.txt"
mkdir "$work/one"
cp "$work"/photos/thumb*_*.png "$work/one/"
"$tool" -q --jobs 2 "$work/photos" >"$work/two.txt"
same=1
cmp -s "$work/one.txt" "$work/two.txt" || { echo "collection_bench: the printed paths differ" >&2; same=0; }
for file in "$work"/one/*.png; do
  cmp -s "$file" "$work/photos/$(basename "$file")" || { echo "collection_bench: $(basename "$file") differs" >&2; same=0; }
done
[ "$(wc -l <"$work/one.txt")" -eq $((2 * count)) ] || { echo "collection_bench: not every file was made" >&2; same=0; }

hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" \
  -n "jobs 1" "$tool -q --jobs 1 $work/photos" \
  -n "jobs 2" "$tool -q --jobs 2 $work/photos"

python3 - "$work/times.json" "$count" "$same" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
count, same = int(sys.argv[2]), sys.argv[3] == "1"
one, two = (statistics.median(r["times"]) for r in results)
print(f"--jobs 1: {count / one:.1f} pictures/s ({one:.2f} s)")
print(f"--jobs 2: {count / two:.1f} pictures/s ({two:.2f} s)")
speedup = one / two
print(f"speed-up: {speedup:.2f} x (limit 1.8 x); output identical: {'yes' if same else 'no'}")
sys.exit(0 if speedup >= 1.8 and same else 1)
PY
