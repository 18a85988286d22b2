#!/usr/bin/env bash
# Installs what is missing to build, builds the window and the tool (nothing else), and
# starts the window. On a machine without a display it says so and makes both thumbnails
# of a generated sample picture with the command-line tool instead, so that the command
# still shows what the program does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
scripts/build.sh velmora velmora-thumbs velmora-demo-picture
mkdir -p build/demo
build/velmora-demo-picture build/demo/sample.bmp
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the window: press the button and choose a picture, e.g. $PWD/build/demo/sample.bmp"
  exec build/velmora
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
echo "Making both thumbnails of build/demo/sample.bmp with build/velmora-thumbs instead:"
build/velmora-thumbs build/demo/sample.bmp
