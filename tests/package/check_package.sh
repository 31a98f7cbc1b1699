#!/bin/sh
# check_package.sh BUILD_DIR VERSION: packs the build tree as a .deb and checks what it installs
# and what it asks apt to install with it.
set -eu
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not found"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/heatkeeper_"$version"_*.deb)
fail=0
problem() { echo "FAIL: $*"; fail=1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/heatkeeper /usr/bin/korvex-sim /usr/share/applications/heatkeeper.desktop \
  /usr/share/icons/hicolor/scalable/apps/heatkeeper.svg /usr/share/icons/hicolor/48x48/apps/heatkeeper.png \
  /usr/share/doc/heatkeeper/guide.md /usr/share/doc/heatkeeper/GettingStarted.rtf; do
  grep -qx "$f" "$work/files" || problem "$f is not in the package"
done
grep -q '^/usr/share/doc/heatkeeper/images/.*\.png$' "$work/files" || problem "the guide's pictures are missing"
# Nothing of the build (tests, libraries, headers) travels with the program.
grep -E '^/usr/(lib|include)/|/test_' "$work/files" && problem "build files in the package"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = heatkeeper ] || problem "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || problem "Version: $(field Version)"
depends=$(field Depends | tr -d ' ')
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6serialport6 \
  libqt6printsupport6 libxlsxwriter4 qt6-qpa-plugins fonts-dejavu-core libqrencode4; do
  echo ",$depends," | grep -Eq ",$dep(\([^)]*\))?," || problem "Depends lacks $dep: $depends"
done

# The menu entry starts the installed program and finds the installed icon.
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/heatkeeper.desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$work/root/usr/bin/$exec_name" ] || problem "Exec=$exec_name is not an installed program"
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || problem "Icon=$icon is not installed"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || problem "the desktop entry does not validate"
fi
[ $fail -eq 0 ] && echo "heatkeeper_$version: $(wc -l <"$work/files") paths, Depends: $depends"
exit $fail
