#!/usr/bin/env bash
# The window end to end, driven as a person would under a virtual X server:
#   e2e_window.sh VELMORA DEMO_PICTURE CLOSE_WINDOW
# Presses the button, types a picture's full path into the file dialog, presses Enter, and
# checks that both thumbnail files appear beside the picture and that the screen shows each
# of them, pixel for pixel, at its view's place. Then opens the comparison window with a
# double-click on a view, zooms it to 4x and checks from the screen that every pixel of
# both thumbnail files became a whole 4 x 4 block of its colour. Then closes the windows and
# expects exit 0. With VELMORA_SCREENSHOT=FILE it also saves the main window as it then
# looks, and with VELMORA_COMPARE_SCREENSHOT=FILE the comparison window at 8x; with
# VELMORA_REFERENCE_SCREENSHOT=FILE also with ScaleImage's reference shown, and with
# VELMORA_SIZES_SCREENSHOT=FILE with "Across sizes" open.
set -euo pipefail

if [ -z "${VELMORA_E2E_INNER:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "SKIPPED: xvfb-run is not installed (scripts/install-deps.sh test installs it)"
    exit 77
  fi
  export VELMORA_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

velmora=$1 demo_picture=$2 close_window=$3
for tool in xdotool import convert compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh test)"; exit 1; }
done

work=$(mktemp -d)
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" "${TMPDIR:-/tmp}/velmora-e2e-failure.png" &&
    echo "screen saved as ${TMPDIR:-/tmp}/velmora-e2e-failure.png"
  exit 1
}
# Retries a check for up to ten seconds.
wait_for() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || return 1
    sleep 0.1
  done
}

# The file dialog keeps its settings per user; this run keeps them in its own folder.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

mkdir -p "$work/my pictures"
picture="$work/my pictures/sample.bmp"
"$demo_picture" "$picture"

"$velmora" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n 1) ||
  fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT of the client area
[ "$WIDTH" = 474 ] && [ "$HEIGHT" = 316 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 474x316"
origin_x=$X origin_y=$Y

# The button, at (16, 15) and 75 x 25 in the client area.
xdotool mousemove $((origin_x + 16 + 37)) $((origin_y + 15 + 12)) click 1

dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    if [ "$w" != "$window" ]; then
      dialog=$w
      return 0
    fi
  done
  return 1
}
dialog=""
wait_for dialog_window || fail "the file dialog did not open"
# The dialog opens with the focus in its file-name field.
wait_for test "$(xdotool getwindowfocus)" = "$dialog" || fail "the file dialog did not take the focus"
xdotool type --delay 10 -- "$picture"
xdotool key Return
dialog_closed() { ! xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$dialog"; }
if ! wait_for dialog_closed; then
  xdotool key Return  # a completion list may take the first Enter
  wait_for dialog_closed || fail "the file dialog did not close after Enter"
fi

smooth="$work/my pictures/thumb_sample.png"
stretched="$work/my pictures/thumb1_sample.png"
wait_for test -s "$stretched" || fail "thumb1_sample.png did not appear"
[ -s "$smooth" ] || fail "thumb_sample.png did not appear"

# Each view shows its thumbnail file at its place, pixel for pixel. The views repaint once
# the handler has returned, so the screen is taken again until they do.
for file in "$smooth" "$stretched"; do
  [ "$(identify -format '%w' "$file")" = 200 ] || fail "$(basename "$file") is not 200 wide (the slider's 200)"
done
differing_pixels() {  # FILE LEFT TOP: pixels of the screen that differ from FILE placed there
  local size
  size=$(identify -format '%wx%h' "$1")
  convert "$work/screen.png" -crop "${size}+$((origin_x + $2))+$((origin_y + $3))" +repage "$work/view.png"
  compare -metric AE "$work/view.png" "$1" null: 2>&1 || true
}
views_shown() {
  import -window root "$work/screen.png"
  image1=$(differing_pixels "$smooth" 241 82)
  image2=$(differing_pixels "$stretched" 16 82)
  [ "$image1" = 0 ] && [ "$image2" = 0 ]
}
image1="" image2=""
wait_for views_shown ||
  fail "the views differ from their files: Image1 in $image1 pixels, Image2 in $image2 pixels"
echo "ok: Image1 shows thumb_sample.png at (241, 82), Image2 shows thumb1_sample.png at (16, 82)"
if cmp -s "$smooth" "$stretched"; then fail "the two thumbnails are the same file"; fi

if [ -n "${VELMORA_SCREENSHOT:-}" ]; then
  convert "$work/screen.png" -crop "474x316+${origin_x}+${origin_y}" +repage "$VELMORA_SCREENSHOT"
  echo "saved $VELMORA_SCREENSHOT"
fi

# The comparison window: a double-click on the left view opens it for this comparison.
xdotool mousemove $((origin_x + 16 + 20)) $((origin_y + 82 + 20)) click --repeat 2 --delay 80 1
compare_window=$(timeout 10 xdotool search --sync --onlyvisible --name '^sample[.]bmp ' | head -n 1) ||
  fail "the comparison window did not open on a double-click"
title=$(xdotool getwindowname "$compare_window")
[ "$title" = "sample.bmp — 640×427 — 200 px — Velmora" ] || fail "the comparison window is titled '$title'"
wait_for test "$(xdotool getwindowfocus)" = "$compare_window" || fail "the comparison window did not take the focus"
eval "$(xdotool getwindowgeometry --shell "$compare_window")"
compare_x=$X compare_y=$Y compare_width=$WIDTH compare_height=$HEIGHT
echo "ok: the double-click opened '$title'"

pane_background='#3A3D41'
# The picture area of the pane in the quadrant of the comparison window that starts at
# (left, top): at 1:1 the picture sits in the middle of it, the rest is the pane's
# background, and the background's bounding box is the picture area.
view_rect() {  # LEFT TOP -> WxH+X+Y within the window
  convert "$work/screen.png" -crop "$((compare_width / 2))x$((compare_height / 2))+$((compare_x + $1))+$((compare_y + $2))" +repage \
    -fill black +opaque "$pane_background" -fill white -opaque "$pane_background" -format '%@' info: |
    awk -F'[x+]' -v l="$1" -v t="$2" '{ printf "%dx%d+%d+%d", $1, $2, $3 + l, $4 + t }'
}
crop_view() {  # RECT OUT: the picture area of the pane as the screen shows it
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  convert "$work/screen.png" -crop "${w}x${h}+$((compare_x + x))+$((compare_y + y))" +repage "$2"
}
xdotool key --delay 40 1  # 1:1
sleep 0.3
import -window root "$work/screen.png"
stretched_view=$(view_rect 0 0)
smooth_view=$(view_rect $((compare_width / 2)) 0)
echo "ok: the StretchDraw pane's picture area is $stretched_view, the ScaleImage one's $smooth_view"

# 4x, then the picture's top-left corner to the pane's: arrows move an eighth of the pane.
xdotool key --delay 40 plus plus plus
for _ in $(seq 12); do xdotool key --delay 20 Left Up; done
blocks_match() {  # FILE RECT NAME: the pane shows FILE at 4x from its corner
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  crop_view "$2" "$work/$3-shown.png"
  convert "$1" -scale 400% -crop "${w}x${h}+0+0" +repage "$work/$3-expected.png"
  [ "$(compare -metric AE "$work/$3-shown.png" "$work/$3-expected.png" null: 2>&1 || true)" = 0 ]
}
zoomed_shown() {
  import -window root "$work/screen.png"
  blocks_match "$stretched" "$stretched_view" stretched && blocks_match "$smooth" "$smooth_view" smooth
}
wait_for zoomed_shown || fail "at 4x the panes do not show the thumbnails' pixels as 4 x 4 blocks"
echo "ok: at 4x every pixel of thumb1_sample.png and thumb_sample.png is a 4 x 4 block of its colour"

if [ -n "${VELMORA_COMPARE_SCREENSHOT:-}" ]; then
  # 8x over the stripes and rings, the pointer on a pixel for the read-out.
  xdotool key --delay 40 plus plus Right Right Down Down Down Down
  IFS='x+' read -r w h x y <<<"$stretched_view"
  xdotool mousemove $((compare_x + x + w / 2 + 3)) $((compare_y + y + h / 2 + 3))
  sleep 0.5
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${compare_width}x${compare_height}+${compare_x}+${compare_y}" +repage \
    "$VELMORA_COMPARE_SCREENSHOT"
  echo "saved $VELMORA_COMPARE_SCREENSHOT"
fi
if [ -n "${VELMORA_REFERENCE_SCREENSHOT:-}" ]; then
  # "Show the reference" in the ScaleImage pane, three controls back from the flicker pane's
  # picture, which has the keyboard: the difference pane then holds ScaleImage against it.
  xdotool key --delay 60 shift+Tab shift+Tab shift+Tab space
  sleep 0.5
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${compare_width}x${compare_height}+${compare_x}+${compare_y}" +repage \
    "$VELMORA_REFERENCE_SCREENSHOT"
  echo "saved $VELMORA_REFERENCE_SCREENSHOT"
  xdotool key --delay 60 space
fi
if [ -n "${VELMORA_SIZES_SCREENSHOT:-}" ]; then
  # "Across sizes" from its header line at the bottom left, then the pointer on the chart's
  # 120 px once the sweep has drawn it.
  xdotool mousemove $((compare_x + 50)) $((compare_y + compare_height - 20)) click 1
  # More room for the chart, as far as the screen goes: the chart takes its room from the
  # panes, and without a window manager nothing else gives the window more.
  eval "$(xdotool getdisplaygeometry --shell)"  # WIDTH, HEIGHT of the screen
  sizes_height=$((compare_height + 230))
  if [ "$sizes_height" -gt $((HEIGHT - compare_y)) ]; then sizes_height=$((HEIGHT - compare_y)); fi
  xdotool windowsize "$compare_window" "$compare_width" "$sizes_height"
  sleep 4
  eval "$(xdotool getwindowgeometry --shell "$compare_window")"
  compare_x=$X compare_y=$Y compare_width=$WIDTH compare_height=$HEIGHT
  xdotool mousemove $((compare_x + compare_width * 2 / 5)) $((compare_y + compare_height - 100))
  sleep 0.5
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${compare_width}x${compare_height}+${compare_x}+${compare_y}" +repage \
    "$VELMORA_SIZES_SCREENSHOT"
  echo "saved $VELMORA_SIZES_SCREENSHOT"
fi
"$close_window" "$compare_window"
wait_for test -z "$(xdotool search --onlyvisible --name '^sample[.]bmp ' 2>/dev/null)" ||
  fail "the comparison window did not close"

# The close button: the window closes and the program ends with 0.
"$close_window" "$window"
status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after its window was closed"
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program ended with $status"
echo "ok: closed, exit status 0"
