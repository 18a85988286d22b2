#!/usr/bin/env bash
# Configures build/ with clang (the fuzz targets need it) and builds it.
#   scripts/build.sh [--tests] [TARGET...]
# --tests turns on the tests, the fuzz targets and the benchmarks; without it the options
# stay as build/ has them (the programs only, on a first configure). With TARGETs only
# those and what they need are built, else everything that is configured.
# The configure step's progress lines are kept quiet; its errors are shown in full.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
if [ "${1:-}" = --tests ]; then
  options=(-DVELMORA_BUILD_TESTS=ON -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_BENCH=ON)
  shift
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! CC=clang CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "build.sh: configuring failed (output above)" >&2
  exit 1
fi
cmake --build build "${targets[@]}"
