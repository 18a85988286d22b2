#!/usr/bin/env bash
# What --report costs and what its page weighs.
#   1. A --metrics run over 200 photo-like 1 MP JPEGs (bench/collection_photos.sh) against
#      the same run writing the report too, paired: the two commands alternate within each
#      round (which goes first alternates too), and the ratio is the median of the rounds'
#      ratios of processor time (the clock's ratio is printed too; on a shared machine it
#      swings with the other programs). Peak memory of each from /usr/bin/time.
#   2. A report of 1,000 pictures (each photo five times under other names) without
#      --embed: the page's size, and its first contentful paint and load in headless
#      Chromium (bench/report_paint.mjs, median of 5 fresh tabs), and the longest frame
#      while it scrolls from top to bottom.
# Limits: the report adds at most 10 % to the run; the 1,000-picture page is at most 2 MB and
# paints within 2 s. The exit status is 1 when one is missed.
#
# Usage: bench/report_bench.sh [velmora-thumbs]   (default build/velmora-thumbs)
# Environment: ROUNDS (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(realpath "${1:-build/velmora-thumbs}")
rounds=${ROUNDS:-7}
scripts/install-deps.sh build test bench
[ -x "$tool" ] || { echo "report_bench: $tool is not built (scripts/build.sh)" >&2; exit 2; }
[ -d tests/browser/node_modules/playwright-core ] || npm ci --prefix tests/browser --no-audit --no-fund --silent

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench/collection_photos.sh "$(dirname "$tool")" "$work/photos" 200
mkdir "$work/many"
for photo in "$work"/photos/photo*.jpg; do
  for copy in 0 1 2 3 4; do ln "$photo" "$work/many/$copy-$(basename "$photo")"; done
done

python3 - "$tool" "$work" "$rounds" <<'PY'
import json, os, statistics, subprocess, sys, time
tool, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
photos = f"{work}/photos"
commands = {
    "metrics": [tool, "-q", "--metrics", photos],
    "report": [tool, "-q", "--metrics", "--report", f"{work}/report.html", photos],
}

# The processor time of the run (user + system), which other programs on a shared machine
# disturb far less than the time on the clock; the clock is printed beside it.
def run(command):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        raise SystemExit(f"{command} failed: {status}")
    return usage.ru_utime + usage.ru_stime, time.perf_counter() - start

def peak_kib(command):
    out = subprocess.run(["/usr/bin/time", "-f", "%M", *command], check=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    return int(out.strip().splitlines()[-1])

for command in commands.values():
    run(command)  # warm-up: the files in the page cache, the thumbnails in place
cpu = {name: [] for name in commands}
wall = {name: [] for name in commands}
ratios, wallRatios = [], []
for r in range(rounds):
    order = list(commands) if r % 2 == 0 else list(reversed(commands))
    got = {name: run(commands[name]) for name in order}
    for name in commands:
        cpu[name].append(got[name][0])
        wall[name].append(got[name][1])
    ratios.append(got["report"][0] / got["metrics"][0])
    wallRatios.append(got["report"][1] / got["metrics"][1])
peaks = {name: peak_kib(command) for name, command in commands.items()}
ratio = statistics.median(ratios)
for name in commands:
    print(f"{name:8} median {statistics.median(cpu[name]):.2f} s of processor time, "
          f"{statistics.median(wall[name]):.2f} s on the clock, over {rounds} rounds; peak {peaks[name] / 1024:.1f} MiB")
print(f"report / metrics, processor time: {ratio:.3f} (rounds {min(ratios):.3f} to {max(ratios):.3f}; limit 1.10)")
print(f"report / metrics, on the clock: {statistics.median(wallRatios):.3f} "
      f"(rounds {min(wallRatios):.3f} to {max(wallRatios):.3f})")
page_bytes = os.path.getsize(f"{work}/report.html")
print(f"the 200-picture page: {page_bytes / 1024:.0f} KiB")

many = f"{work}/many"
start = time.perf_counter()
subprocess.run([tool, "-q", "--report", f"{work}/many.html", many], check=True, stdout=subprocess.DEVNULL)
print(f"1,000 pictures with --report: {time.perf_counter() - start:.1f} s on the clock")
size = os.path.getsize(f"{work}/many.html")
paint = json.loads(subprocess.run(["node", "bench/report_paint.mjs", f"{work}/many.html", "5"], check=True,
                                  stdout=subprocess.PIPE, text=True).stdout)
print(f"the 1,000-picture page: {size / 1e6:.2f} MB (limit 2 MB)")
print(f"first contentful paint {paint['firstPaintMs']:.0f} ms (limit 2000), load {paint['loadMs']:.0f} ms "
      f"(runs: {', '.join(f'{p:.0f}' for p in paint['paints'])} ms)")
f = paint["frames"]
print(f"scrolling top to bottom: {f['count']} frames, 95th percentile {f['p95']:.1f} ms, longest {f['max']:.1f} ms")
sys.exit(0 if ratio <= 1.10 and size <= 2e6 and paint["firstPaintMs"] <= 2000 else 1)
PY
