#!/usr/bin/env bash
# The windows' responsiveness on Qt's offscreen platform: the main window's repaints during a
# 24-megapixel comparison, the comparison window's opening after it, and the repaint of a
# full-HD pane at every zoom, at pixel ratio 1 and again at 2.
#
# Usage: bench/compare_window_bench.sh [BUILD_DIR]   (default: build; needs compare_window_bench
#        built there, which the build makes when the window and the benchmarks are on)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/bench/compare_window_bench"
[ -x "$program" ] || { echo "compare_window_bench: $program is not built" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
"$program"
QT_SCALE_FACTOR=2 "$program" --skip-large
