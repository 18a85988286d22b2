#!/usr/bin/env bash
# Installs what is missing, builds, and makes both thumbnails of a picture it generates.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
scripts/build.sh
mkdir -p build/demo
build/velmora-demo-picture build/demo/sample.bmp
build/velmora-thumbs build/demo/sample.bmp
