# Shared by the install tests: a temporary folder removed on every exit, a failure helper,
# and the build installed into a prefix inside that folder.
# Environment (set by packaging/CMakeLists.txt): CMAKE, BUILD_DIR, VERSION, APP_ID, BINDIR,
# DATADIR, MANDIR, WITH_WINDOW (1 when the window is built, else 0).

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

NeedTool() {
  command -v "$1" >/dev/null || Fail "$1 is missing (scripts/install-deps.sh test installs it)"
}

# The files a desktop, a software centre and man(1) look for, relative to the prefix.
InstalledFiles() {
  echo "$BINDIR/velmora-thumbs"
  echo "$MANDIR/man1/velmora-thumbs.1"
  if [ "$WITH_WINDOW" = 1 ]; then
    echo "$BINDIR/velmora"
    echo "$MANDIR/man1/velmora.1"
    echo "$DATADIR/applications/velmora.desktop"
    echo "$DATADIR/icons/hicolor/scalable/apps/velmora.svg"
    echo "$DATADIR/metainfo/$APP_ID.metainfo.xml"
  fi
}

prefix=$tmp/prefix
InstallIntoPrefix() {
  "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
}
