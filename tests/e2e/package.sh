#!/usr/bin/env bash
# The Debian package holds the program (stripped),
# its French menu entry, icons, AppStream metadata, manual page, changelog and copyright;
# lintian and the AppStream validator find nothing to say; it declares what it needs at run
# time, Qt's X11 platform plugin included; and the menu entry's command opens the window.
set -euo pipefail
build=$1
. "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null 2>&1
deb=$(ls "$work"/norvane-zone_*.deb)
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
expected=(./usr/bin/norvane-zone ./usr/share/applications/norvane-zone.desktop
          ./usr/share/metainfo/norvane-zone.metainfo.xml
          ./usr/share/icons/hicolor/scalable/apps/norvane-zone.svg
          ./usr/share/man/man1/norvane-zone.1.gz
          ./usr/share/doc/norvane-zone/copyright ./usr/share/doc/norvane-zone/changelog.Debian.gz)
for size in 16 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/norvane-zone.png")
done
for f in "${expected[@]}"; do
    grep -q " $f\$" <<<"$contents" || { echo "missing $f"; exit 1; }
done

echo "lintian:"
lintian --fail-on error,warning --display-level '>=warning' "$deb"
echo "lintian: nothing to say"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
if readelf -S "$root/usr/bin/norvane-zone" | grep -q -e '\.symtab' -e '\.debug_'; then
    echo "the program is not stripped"; exit 1
fi

appstreamcli validate --no-net "$root/usr/share/metainfo/norvane-zone.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/norvane-zone.desktop"
for size in 16 24 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/norvane-zone.png")
    [ "$got" = "${size}x${size}" ] || { echo "icon ${size}x${size} is $got"; exit 1; }
done

# The libraries the program links, as dpkg-shlibdeps finds them, and what it loads at run time:
# the X11 platform plugin (in libqt6gui6 on Debian 12), the fonts and Qt's French texts.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
plugin=$(dpkg -S 'qt6/plugins/platforms/libqxcb.so' | sed 's/:.*//')
for d in libqt6widgets6 libqt6gui6 libqt6core6 "$plugin" fonts-liberation qt6-translations-l10n; do
    grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || { echo "does not depend on $d"; exit 1; }
done
if grep -Eq "(^|, )qt6-qpa-plugins( |,|$)" <<<"$depends"; then
    echo "depends on qt6-qpa-plugins, which it does not use"; exit 1
fi
echo "X11 platform plugin: $plugin"

entry="$root/usr/share/applications/norvane-zone.desktop"
grep -q '^Name=Correspondance Norvane-zone$' "$entry"
grep -q '^Comment=Superposer une carte locale' "$entry"
start_xvfb
command=$(sed -n 's/^Exec=//p' "$entry")
PATH="$root/usr/bin:$PATH" start_program $command
echo "window $id opened from the menu entry's command"
