#!/usr/bin/env bash
# Installs the Debian packages a build needs, only when one is missing.
# Usage: install-deps.sh [run|test|bench|sanitize|leak|format|fuzz]
# run: what building and starting the program needs; every other group adds the test tools.
set -euo pipefail

run=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libgl-dev fonts-liberation
     libgeographiclib-dev libfontconfig-dev)
test=(libgtest-dev libgmock-dev xvfb xauth xdotool xclip x11-utils imagemagick dpkg-dev
      desktop-file-utils lintian appstream groff-base gdal-bin at-spi2-core python3-pyatspi dbus)
bench=(libbenchmark-dev libopencv-dev libxtst-dev)
sanitize=(libasan8 libubsan1) # the runtimes of g++ 12's sanitizers
leak=(valgrind)
format=(clang-format)
fuzz=(clang libclang-rt-dev) # libFuzzer and clang's sanitizer runtimes

wanted=("${run[@]}")
case "${1:-run}" in
    run) ;;
    test) wanted+=("${test[@]}") ;;
    bench) wanted+=("${test[@]}" "${bench[@]}") ;;
    sanitize) wanted+=("${test[@]}" "${sanitize[@]}") ;;
    leak) wanted+=("${test[@]}" "${leak[@]}") ;;
    format) wanted=("${format[@]}") ;;
    fuzz) wanted+=("${test[@]}" "${fuzz[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installation des paquets manquants : ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another installation running (an update manager, a second build) holds dpkg's lock: wait for it.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
