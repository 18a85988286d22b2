#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, the corpora, the
# fuzz smoke runs, the window end to end under Xvfb and the report page in Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
scripts/build.sh
# The browser test's driver, exactly as locked; it downloads no browser (Debian's chromium).
npm ci --prefix tests/browser --no-audit --no-fund --silent
ctest --test-dir build --output-on-failure -j2
