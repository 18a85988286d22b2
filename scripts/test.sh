#!/usr/bin/env bash
# Installs what is missing, builds the programs, the tests, the fuzz targets and the
# benchmarks, and runs every test: unit tests, the corpora, the fuzz smoke runs, the figures,
# relays, sweep, arenas and engine under the sanitizers (label asan), the windows (offscreen
# and under Xvfb), the Debian packages and the report page in Chromium.
# While working, `ctest --test-dir build -L unit -j2` is the quick run
# (cmake/VelmoraTesting.cmake lists the labels).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
scripts/build.sh --tests
# The browser test's driver, exactly as locked; it downloads no browser (Debian's chromium).
npm ci --prefix tests/browser --no-audit --no-fund --silent
ctest --test-dir build --output-on-failure -j2
