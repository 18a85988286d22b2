#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, the corpora, the
# fuzz smoke runs and the window end to end under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
scripts/build.sh
ctest --test-dir build --output-on-failure -j2
