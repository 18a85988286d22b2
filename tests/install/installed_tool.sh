#!/usr/bin/env bash
# Installs the build into a temporary prefix: every file is in its place, and the installed
# velmora-thumbs (not the one in the build tree) knows its version and makes both thumbnails.
# Usage: installed_tool.sh DEMO_PICTURE_PROGRAM
set -euo pipefail
source "$(dirname "$0")/install_env.sh"
demo=$1
NeedTool readelf

InstallIntoPrefix
while read -r file; do
  [ -f "$prefix/$file" ] || Fail "not installed: $file"
done < <(InstalledFiles)

tool=$prefix/$BINDIR/velmora-thumbs
[ -x "$tool" ] || Fail "$tool is not executable"
# Installing drops the build tree's run path: the program must not reach back into it.
if readelf -d "$tool" | grep -F -- "$BUILD_DIR"; then Fail "the installed tool still names the build tree"; fi

[ "$("$tool" --version)" = "velmora-thumbs $VERSION" ] || Fail "--version printed '$("$tool" --version)'"

mkdir "$tmp/pictures"
"$demo" "$tmp/pictures/sample.bmp" 90 60
out=$(cd "$tmp" && "$tool" --size 50 pictures/sample.bmp) || Fail "the installed tool failed on a BMP"
for name in thumb_sample.png thumb1_sample.png; do
  grep -Fxq "pictures/$name" <<<"$out" || Fail "pictures/$name not printed; printed: $out"
  file=$tmp/pictures/$name
  [ -f "$file" ] || Fail "$name not written"
  # A PNG signature, then IHDR with 90 x 60 brought to 50 x 33.
  header=$(od -An -v -tx1 -N24 "$file" | tr -d ' \n')
  [ "$header" = "89504e470d0a1a0a0000000d49484452""00000032""00000021" ] ||
    Fail "$name does not start as a 50 x 33 PNG: $header"
done
echo "installed velmora-thumbs $VERSION made both thumbnails"
