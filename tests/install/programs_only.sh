#!/usr/bin/env bash
# The quick start builds the programs alone (scripts/run.sh), and installing right after it
# must find every file it installs: the compressed manual pages and changelog are removed
# from the build tree, only the programs are built, and the tree installed from there holds
# every file, the manual pages whole.
set -euo pipefail
source "$(dirname "$0")/install_env.sh"

compressed=("$BUILD_DIR"/packaging/*.gz)
[ -e "${compressed[0]}" ] || Fail "no compressed manual page in $BUILD_DIR/packaging to start from"
rm -f "${compressed[@]}"
targets=(velmora-thumbs)
if [ "$WITH_WINDOW" = 1 ]; then targets+=(velmora); fi
"$CMAKE" --build "$BUILD_DIR" --target "${targets[@]}" >"$tmp/build.log" 2>&1 ||
  { cat "$tmp/build.log"; Fail "building ${targets[*]} failed"; }

InstallIntoPrefix
while read -r file; do
  [ -f "$prefix/$file" ] || Fail "not installed after building ${targets[*]}: $file"
done < <(InstalledFiles)
for page in "$prefix/$MANDIR"/man1/velmora*.1.gz; do
  gzip -t "$page" || Fail "$(basename "$page") is not a whole gzip file"
  gzip -dc "$page" | head -1 | grep -q '^\.TH VELMORA' || Fail "$(basename "$page") does not start as a manual page"
done
echo "installed after building ${targets[*]} alone: every file in place"
