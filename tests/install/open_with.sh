#!/usr/bin/env bash
# "Open with Velmora": both packages unpacked into a temporary root, the installed desktop
# entry's command line run on a picture (whose folder name has a space) under a virtual X
# server, as a file manager runs it. The window starts comparing the picture at the
# slider's first size: both thumbnails appear beside it, byte for byte those the unpacked
# velmora-thumbs makes at size 200. Then the window is closed and the program ends with 0.
# Usage: open_with.sh DEMO_PICTURE_PROGRAM CLOSE_WINDOW
set -euo pipefail
if [ -z "${VELMORA_OPEN_WITH_INNER:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "SKIPPED: xvfb-run is not installed (scripts/install-deps.sh test installs it)"
    exit 77
  fi
  export VELMORA_OPEN_WITH_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
source "$(dirname "$0")/install_env.sh"
demo=$1 close_window=$2
NeedTool xdotool
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

root=$tmp/root
dpkg-deb -x "$(PackageFile velmora)" "$root"
dpkg-deb -x "$(PackageFile velmora-thumbs)" "$root"
mkdir -p "$tmp/my pictures" "$tmp/by the tool"
picture="$tmp/my pictures/sample.bmp"
"$demo" "$picture" 300 200
cp "$picture" "$tmp/by the tool/sample.bmp"
"$root/usr/$BINDIR/velmora-thumbs" -q --size 200 "$tmp/by the tool/sample.bmp" >/dev/null

# The entry's command line, expanded as the desktop entry rules say: %f becomes the one
# file as one argument, the program is looked up on the PATH (here the unpacked root first).
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/$DATADIR/applications/velmora.desktop")
command=()
read -r -a words <<<"$exec_line"
for word in "${words[@]}"; do
  if [ "$word" = %f ]; then command+=("$picture"); else command+=("$word"); fi
done
echo "running: ${command[*]}"
PATH="$root/usr/$BINDIR:$PATH" "${command[@]}" &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n 1) || Fail "no window appeared"
for name in thumb_sample.png thumb1_sample.png; do
  for _ in $(seq 300); do
    [ -s "$tmp/my pictures/$name" ] && break
    sleep 0.1
  done
  [ -s "$tmp/my pictures/$name" ] || Fail "$name did not appear beside the picture"
done
# Both written; the window reads them back before it takes input again.
sleep 1
for name in thumb_sample.png thumb1_sample.png; do
  cmp "$tmp/my pictures/$name" "$tmp/by the tool/$name" || Fail "$name differs from velmora-thumbs --size 200"
done
"$close_window" "$window"
status=0
wait "$app_pid" || status=$?
[ "$status" = 0 ] || Fail "the window ended with status $status"
echo "the desktop entry's command line compared the picture at size 200 and ended with 0"
