#!/usr/bin/env bash
# Runs a command on a virtual X screen of the given size with a window manager (openbox) as a
# new user has it, which frames windows with a title bar, places them its own way and tells
# programs where panels leave room:
#   under_window_manager.sh WIDTHxHEIGHT COMMAND [ARGUMENT]...
set -euo pipefail

if [ -z "${VELMORA_WM_INNER:-}" ]; then
  for tool in xvfb-run openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (scripts/install-deps.sh test installs it)"
      exit 77
    fi
  done
  export VELMORA_WM_INNER=1
  size=$1
  # xvfb-run -a picks a free display by trying; a server started elsewhere at that moment may
  # take it. Such a run ends with 75 before the test starts and is tried again.
  for attempt in 1 2 3; do
    status=0
    xvfb-run -a -s "-screen 0 ${size}x24" "$0" "$@" || status=$?
    [ "$status" = 75 ] || exit "$status"
    echo "the virtual display was lost (attempt $attempt); trying again"
  done
  exit 1
fi
shift

work=$(mktemp -d)
wm_pid=""
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# The window manager's and the program's settings stay in this run's folder.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Fresh settings: the configuration folder is empty, so openbox places windows its own way
# (its system-wide defaults centre a new window) and the program finds no settings of its own.
mkdir -p "$XDG_CONFIG_HOME"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || {
  echo "the window manager did not start:"
  cat "$work/openbox.log"
  exit 75
}
export QT_QPA_PLATFORM=xcb VELMORA_WINDOW_MANAGER=openbox
"$@"
