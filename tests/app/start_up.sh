#!/usr/bin/env bash
# The window program before any window: --help and --version print and end without Qt, a
# wrong argument is a usage error, and without a display, or with one that does not answer,
# it says so in one line and ends with status 1 instead of Qt's abort.
# Usage: start_up.sh VELMORA VERSION
set -euo pipefail
velmora=$1 version=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- stdout:"; cat "$out"; echo "--- stderr:"; cat "$err"
  exit 1
}
# Runs the program without any display: env -u drops the variables Qt would look at.
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velmora" "$@" >"$out" 2>"$err"
  status=$?
  set -e
}

run --help
[ "$status" = 0 ] || fail "--help: status $status"
[ "$(head -n 1 "$out")" = "Usage: velmora [FILE]" ] || fail "--help: first line"
grep -q -- '--version' "$out" || fail "--help does not name --version"
[ ! -s "$err" ] || fail "--help wrote to standard error"

run --version
[ "$status" = 0 ] || fail "--version: status $status"
[ "$(cat "$out")" = "velmora $version" ] || fail "--version printed '$(cat "$out")'"

# A full disk under standard output is a failure, not a success.
set +e
env -u DISPLAY "$velmora" --help >/dev/full 2>/dev/null
status=$?
set -e
[ "$status" = 1 ] || fail "--help onto a full disk: status $status"

for arguments in "" "picture.png"; do
  # shellcheck disable=SC2086 # no arguments at all for the empty case
  run $arguments
  [ "$status" = 1 ] || fail "no display ($arguments): status $status"
  [ "$(wc -l <"$err")" = 1 ] || fail "no display ($arguments): not one line"
  [ "$(cat "$err")" = "velmora: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" ] ||
    fail "no display ($arguments): '$(cat "$err")'"
  [ ! -s "$out" ] || fail "no display ($arguments): wrote to standard output"
done

# A display that nothing answers: one line naming it, status 1, instead of Qt's abort.
for arguments in "" "picture.png"; do
  set +e
  # shellcheck disable=SC2086 # no arguments at all for the empty case
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:64999 "$velmora" $arguments >"$out" 2>"$err"
  status=$?
  set -e
  [ "$status" = 1 ] || fail "silent display ($arguments): status $status"
  [ "$(cat "$err")" = "velmora: cannot open the display :64999 to open the window on" ] ||
    fail "silent display ($arguments): '$(cat "$err")'"
  [ ! -s "$out" ] || fail "silent display ($arguments): wrote to standard output"
done

run --frobnicate
[ "$status" = 2 ] || fail "unknown option: status $status"
[ "$(cat "$err")" = "velmora: unknown option --frobnicate
Try 'velmora --help' for more information." ] || fail "unknown option: '$(cat "$err")'"

run a.png b.png
[ "$status" = 2 ] || fail "two pictures: status $status"
grep -Fxq "velmora: one picture at a time: a.png and b.png were given" "$err" || fail "two pictures: '$(cat "$err")'"
echo "--help, --version, usage errors and a missing or silent display end as they should"
