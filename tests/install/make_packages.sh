#!/usr/bin/env bash
# Makes the Debian packages of the build with cpack into PACKAGES_DIR, for the tests that
# read them (install.debian_packages, install.lintian, install.open_with).
set -euo pipefail
source "$(dirname "$0")/install_env.sh"
NeedTool dpkg-deb
NeedTool dpkg-shlibdeps
NeedTool file
rm -rf "$PACKAGES_DIR"
mkdir -p "$PACKAGES_DIR"
(cd "$tmp" && "$CPACK" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; Fail "cpack failed"; }
mv "$tmp"/out/*.deb "$PACKAGES_DIR/"
ls "$PACKAGES_DIR"
