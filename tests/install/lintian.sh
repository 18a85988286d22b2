#!/usr/bin/env bash
# lintian finds no error and no warning in the Debian packages (nor any pedantic note);
# its informational tags are printed but do not fail the test.
set -euo pipefail
source "$(dirname "$0")/install_env.sh"
NeedTool lintian
packages=("$(PackageFile velmora-thumbs)")
[ "$WITH_WINDOW" = 1 ] && packages+=("$(PackageFile velmora)")
# lintian warns that it runs as root when it does; that says nothing of the packages.
report=$(lintian --pedantic --display-info "${packages[@]}" 2>&1 | grep -v '^running with root privileges' || true)
echo "$report"
if grep -Eq '^[EWP]: ' <<<"$report"; then Fail "lintian reports errors, warnings or pedantic tags (above)"; fi
echo "lintian: no errors, warnings or pedantic tags in ${#packages[@]} packages"
