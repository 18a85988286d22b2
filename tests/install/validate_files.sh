#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass their validators, and the manual
# pages format without a single groff warning.
set -euo pipefail
source "$(dirname "$0")/install_env.sh"
NeedTool groff

InstallIntoPrefix
for page in "$prefix/$MANDIR"/man1/velmora*.1.gz; do
  # -ww: every warning; -z: format and discard, so only the warnings are printed.
  warnings=$(gzip -dc "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || Fail "groff warns on $(basename "$page"): $warnings"
done
pages=$(find "$prefix/$MANDIR/man1" -name 'velmora*.1.gz' | wc -l)
[ "$pages" -eq $((WITH_WINDOW ? 2 : 1)) ] || Fail "$pages manual pages installed"

if [ "$WITH_WINDOW" = 1 ]; then
  NeedTool desktop-file-validate
  NeedTool appstreamcli
  desktop=$prefix/$DATADIR/applications/velmora.desktop
  # The validator exits 0 on warnings and hints; any line it prints is a finding here.
  findings=$(desktop-file-validate "$desktop" 2>&1) || Fail "desktop-file-validate: $findings"
  [ -z "$findings" ] || Fail "desktop-file-validate: $findings"
  # Warnings fail validation; infos and pedantic notes do not.
  appstreamcli validate --no-net "$prefix/$DATADIR/metainfo/$APP_ID.metainfo.xml" ||
    Fail "appstreamcli rejects the metainfo"
  # The tree as a whole: the metainfo's launchable names the installed desktop entry.
  appstreamcli validate-tree --no-net "$prefix" || Fail "appstreamcli rejects the installed tree"
fi
echo "installed desktop entry, metainfo and manual pages validate"
