#!/usr/bin/env bash
# Configures and builds everything into build/ with clang (the fuzz targets need it).
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
