#!/usr/bin/python3
"""Draws the desktop icon, packaging/icons/norvane-zone.svg, from the DCW outline of France
(mainland and Corsica, Lambert conformal conic), then renders the hicolor PNG sizes from it.

Not part of the build: run by hand. Needs gmt, gmt-dcw and librsvg2-bin.
"""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "packaging", "icons")
SIZES = [16, 24, 32, 48, 64, 128, 256]
PROJ = "-Jl2.5/46.5/44/49/1:1"
REGION = "-R-5.5/10/41/51.5"
SIDE, MARGIN = 256.0, 26.0
MIN_AREA_KM2 = 150.0  # islands smaller than this vanish at every size
PARIS = (2.352, 48.857)


def gmt(work, *args, stdin=None):
    env = dict(os.environ, GMT_TMPDIR=work, GMT_USERDIR=work, GMT_SESSION_NAME="icons",
               LC_ALL="C.UTF-8")
    res = subprocess.run(["gmt", *args], cwd=work, env=env, capture_output=True, text=True,
                         input=stdin, check=True)
    return res.stdout


def polygons(text):
    out, cur = [], None
    for line in text.splitlines():
        if line.startswith(">"):
            cur = []
            out.append(cur)
        elif line.strip():
            cur.append(tuple(float(v) for v in line.split()[:2]))
    return [p for p in out if len(p) > 2]


def area(poly):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]))) / 2


def simplify(points, tolerance):
    """Douglas-Peucker: drops the points closer than `tolerance` to the line that skips them."""
    if len(points) < 3:
        return points
    (x0, y0), (x1, y1) = points[0], points[-1]
    dx, dy = x1 - x0, y1 - y0
    norm = (dx * dx + dy * dy) ** 0.5 or 1.0
    far, at = 0.0, 0
    for i, (x, y) in enumerate(points[1:-1], 1):
        d = abs(dy * (x - x0) - dx * (y - y0)) / norm
        if d > far:
            far, at = d, i
    if far <= tolerance:
        return [points[0], points[-1]]
    return simplify(points[:at + 1], tolerance)[:-1] + simplify(points[at:], tolerance)


def main():
    work = tempfile.mkdtemp(prefix="norvane-icons-")
    outline = gmt(work, "coast", REGION, "-EFR", "-M")
    # Projected kilometres, simplified to a tenth of a pixel of the largest icon.
    km = gmt(work, "mapproject", REGION, PROJ, "-C", "-Fk", stdin=outline)
    shapes = [p for p in polygons(km) if area(p) >= MIN_AREA_KM2]
    paris = polygons(">\n" + gmt(work, "mapproject", REGION, PROJ, "-C", "-Fk",
                                 stdin="%r %r\n" % PARIS) * 3)[0][0]
    xs = [x for p in shapes for x, _ in p]
    ys = [y for p in shapes for _, y in p]
    scale = (SIDE - 2 * MARGIN) / max(max(xs) - min(xs), max(ys) - min(ys))
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2

    def pt(x, y):
        return SIDE / 2 + (x - cx) * scale, SIDE / 2 - (y - cy) * scale

    paths = []
    for p in shapes:
        ring = [pt(x, y) for x, y in p]
        # A closed ring is simplified as two halves, split at its point farthest from the first.
        far = max(range(len(ring)), key=lambda i: (ring[i][0] - ring[0][0]) ** 2 +
                  (ring[i][1] - ring[0][1]) ** 2)
        half = simplify(ring[:far + 1], 0.25)[:-1] + simplify(ring[far:] + ring[:1], 0.25)[:-1]
        pts = [tuple(round(v, 1) for v in q) for q in half]
        paths.append("M" + " ".join("%g,%g" % q for q in pts) + "Z")
    px, py = pt(*paris)
    svg = f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<title>Correspondance Norvane-zone</title>
<rect x="4" y="4" width="248" height="248" rx="28" fill="#acdcf3" stroke="#1e5082" stroke-width="6"/>
<path d="{' '.join(paths)}" fill="#3c9650" stroke="#1e5028" stroke-width="5" stroke-linejoin="round"/>
<circle cx="{px:.1f}" cy="{py:.1f}" r="14" fill="#e23028" stroke="#ffffff" stroke-width="5"/>
</svg>
"""
    os.makedirs(OUT, exist_ok=True)
    src = os.path.join(OUT, "norvane-zone.svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg)
    for size in SIZES:
        png = os.path.join(OUT, "norvane-zone-%d.png" % size)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, src],
                       check=True)




if __name__ == "__main__":
    main()
