#!/usr/bin/env bash
# Configures and builds everything into build/ with clang (the fuzz targets need it).
# The configure step's progress lines are kept quiet; its errors are shown in full.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! CC=clang CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
  cat "$log" >&2
  echo "build.sh: configuring failed (output above)" >&2
  exit 1
fi
cmake --build build
