#!/usr/bin/env bash
# velmora-thumbs in a real terminal, as a person runs it: standard output and standard error
# both on one terminal (tmux), with the progress line drawn from the start.
#   cli_terminal.sh VELMORA_THUMBS DEMO_PICTURE
# Checks from the terminal's screen and scrollback that the progress line left no text behind
# (each result line is whole), that the run ended with its one-line summary, and that a
# folder's pictures of other kinds were counted in one warning.
set -euo pipefail

tool=$1 demo_picture=$2
if ! command -v tmux >/dev/null; then
  echo "SKIPPED: tmux is not installed (scripts/install-deps.sh test installs it)"
  exit 77
fi

work=$(mktemp -d)
socket="velmora-terminal-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the terminal:"
  cat "$work/screen.txt" 2>/dev/null || true
  exit 1
}

mkdir "$work/pics"
"$demo_picture" "$work/pics/a.bmp"
for name in b c d; do cp "$work/pics/a.bmp" "$work/pics/$name.bmp"; done
cp "$work/pics/a.bmp" "$work/pics/e.jpeg"
cp "$work/pics/a.bmp" "$work/pics/f.TIF"

# A shell of its own, without the user's start-up files; the pane keeps its scrollback.
tmux -L "$socket" -f /dev/null new-session -d -x 150 -y 40 \
  "cd '$work' && LC_ALL=C.UTF-8 '$tool' --jobs 1 pics; echo \"status \$?\"; sleep 600"
done_running() {
  tmux -L "$socket" capture-pane -p -J -S -200 >"$work/screen.txt"
  grep -q '^status [0-9]' "$work/screen.txt"
}
for _ in $(seq 300); do done_running && break; sleep 0.1; done
done_running || fail "the run did not end within 30 seconds"
sed -i -e 's/[[:space:]]*$//' -e '/^$/d' "$work/screen.txt"

grep -qx 'status 0' "$work/screen.txt" || fail "the run did not end with status 0"
if grep -Eq '[0-9]+/[0-9]+ files, ' "$work/screen.txt"; then fail "progress text was left on the terminal"; fi
expected="$work/expected.txt"
{
  echo "velmora-thumbs: warning: 2 files not read: .jpeg ×1, .tif ×1"
  for name in a b c d; do echo "pics/thumb_$name.png"; echo "pics/thumb1_$name.png"; done
} >"$expected"
grep -v -e '^status ' -e '^velmora-thumbs: 4 files' "$work/screen.txt" >"$work/results.txt" || true
diff -u "$expected" "$work/results.txt" >"$work/diff.txt" || fail "the terminal does not show the results line for line: $(cat "$work/diff.txt")"
summary=$(grep -c -E '^velmora-thumbs: 4 files, 0 failed, 1 warning, 0 skipped, [0-9]+:[0-9]{2}$' "$work/screen.txt" || true)
[ "$summary" = 1 ] || fail "the run did not end with one summary line"
[ "$(tail -n 2 "$work/screen.txt" | head -n 1)" = "$(grep -E '^velmora-thumbs: 4 files' "$work/screen.txt")" ] ||
  fail "the summary is not the run's last line"
echo "ok: results whole, no progress text left, the warning and the summary shown"
