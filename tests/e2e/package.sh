#!/usr/bin/env bash
# The Debian package holds the program, its French menu entry and its icon, declares what it
# needs at run time, and the menu entry's command opens the window.
set -euo pipefail
build=$1
. "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/*.deb)
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/norvane-zone ./usr/share/applications/norvane-zone.desktop \
         ./usr/share/icons/hicolor/48x48/apps/norvane-zone.png; do
    grep -q " $f\$" <<<"$contents" || { echo "missing $f"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in libqt6widgets6 libqt6gui6 qt6-qpa-plugins fonts-liberation qt6-translations-l10n; do
    [[ $depends == *"$d"* ]] || { echo "does not depend on $d"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
entry="$work/root/usr/share/applications/norvane-zone.desktop"
desktop-file-validate "$entry"
grep -q '^Name=Correspondance Norvane-zone$' "$entry"
grep -q '^Comment=Superposer une carte locale' "$entry"

start_xvfb
command=$(sed -n 's/^Exec=//p' "$entry")
PATH="$work/root/usr/bin:$PATH" start_program $command
echo "window $id opened from the menu entry's command"
