#!/usr/bin/env bash
# Installs the Debian packages that are missing for a group of jobs: build (the window and
# the tool, and running them), test (the tests, the fuzz targets, the Debian packages and
# their checks), bench.
# Usage: scripts/install-deps.sh build|test|bench ...
set -euo pipefail

build=(cmake ninja-build g++ clang pkg-config
       zlib1g-dev libjpeg62-turbo-dev libstb-dev nlohmann-json3-dev qt6-base-dev qt6-qpa-plugins libgl-dev
       libxcb1-dev fonts-nanum)
# libclang-rt-dev: the sanitizers and libFuzzer of the fuzz targets. dpkg-dev and file:
# cpack's Debian packages (dpkg-shlibdeps). lintian: the packages' check. chromium and
# nodejs: the report page's browser test (its driver comes from npm, tests/browser). openbox,
# x11-utils and tmux: the comparison window's placement tests and the terminal test.
test=(libgtest-dev libgmock-dev clang-format libclang-rt-dev libpng-dev libgif-dev libjpeg-turbo-progs
      xvfb xauth xdotool x11-apps imagemagick libx11-dev openbox x11-utils tmux
      desktop-file-utils appstream groff-base dpkg-dev file lintian
      chromium nodejs)
bench=(libbenchmark-dev python3 hyperfine imagemagick libvips-tools libjpeg-turbo-progs libpng-dev libgif-dev time)

wanted=("${build[@]}")
for group in "$@"; do
  case "$group" in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    *) echo "install-deps: unknown group $group" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
