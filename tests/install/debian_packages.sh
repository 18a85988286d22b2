#!/usr/bin/env bash
# The Debian packages as Debian expects them: velmora (the window) and velmora-thumbs (the
# tool, without any Qt dependency), each with its files under /usr, its copyright in the
# machine-readable format naming the licence of every folder of test pictures, and its
# changelog; manual pages and changelogs compressed. Both are unpacked into one temporary
# root with dpkg -x: the unpacked tool makes both thumbnails of a picture, and the unpacked
# desktop entry passes its validator and opens pictures.
# Usage: debian_packages.sh DEMO_PICTURE_PROGRAM
set -euo pipefail
source "$(dirname "$0")/install_env.sh"
demo=$1
NeedTool dpkg-deb

Field() { dpkg-deb -f "$1" "$2"; }
# HasRelation DEPENDS REGEX: one of the comma-separated relations matches REGEX whole.
HasRelation() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ *$//' | grep -Eqx "$2"; }
Contents() { dpkg-deb -c "$1" | awk '{print $NF}' | sed 's#^\./#/#'; }

tool=$(PackageFile velmora-thumbs)
packages=("$tool")
[ "$(Field "$tool" Package)" = velmora-thumbs ] || Fail "tool package named $(Field "$tool" Package)"
tool_depends=$(Field "$tool" Depends)
echo "velmora-thumbs Depends: $tool_depends"
for library in 'libjpeg[0-9a-z-]* .*' 'zlib1g .*'; do
  HasRelation "$tool_depends" "$library" || Fail "velmora-thumbs does not depend on ${library%% *}"
done
if grep -Eiq 'qt|libx|libgl|fonts-' <<<"$tool_depends"; then Fail "velmora-thumbs needs a desktop: $tool_depends"; fi
tool_contents=$(Contents "$tool")
while read -r file; do
  grep -Fxq "/usr/$file" <<<"$tool_contents" || Fail "not in velmora-thumbs: /usr/$file"
done < <(ToolFiles)

if [ "$WITH_WINDOW" = 1 ]; then
  window=$(PackageFile velmora)
  packages+=("$window")
  [ "$(Field "$window" Package)" = velmora ] || Fail "window package named $(Field "$window" Package)"
  window_depends=$(Field "$window" Depends)
  echo "velmora Depends: $window_depends"
  # Qt's screen plugins and a font with Hangul: without one the Korean button is empty boxes.
  for relation in 'libqt6widgets6 .*' 'qt6-qpa-plugins' 'fonts-nanum \| fonts-noto-cjk' 'libjpeg[0-9a-z-]* .*' \
    'zlib1g .*' 'libstdc\+\+6 .*'; do
    HasRelation "$window_depends" "$relation" || Fail "velmora does not depend on $relation"
  done
  window_contents=$(Contents "$window")
  while read -r file; do
    grep -Fxq "/usr/$file" <<<"$window_contents" || Fail "not in velmora: /usr/$file"
  done < <(WindowFiles)
  # Both packages can be installed together: no file is in both.
  shared=$(comm -12 <(grep -v '/$' <<<"$tool_contents" | sort) <(grep -v '/$' <<<"$window_contents" | sort))
  [ -z "$shared" ] || Fail "files in both packages: $shared"
fi

for deb in "${packages[@]}"; do
  name=$(Field "$deb" Package)
  [ "$(Field "$deb" Version)" = "$VERSION" ] || Fail "$name version $(Field "$deb" Version)"
  [ "$(Field "$deb" Section)" = graphics ] || Fail "$name section $(Field "$deb" Section)"
  [ "$(Field "$deb" Source)" = velmora ] || Fail "$name source $(Field "$deb" Source)"
  dpkg-deb -x "$deb" "$tmp/root"
done

for doc in "$tmp/root/usr/$DOCDIR"/*; do
  name=$(basename "$doc")
  # The changelog of the one source, for this version; compressed like the manual pages.
  gzip -t "$doc/changelog.gz" || Fail "$name: changelog.gz is not gzip"
  [ "$(gzip -dc "$doc/changelog.gz" | head -n 1)" = "velmora ($VERSION) unstable; urgency=medium" ] ||
    Fail "$name: changelog starts '$(gzip -dc "$doc/changelog.gz" | head -n 1)'"
  copyright=$doc/copyright
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    Fail "$name: copyright is not in the machine-readable format"
  # Every licence named in a Files paragraph has a paragraph of its own with its text.
  while read -r license; do
    awk -v l="License: $license" 'found { ok = ($0 ~ /^ /); exit } prev == "" && $0 == l { found = 1 }
      { prev = $0 } END { exit !ok }' "$copyright" || Fail "$name: no paragraph with the text of licence $license"
  done < <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License:/ { sub(/^License: /, ""); print }' \
    "$copyright" | sed 's/ or /\n/g' | sort -u)
  # Every folder of third-party test pictures is named with its licence.
  for suite in "$SOURCE_DIR"/tests/data/*/ "$SOURCE_DIR"/tests/data/jpeg/*/; do
    folder=${suite#"$SOURCE_DIR"/}
    [ "$folder" = tests/data/jpeg/ ] && continue
    grep -Fxq "Files: ${folder}*" "$copyright" || Fail "$name: copyright does not name ${folder}*"
  done
done
for page in "$tmp/root/usr/$MANDIR"/man1/*; do
  [[ "$page" == *.1.gz ]] && gzip -t "$page" || Fail "manual page not compressed: $page"
done

# The unpacked tool, not the build tree's, makes both thumbnails.
installed_tool=$tmp/root/usr/$BINDIR/velmora-thumbs
[ "$("$installed_tool" --version)" = "velmora-thumbs $VERSION" ] || Fail "the unpacked tool's --version"
mkdir "$tmp/pictures"
"$demo" "$tmp/pictures/sample.bmp" 90 60
out=$("$installed_tool" --size 50 "$tmp/pictures/sample.bmp") || Fail "the unpacked tool failed on a BMP"
[ "$out" = "$tmp/pictures/thumb_sample.png
$tmp/pictures/thumb1_sample.png" ] || Fail "the unpacked tool printed: $out"

if [ "$WITH_WINDOW" = 1 ]; then
  NeedTool desktop-file-validate
  desktop=$tmp/root/usr/$DATADIR/applications/velmora.desktop
  findings=$(desktop-file-validate "$desktop" 2>&1) || Fail "desktop-file-validate: $findings"
  [ -z "$findings" ] || Fail "desktop-file-validate: $findings"
  # "Open with": the file goes on the command line, for every picture kind that makes thumbnails.
  grep -Fxq 'Exec=velmora %f' "$desktop" || Fail "the desktop entry does not pass the file: $(grep ^Exec= "$desktop")"
  grep -Fxq 'MimeType=image/jpeg;image/png;image/gif;image/bmp;' "$desktop" || Fail "the desktop entry's MIME types"
  [ "$("$tmp/root/usr/$BINDIR/velmora" --version)" = "velmora $VERSION" ] || Fail "the unpacked window's --version"
fi
echo "${#packages[@]} packages hold their files, copyright and changelog; the unpacked tool works"
