#!/usr/bin/env bash
# The vector kernels' gain: the figures with the plain kernels forced (VELMORA_PLAIN_KERNELS=1)
# against the same command with the kernels the processor chooses, paired in rounds (each
# command in every place of the round in turn; the median of the per-round ratios with its
# quartiles). A ratio above 1 shows the switch switches; the printed figures are the same
# bytes either way (the corpus test compare.plain_kernels_print_the_same_figures).
#
#   --metrics           on the 6000 x 4000 JPEG
#   --sweep 50:220:1    of the 1024 x 768 JPEG (171 sizes)
#
# Usage: bench/plain_kernels_bench.sh BUILD_DIR
# Environment: RUNS (rounds, default 5), PICTURES (folder for the generated pictures, kept
#   between runs; default BUILD_DIR/bench-pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: plain_kernels_bench.sh BUILD_DIR}")
runs=${RUNS:-5}
tool=$build/velmora-thumbs
[ -x "$tool" ] || { echo "plain_kernels_bench: $tool is not built" >&2; exit 2; }
for command in convert cjpeg python3; do
  command -v "$command" >/dev/null || { echo "plain_kernels_bench: $command is missing" >&2; exit 2; }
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
import os, statistics, subprocess, sys, time
runs, tool, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cases = [
    ("--metrics, 6000x4000 JPEG", [tool, "--metrics", "--size", "200", f"{work}/photo-6000x4000.jpg"]),
    ("--sweep 50:220:1, 1024x768", [tool, "--sweep", "50:220:1", f"{work}/photo-1024x768.jpg"]),
]
chosen = dict(os.environ)
chosen.pop("VELMORA_PLAIN_KERNELS", None)
plain = dict(chosen, VELMORA_PLAIN_KERNELS="1")

def timed(command, env):
    start = time.perf_counter()
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start

print(f"{'case':30s} {'chosen ms':>10s} {'plain ms':>9s} {'plain/chosen (q1-q3)':>22s}")
for label, command in cases:
    rounds = []
    for k in range(runs + 1):
        times = [0.0, 0.0]
        for i in [(k + j) % 2 for j in range(2)]:
            times[i] = timed(command, [chosen, plain][i])
        rounds.append(times)
    rounds = rounds[1:]  # the first round warms up
    ratios = sorted(r[1] / r[0] for r in rounds)
    q1, q3 = ratios[len(ratios) // 4], ratios[len(ratios) * 3 // 4]
    print(f"{label:30s} {statistics.median(r[0] for r in rounds) * 1000:10.1f} "
          f"{statistics.median(r[1] for r in rounds) * 1000:9.1f} {statistics.median(ratios):11.2f} ({q1:.2f}-{q3:.2f})",
          flush=True)
PY
