#!/usr/bin/env bash
# Makes the heaviest picture files found so far and measures each one's load: the loader alone
# (load time, processor time, peak memory) and the whole program in Xvfb with the file chosen
# in its open-file dialog (peak memory). Usage: fuzz/measure_worst_files.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A progressive JPEG whose last scan is repeated until there are `count` scans more.
repeat_scans() { # in out count
    python3 - "$1" "$2" "$3" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
last = data.rindex(b'\xff\xda')
scan = data[last:-2]
open(sys.argv[2], 'wb').write(data[:-2] + scan * int(sys.argv[3]) + b'\xff\xd9')
PY
}

# A JPEG with an EXIF orientation 6 (turn a quarter clockwise) inserted after its start marker.
add_exif_turn() { # in out
    python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
tiff = b'MM\x00\x2a' + struct.pack('>I', 8) + struct.pack('>H', 1) \
    + struct.pack('>HHIHH', 0x0112, 3, 1, 6, 0) + struct.pack('>I', 0)
body = b'Exif\x00\x00' + tiff
open(sys.argv[2], 'wb').write(data[:2] + b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body
                              + data[2:])
PY
}

# A JPEG whose first frame header announces another size.
announce() { # in out width height
    python3 - "$@" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
for code in (b'\xff\xc0', b'\xff\xc1', b'\xff\xc2'):
    at = data.find(code)
    if at >= 0:
        break
data[at + 5:at + 9] = struct.pack('>HH', int(sys.argv[4]), int(sys.argv[3]))
open(sys.argv[2], 'wb').write(data)
PY
}

# Smooth pictures of any size from Qt's writers (ImageMagick's policy stops at 256 MB).
g++ -std=c++20 -O2 -fPIC $(pkg-config --cflags Qt6Gui) "$here/make_picture.cpp" \
    $(pkg-config --libs Qt6Gui) -o make_picture
picture() { QT_QPA_PLATFORM=offscreen ./make_picture "$@" 2>/dev/null; }

echo "making files in $work" >&2
picture baseline-8000.jpg 8000 8000
picture baseline-8192.jpg 8192 8192
picture progressive-8000.jpg 8000 8000 progressive
picture progressive-5200.jpg 5200 5200 progressive
picture p.ppm 5600 5600 && cjpeg -quality 90 -sample 1x1 -progressive p.ppm > progressive-5600-444.jpg
picture p.ppm 5700 5700 && cjpeg -quality 90 -sample 1x1 -progressive p.ppm > progressive-5700-444.jpg
rm -f p.ppm
convert -size 16x16 xc:orange -colorspace CMYK -interlace JPEG cmyk.jpg
announce cmyk.jpg progressive-cmyk-8192-header.jpg 8192 8192 && rm cmyk.jpg
picture one-scan.jpg 4000 4000 progressive flat
repeat_scans one-scan.jpg scans-3000.jpg 3000 && rm one-scan.jpg
picture t.jpg 6000 6000 && add_exif_turn t.jpg exif-turned-6000.jpg
picture t.jpg 6400 6400 && add_exif_turn t.jpg exif-turned-6400.jpg && rm t.jpg
picture png-8192.png 8192 8192 flat
picture small.jpg 16 16 && announce small.jpg baseline-8192-header.jpg 8192 8192 && rm small.jpg
picture bmp-4096-32bit.bmp 4096 4096
convert -size 4096x4096 gradient:navy-gold -colors 64 gif-4096.gif
printf 'GIF89a\xff\x04\x4e\xc0\x80\x00\x00' > gif-screen-1279x49230.gif
head -c 120 /dev/zero >> gif-screen-1279x49230.gif
printf '\xff\xd8\xff\xe0' > sparse-4g.jpg && truncate -s 4G sparse-4g.jpg
files=(*.jpg *.gif *.png *.bmp)

echo "== loader alone"
for f in "${files[@]}"; do
    /usr/bin/time -f "   processor %U s user + %S s system, peak %M KB" \
        "$build/tests/load_file" "$f" 2>&1
done

echo "== the program in Xvfb, file chosen in its dialog"
set +e # a file the dialog or the window misses is reported, the others still measured
. "$here/../tests/e2e/xvfb.sh"
start_xvfb
trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT
for f in "${files[@]}"; do
    env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$(mktemp -d)" \
        /usr/bin/time -f "$f: program peak %M KB, processor %U s user + %S s system" \
        "$build/src/norvane-zone" 2>>times.txt &
    APP_PID=$!
    id=$(wait_window)
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "wx=" $4} /Absolute upper-left Y/{print "wy=" $4}')"
    xdotool mousemove --sync $((wx + 872)) $((wy + 388)) click 1
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Ouvrir" | head -n 1)
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 10 "$work/$f"
    xdotool key Return
    sleep 8 # the load ends well before
    kill -TERM "$(pgrep -P "$APP_PID")" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
done
grep -F "program peak" times.txt || true
