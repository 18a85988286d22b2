#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder: its control data
# names the project's version and the shared libraries the programs need, and it holds
# every installed file under /usr.
set -euo pipefail
source "$(dirname "$0")/install_env.sh"
NeedTool dpkg-deb
NeedTool dpkg-shlibdeps

(cd "$tmp" && "$CPACK" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$tmp/out" >/dev/null) ||
  Fail "cpack failed"
shopt -s nullglob
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || Fail "expected one package, found ${#debs[@]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = velmora ] || Fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || Fail "package version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || Fail "section $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in 'libqt6widgets6' 'libjpeg[0-9a-z-]*' 'zlib1g' 'libstdc\+\+6'; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || Fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
while read -r file; do
  grep -Fxq "./usr/$file" <<<"$contents" || Fail "not in the package: /usr/$file"
done < <(InstalledFiles)
echo "package $(basename "$deb") depends on Qt 6 Widgets and libjpeg and holds every file"
