# Shared by the install tests: a temporary folder removed on every exit, a failure helper,
# and the build installed into a prefix inside that folder.
# Environment (set by packaging/CMakeLists.txt): CMAKE, CPACK, BUILD_DIR, PACKAGES_DIR (where
# install.make_packages leaves the .deb files), VERSION, APP_ID, BINDIR, DATADIR, MANDIR,
# DOCDIR (share/doc), WITH_WINDOW (1 when the window is built, else 0).

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

NeedTool() {
  command -v "$1" >/dev/null || Fail "$1 is missing (scripts/install-deps.sh test installs it)"
}

# The files a desktop, a software centre and man(1) look for, relative to the prefix:
# ToolFiles for velmora-thumbs, WindowFiles for velmora, InstalledFiles for what is built.
ToolFiles() {
  echo "$BINDIR/velmora-thumbs"
  echo "$MANDIR/man1/velmora-thumbs.1.gz"
  echo "$DOCDIR/velmora-thumbs/copyright"
  echo "$DOCDIR/velmora-thumbs/changelog.gz"
}
WindowFiles() {
  echo "$BINDIR/velmora"
  echo "$MANDIR/man1/velmora.1.gz"
  echo "$DATADIR/applications/velmora.desktop"
  echo "$DATADIR/icons/hicolor/scalable/apps/velmora.svg"
  echo "$DATADIR/metainfo/$APP_ID.metainfo.xml"
  echo "$DOCDIR/velmora/copyright"
  echo "$DOCDIR/velmora/changelog.gz"
}
InstalledFiles() {
  ToolFiles
  if [ "$WITH_WINDOW" = 1 ]; then WindowFiles; fi
}

# The packages install.make_packages made: PackageFile velmora or PackageFile velmora-thumbs.
PackageFile() {
  local file="$PACKAGES_DIR/${1}_${VERSION}_$(dpkg --print-architecture).deb"
  [ -f "$file" ] || Fail "$file is missing (made by the test install.make_packages)"
  echo "$file"
}

prefix=$tmp/prefix
InstallIntoPrefix() {
  "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
}
