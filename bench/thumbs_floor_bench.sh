#!/usr/bin/env bash
# Both thumbnails (velmora-thumbs --size 200) of large and small pictures against the floor
# of each: a bare decode of the same picture by its reference library. The commands of a
# picture run in rounds, each in every place of the round in turn, and the median of the
# per-round ratios is reported: the load of a shared machine drifts between blocks of runs,
# much less within one round. Peak memory is the maximum resident set that GNU time reports.
#
#   24 MP JPEG          against djpeg -dct int of it
#   24 MP PNG RGB/RGBA  against one libpng row decode: the file streamed, every row into one
#                       reused buffer (png_decode_bench --rows)
#   24 MP BMP           against djpeg -dct int of the 24 MP JPEG
#   1024 x 768 JPEG     against djpeg -dct int of it
#   24 MP progressive JPEG and 96 MP JPEG (both made losslessly from the 24 MP one by jpegtran)
#                       against djpeg -dct int of each
#
# Usage: bench/thumbs_floor_bench.sh BUILD_DIR [OTHER_VELMORA_THUMBS]
#   BUILD_DIR needs velmora-thumbs, velmora-demo-picture and bench/png_decode_bench. With a
#   second tool (an older build), it is timed in the same rounds and shown beside.
# Environment: TOOL (the velmora-thumbs to time, default BUILD_DIR's), RUNS (rounds, default 11), PICTURES (folder for the generated pictures, kept
#   between runs; default BUILD_DIR/bench-pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: thumbs_floor_bench.sh BUILD_DIR [OTHER_VELMORA_THUMBS]}")
other=${2:+$(realpath "$2")}
runs=${RUNS:-11}
tool=${TOOL:-$build/velmora-thumbs}
for program in "$tool" "$build/velmora-demo-picture" "$build/bench/png_decode_bench"; do
  [ -x "$program" ] || { echo "thumbs_floor_bench: $program is not built" >&2; exit 2; }
done
for command in djpeg jpegtran convert python3 /usr/bin/time; do
  command -v "$command" >/dev/null || { echo "thumbs_floor_bench: $command is missing" >&2; exit 2; }
done

pictures=${PICTURES:-$build/bench-pictures}
mkdir -p "$pictures"
make_once() {  # FILE COMMAND...: runs the command to make FILE unless it exists
  local file=$1
  shift
  [ -s "$file" ] || { echo "making $file" >&2; "$@" && [ -s "$file" ]; }
}
make_once "$pictures/photo-6000x4000.jpg" bench/jpeg_bench_picture.sh "$pictures/photo-6000x4000.jpg" 6000 4000
make_once "$pictures/photo-1024x768.jpg" bench/jpeg_bench_picture.sh "$pictures/photo-1024x768.jpg" 1024 768
make_once "$pictures/photo-6000x4000.bmp" "$build/velmora-demo-picture" "$pictures/photo-6000x4000.bmp" 6000 4000
make_once "$pictures/photo-6000x4000-progressive.jpg" \
  jpegtran -progressive -outfile "$pictures/photo-6000x4000-progressive.jpg" "$pictures/photo-6000x4000.jpg"
# Four copies of the 24 MP picture side by side on a 12000 x 8000 canvas.
make_96mp() {
  local out=$1 tmp
  tmp=$(mktemp -d)
  jpegtran -crop 12000x8000+0+0 -outfile "$tmp/0.jpg" "$pictures/photo-6000x4000.jpg"
  jpegtran -drop +6000+0 "$pictures/photo-6000x4000.jpg" -outfile "$tmp/1.jpg" "$tmp/0.jpg"
  jpegtran -drop +0+4000 "$pictures/photo-6000x4000.jpg" -outfile "$tmp/2.jpg" "$tmp/1.jpg"
  jpegtran -drop +6000+4000 "$pictures/photo-6000x4000.jpg" -outfile "$out" "$tmp/2.jpg"
  rm -rf "$tmp"
}
make_once "$pictures/photo-12000x8000.jpg" make_96mp "$pictures/photo-12000x8000.jpg"
make_once "$pictures/photo-6000x4000-rgb.png" convert "$pictures/photo-6000x4000.jpg" "$pictures/photo-6000x4000-rgb.png"
make_once "$pictures/photo-6000x4000-rgba.png" convert "$pictures/photo-6000x4000.jpg" \
  \( -size 4000x6000 gradient: -rotate 90 \) -alpha off -compose CopyOpacity -composite \
  "$pictures/photo-6000x4000-rgba.png"

# The tools write their thumbnails beside the picture: each gets a copy in a work folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$pictures"/*; do cp "$f" "$work/"; done

python3 - "$runs" "$tool" "${other:-}" "$build/bench/png_decode_bench" "$work" <<'PY'
import os, re, statistics, subprocess, sys, time
runs, tool, other, png_floor, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
jpeg24, jpeg1024 = f"{work}/photo-6000x4000.jpg", f"{work}/photo-1024x768.jpg"
cases = [
    ("24 MP JPEG", jpeg24, ["djpeg", "-dct", "int", "-outfile", "/dev/null", jpeg24], "djpeg"),
    ("24 MP PNG RGB", f"{work}/photo-6000x4000-rgb.png", [png_floor, "--rows", f"{work}/photo-6000x4000-rgb.png"], "libpng"),
    ("24 MP PNG RGBA", f"{work}/photo-6000x4000-rgba.png", [png_floor, "--rows", f"{work}/photo-6000x4000-rgba.png"], "libpng"),
    ("24 MP BMP", f"{work}/photo-6000x4000.bmp", ["djpeg", "-dct", "int", "-outfile", "/dev/null", jpeg24], "djpeg 24 MP"),
    ("1024x768 JPEG", jpeg1024, ["djpeg", "-dct", "int", "-outfile", "/dev/null", jpeg1024], "djpeg"),
    ("24 MP prog JPEG", f"{work}/photo-6000x4000-progressive.jpg",
     ["djpeg", "-dct", "int", "-outfile", "/dev/null", f"{work}/photo-6000x4000-progressive.jpg"], "djpeg"),
    ("96 MP JPEG", f"{work}/photo-12000x8000.jpg",
     ["djpeg", "-dct", "int", "-outfile", "/dev/null", f"{work}/photo-12000x8000.jpg"], "djpeg"),
]

def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start

def peak_mib(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1)) / 1024

tools = [("velmora-thumbs", tool)] + ([("other", other)] if other else [])
print(f"{'picture':16s} {'floor':12s} {'floor ms':>9s}", end="")
for name, _ in tools:
    print(f" {name + ' ms':>18s} {'ratio (q1-q3)':>18s} {'peak MiB':>9s}", end="")
print()
for label, picture, floor, floor_name in cases:
    commands = [floor] + [[path, "--size", "200", picture] for _, path in tools]
    rounds = []
    for k in range(runs + 2):
        # Each command takes each place in the round in turn: the one that runs right after
        # the floor came out up to 10% slower here, whichever it was.
        times = [0.0] * len(commands)
        for i in [(k + j) % len(commands) for j in range(len(commands))]:
            times[i] = timed(commands[i])
        rounds.append(times)
    rounds = rounds[2:]  # the first two rounds warm up
    print(f"{label:16s} {floor_name:12s} {statistics.median(r[0] for r in rounds) * 1000:9.1f}", end="")
    for i, (name, path) in enumerate(tools, start=1):
        ratios = sorted(r[i] / r[0] for r in rounds)
        q1, q3 = ratios[len(ratios) // 4], ratios[len(ratios) * 3 // 4]
        peak = peak_mib([path, "--size", "200", picture])
        print(f" {statistics.median(r[i] for r in rounds) * 1000:18.1f} {statistics.median(ratios):7.2f} ({q1:.2f}-{q3:.2f}) {peak:9.1f}", end="")
    print(flush=True)
print(f"floor peaks (MiB): djpeg 24 MP {peak_mib(cases[0][2]):.1f}, libpng RGB {peak_mib(cases[1][2]):.1f}, "
      f"RGBA {peak_mib(cases[2][2]):.1f}")
PY
