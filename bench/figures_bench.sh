#!/usr/bin/env bash
# The cost of the quality figures against the plain run of the same picture, paired in rounds
# (each command in every place of the round in turn; the median of the per-round ratios with
# its quartiles), and the peak memory of each (the maximum resident set GNU time reports):
#
#   --metrics            on the 6000 x 4000 and the 1024 x 768 JPEG, against the plain run
#                        (with the three references that say whether a verdict is robust)
#   --sweep 50:220:10    of the 6000 x 4000 JPEG (18 sizes), against one plain run
#   --sweep 50:220:1     of the 1024 x 768 JPEG (171 sizes), against one plain run
#
# The plain run is velmora-thumbs --size 200 (both thumbnails written). The pictures are those
# of bench/jpeg_bench_picture.sh.
#
# Usage: bench/figures_bench.sh BUILD_DIR
# Environment: RUNS (rounds, default 7), PICTURES (folder for the generated pictures, kept
#   between runs; default BUILD_DIR/bench-pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: figures_bench.sh BUILD_DIR}")
runs=${RUNS:-7}
tool=$build/velmora-thumbs
[ -x "$tool" ] || { echo "figures_bench: $tool is not built" >&2; exit 2; }
for command in convert cjpeg python3 /usr/bin/time; do
  command -v "$command" >/dev/null || { echo "figures_bench: $command is missing" >&2; exit 2; }
done
pictures=${PICTURES:-$build/bench-pictures}
mkdir -p "$pictures"
for size in 6000x4000 1024x768; do
  file="$pictures/photo-$size.jpg"
  [ -s "$file" ] || bench/jpeg_bench_picture.sh "$file" "${size%x*}" "${size#*x}"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$pictures/photo-6000x4000.jpg" "$pictures/photo-1024x768.jpg" "$work/"

python3 - "$runs" "$tool" "$work" <<'PY'
import re, statistics, subprocess, sys, time
runs, tool, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
big, small = f"{work}/photo-6000x4000.jpg", f"{work}/photo-1024x768.jpg"
cases = [
    ("--metrics, 6000x4000 JPEG", big, ["--metrics", "--size", "200"], 1.35),
    ("--metrics, 1024x768 JPEG", small, ["--metrics", "--size", "200"], 1.8),
    ("--sweep 50:220:10, 6000x4000", big, ["--sweep", "50:220:10"], 5.0),
    ("--sweep 50:220:1, 1024x768", small, ["--sweep", "50:220:1"], 10.0),
]

def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start

def peak_mib(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1)) / 1024

print(f"{'case':30s} {'plain ms':>9s} {'figures ms':>11s} {'ratio (q1-q3)':>18s} {'target':>7s} {'plain MiB':>10s} {'figures MiB':>12s}")
for label, picture, options, target in cases:
    commands = [[tool, "--size", "200", picture], [tool] + options + [picture]]
    rounds = []
    for k in range(runs + 1):
        times = [0.0, 0.0]
        for i in [(k + j) % 2 for j in range(2)]:
            times[i] = timed(commands[i])
        rounds.append(times)
    rounds = rounds[1:]  # the first round warms up
    ratios = sorted(r[1] / r[0] for r in rounds)
    q1, q3 = ratios[len(ratios) // 4], ratios[len(ratios) * 3 // 4]
    print(f"{label:30s} {statistics.median(r[0] for r in rounds) * 1000:9.1f} "
          f"{statistics.median(r[1] for r in rounds) * 1000:11.1f} {statistics.median(ratios):7.2f} ({q1:.2f}-{q3:.2f})"
          f" {target:6.1f}x {peak_mib(commands[0]):10.1f} {peak_mib(commands[1]):12.1f}", flush=True)
PY
