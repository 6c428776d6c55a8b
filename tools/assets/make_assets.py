#!/usr/bin/python3
"""Draws the pictures that ship with the program into assets/.

reference_map.jpg  road map of France (Lambert conformal conic, GSHHG + DCW + tools/data)
example_zone.jpg   topographic map of the lakes of Annecy and Le Bourget, same projection at a
                   larger scale, turned and finished like a photograph
owl.jpg            the owl of the window (tools/assets/owl.svg)
france.ico         48 x 48, 256-colour icon
towns.tsv          pixel positions of the towns named on both maps

Pixel positions are pixel-centre coordinates: (0, 0) is the centre of the top-left pixel.
Needs gmt, gmt-gshhg-full, gmt-dcw, ghostscript, imagemagick and librsvg2-bin.
"""

import heapq
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "assets")
CONVERT = "/usr/bin/convert-im6.q16"

# One projection for every picture: Lambert conformal conic over France.
PROJ = "L2.5/46.5/44/49"
MAP_W, MAP_H = 727, 689
# Reference map window, projected kilometres from (2.5 E, 46.5 N).
REF_X0, REF_X1 = -605.0, 645.0
REF_YC = 0.0
# Ground metres per reference map pixel: the projection keeps distances true on 44 and 49 N and
# within 0.25 % over mainland France. The program's figures use this value
# (src/registration/result_figures.h, kReferenceMetresPerPixel).
REF_METRES_PER_PIXEL = (REF_X1 - REF_X0) * 1000.0 / MAP_W

# Example zone: centre, scale (output pixels per km) and turn (degrees, counter-clockwise).
ZONE_CENTRE = (6.03, 45.735)
ZONE_PX_PER_KM = 14.0
ZONE_TURN = 28.0
ZONE_SRC = 1010  # side of the unturned source page, in output pixels
ZONE_DPI = 144   # source rendered at twice the output resolution

# Colours shared with tests/assets_test.cpp
SEA = "172/220/243"
REF_LAKE = "30/100/200"
ZONE_LAKE = "80/160/235"
ZONE_WATER_LINE = "35/95/175"

TOWNS_ON_BOTH = ["Annecy", "Chambéry", "Aix-les-Bains"]


def read_table(name):
    rows = []
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    return rows


class Gmt:
    def __init__(self, work):
        self.work = work
        self.env = dict(os.environ)
        self.env.update(GMT_SESSION_NAME="assets", GMT_TMPDIR=work, GMT_USERDIR=work,
                        GMT_CACHEDIR=work, LC_ALL="C.UTF-8")

    def __call__(self, *args, stdin=None, out=None):
        cmd = ["gmt"] + [str(a) for a in args]
        res = subprocess.run(cmd, cwd=self.work, env=self.env, capture_output=True,
                             input=stdin.encode("utf-8") if stdin is not None else None)
        if res.returncode != 0 or b"[ERROR]" in res.stderr:
            sys.exit("gmt failed: %s\n%s" % (" ".join(cmd), res.stderr.decode("latin-1")))
        if out is not None:
            with open(os.path.join(self.work, out), "ab") as f:
                f.write(res.stdout)
        return res.stdout.decode("latin-1")

    def path(self, name):
        return os.path.join(self.work, name)


def floats(text):
    return [[float(v) for v in line.split()[:2]] for line in text.splitlines() if line.strip()]


class Map:
    """A map page: GMT region and projection filling a page of w x h points."""

    def __init__(self, gmt, name, x0, x1, y0, y1, w, h):
        self.gmt, self.name, self.w, self.h = gmt, name, w, h
        corners = gmt("mapproject", "-J%s/1:1" % PROJ.lower(), "-R-20/20/30/60", "-C", "-Fk", "-I",
                      "--FORMAT_FLOAT_OUT=%.12f", stdin="%r %r\n%r %r\n" % (x0, y0, x1, y1))
        (lo0, la0), (lo1, la1) = floats(corners)
        self.R = "-R%.12f/%.12f/%.12f/%.12f+r" % (lo0, la0, lo1, la1)
        self.J = "-J%s/%rp" % (PROJ, w)
        self.page = ["-R0/%d/0/%d" % (w, h), "-Jx1p"]
        self.ps = gmt.path(name + ".ps")
        self.started = False
        gmt("set", "PS_MEDIA", "%dx%d" % (w, h), "PS_PAGE_ORIENTATION", "portrait",
            "PROJ_LENGTH_UNIT", "p", "PS_CHAR_ENCODING", "ISOLatin1+", "MAP_FRAME_PEN", "0p",
            "FONT_ANNOT_PRIMARY", "6p", "PS_LINE_JOIN", "round", "PS_LINE_CAP", "round")

    def geo_bounds(self):
        r = self.gmt("mapproject", self.R, self.J, "-WR").strip()
        return [float(v) for v in r[2:].split("/")]

    def xy(self, lonlats):
        """Page points (x right, y up) of lon/lat pairs."""
        text = "".join("%r %r\n" % p for p in lonlats)
        return floats(self.gmt("mapproject", self.R, self.J, stdin=text))

    def add(self, module, *args, stdin=None, page=False):
        where = self.page if page else [self.R, self.J]
        flags = ["-O", "-K"] if self.started else ["-K", "-X0", "-Y0"]
        self.started = True
        self.gmt(module, *where, *args, *flags, stdin=stdin, out=self.ps)

    def finish(self, dpi=72):
        self.gmt("psxy", *self.page, "-T", "-O", out=self.ps)
        self.gmt("psconvert", self.ps, "-Tg", "-E%d" % dpi, "-Qg4", "-Qt4", "-F" + self.name)
        return self.gmt.path(self.name + ".png")


def magick(*args):
    subprocess.run([CONVERT] + [str(a) for a in args], check=True)


def catmull_rom(points, steps=12):
    """A smooth curve through the points, as roads bend between the places they join."""
    if len(points) < 3:
        return points
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append([0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t
                               + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                               + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in (0, 1)])
    out.append(points[-1])
    return out


def wiggle(line, amp, seed):
    """Small deterministic meanders along a polyline (page points)."""
    rnd = random.Random(seed)
    out = [line[0]]
    for a, b in zip(line, line[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = max(1, int(math.hypot(dx, dy) / 6))
        ln = math.hypot(dx, dy) or 1
        for i in range(1, n + 1):
            t = i / n
            off = amp * math.sin(t * math.pi) * rnd.uniform(-1, 1) if i < n else 0
            out.append([a[0] + dx * t - dy / ln * off, a[1] + dy * t + dx / ln * off])
    return out


def split_lines(text):
    """Multi-segment text (segments opened by ">") as lists of (x, y)."""
    lines = []
    for row in text.splitlines():
        if row.startswith(">"):
            lines.append([])
        elif row.strip():
            if not lines:
                lines.append([])
            lines[-1].append(tuple(float(v) for v in row.split()[:2]))
    return lines


def segments(lines):
    return "".join(">\n" + "".join("%.3f %.3f\n" % tuple(p) for p in l) for l in lines)


LABEL_JUSTIFY = {"r": ("ML", 1, 0), "l": ("MR", -1, 0), "t": ("BC", 0, 1), "b": ("TC", 0, -1),
                 "tr": ("BL", .7, .7), "tl": ("BR", -.7, .7), "br": ("TL", .7, -.7),
                 "bl": ("TR", -.7, -.7)}


def label_record(x, y, where, gap, font, text):
    just, ux, uy = LABEL_JUSTIFY[where]
    return "%.2f %.2f %s %s %s\n" % (x + ux * gap, y + uy * gap, font, just, text)

def text_box(x, y, justify, text, size, angle):
    """Rough page box (x0, y0, x1, y1) of a text: Helvetica is about 0.6 em wide per
    character; a turned text takes the box around its turned rectangle."""
    w, h = 0.6 * size * len(text), 0.9 * size
    # GMT reads the two letters of a justification in either order.
    fx = 0.0 if "L" in justify else 1.0 if "R" in justify else 0.5
    fy = 0.0 if "B" in justify else 1.0 if "T" in justify else 0.5
    corners = [(-fx * w, -fy * h), ((1 - fx) * w, -fy * h), (-fx * w, (1 - fy) * h),
               ((1 - fx) * w, (1 - fy) * h)]
    a = math.radians(angle)
    pts = [(x + u * math.cos(a) - v * math.sin(a), y + u * math.sin(a) + v * math.cos(a))
           for u, v in corners]
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts),
            max(p[1] for p in pts))


def overlaps(a, b, margin=2.0):
    return (a[0] < b[2] + margin and b[0] < a[2] + margin and a[1] < b[3] + margin
            and b[1] < a[3] + margin)


SIDES = ["r", "l", "t", "b", "tr", "tl", "br", "bl"]


def place_names(names, taken, visible):
    """Greedy placement: the most important name first, each at the first of its sides (its
    preferred ones, then the others) where it overlaps no name already placed and no marked
    point and lies wholly in the picture. A name with no free side is left out.
    names: (rank, x, y, preferred sides, gap, font, size, text), the lower rank first.
    Returns the text records and the names left out."""
    recs, dropped = "", []
    for rank, x, y, preferred, gap, font, size, text in sorted(names, key=lambda n: n[0]):
        for side in preferred + [s for s in SIDES if s not in preferred]:
            just, ux, uy = LABEL_JUSTIFY[side]
            box = text_box(x + ux * gap, y + uy * gap, just, text, size, 0)
            # A point's own marker does not stand in the way of its name.
            if visible(box) and not any(overlaps(box, t) and not (t[0] <= x <= t[2] and
                                                                  t[1] <= y <= t[3])
                                        for t in taken):
                taken.append(box)
                recs += label_record(x, y, side, gap, font, text)
                break
        else:
            dropped.append(text)
    return recs, dropped


def zone_page_visible(box):
    """Whether a page box of the zone's source lies wholly inside the finished picture."""
    for x, y in ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3])):
        px, py = zone_pixel(x, y)
        if not (0 <= px < MAP_W and 0 <= py < MAP_H):
            return False
    return True


def routes(table, places, mp, smooth=12):
    """Each road of the table as a smooth polyline in page points, by class."""
    pos = {p["name"]: (float(p["lon"]), float(p["lat"])) for p in places}
    out = {}
    for road in table:
        names = [n.strip() for n in road["route"].split(";")]
        for n in names:  # a waypoint may also be written "lon lat"
            if n not in pos and len(n.split()) == 2:
                try:
                    pos[n] = tuple(float(v) for v in n.split())
                except ValueError:
                    pass
        missing = [n for n in names if n not in pos]
        if missing:
            sys.exit("unknown places in road %s: %s" % (road["ref"], missing))
        line = catmull_rom(mp.xy([pos[n] for n in names]), smooth)
        out.setdefault(road["class"], []).append((road["ref"], line))
    return out


# ---------------------------------------------------------------------------------------------
# Reference map


def reference_map(gmt):
    h_km = (REF_X1 - REF_X0) * MAP_H / MAP_W
    mp = Map(gmt, "reference", REF_X0, REF_X1, REF_YC - h_km / 2, REF_YC + h_km / 2, MAP_W, MAP_H)
    places = read_table("cities.tsv")
    france, neighbour = "253/250/238", "228/226/218"

    mp.add("pscoast", "-Df", "-A10/0/1", "-S" + SEA, "-G" + neighbour)
    # France from the country outlines, kept on land, with the neighbours laid back over the spill.
    mp.add("pscoast", "-Df", "-A10/0/1", "-Gc")
    mp.add("pscoast", "-EFR+g%s+p2.5p,%s" % (france, france))
    mp.add("pscoast", "-EBE,LU,DE,CH,IT,ES,AD,MC,GB,NL,AT,LI+g" + neighbour)
    mp.add("pscoast", "-Q")
    # Border band, then rivers, lakes, coast and borders. The borders are clipped to land (lakes
    # included): the national boundaries of the shoreline data also run out to sea.
    mp.add("pscoast", "-Df", "-A10/0/1", "-Gc")
    mp.add("pscoast", "-Df", "-N1/3.2p,236/214/226")
    mp.add("pscoast", "-Q")
    mp.add("pscoast", "-Df", "-I1/0.7p,110/170/225", "-I2/0.45p,110/170/225")
    mp.add("pscoast", "-Df", "-A10/0/1", "-W1/0.45p,80/130/175")
    mp.add("pscoast", "-Df", "-A10/0/1", "-Gc")
    mp.add("pscoast", "-Df", "-N1/0.7p,140/80/130,4_2:0")
    mp.add("pscoast", "-Q")

    # Roads: main roads under motorways, each with a dark casing.
    roads = routes(read_table("roads.tsv"), places, mp)
    for cls, casing, fill in (("N", "1.9p,120/90/40", "1.1p,250/212/70"),
                              ("A", "2.6p,110/20/20", "1.6p,226/48/40")):
        lines = [wiggle(l, 0.6, ref) for ref, l in roads.get(cls, [])]
        mp.add("psxy", "-W" + casing, stdin=segments(lines), page=True)
        mp.add("psxy", "-W" + fill, stdin=segments(lines), page=True)

    # Lakes over the roads that run along their shores.
    mp.add("pscoast", "-Df", "-A10/2/2", "-C" + REF_LAKE, "-W2/0.9p," + REF_LAKE)

    # Sea and country names.
    names = [(-3.8, 45.6, "11p,Times-Italic,70/120/165", "Océan", 0), (-3.8, 45.3, "11p,Times-Italic,70/120/165", "Atlantique", 0),
             (5.2, 42.55, "11p,Times-Italic,70/120/165", "Mer Méditerranée", 0),
             (-1.6, 50.05, "11p,Times-Italic,70/120/165", "La Manche", 10),
             (-3.0, 43.85, "8p,Times-Italic,70/120/165", "Golfe de Gascogne", 0),
             (-1.4, 51.25, "7p,Helvetica,125/120/112", "ROYAUME-UNI", 0),
             (5.3, 51.25, "7p,Helvetica,125/120/112", "BELGIQUE", 0),
             (8.6, 49.7, "7p,Helvetica,125/120/112", "ALLEMAGNE", 0),
             (7.95, 46.38, "7p,Helvetica,125/120/112", "SUISSE", 0),
             (9.2, 44.9, "7p,Helvetica,125/120/112", "ITALIE", 0),
             (-0.8, 42.25, "7p,Helvetica,125/120/112", "ESPAGNE", 0),
             (1.55, 42.49, "5p,Helvetica,125/120/112", "ANDORRE", 0),
             (2.2, 46.3, "18p,Helvetica-Bold,214/200/185", "FRANCE", 0)]
    recs = "".join("%.2f %.2f %s 0 CM %s\n" % (x, y, f, t)
                   for (x, y), (_, _, f, t, _) in zip(mp.xy([(n[0], n[1]) for n in names]), names))
    mp.add("pstext", "-F+f+a+j", stdin=recs, page=True)

    # Cities: dots, then names with a light halo.
    shown = [p for p in places if p["kind"] in "CMTX"]
    xy = mp.xy([(float(p["lon"]), float(p["lat"])) for p in shown])
    style = {"C": ("s7p", "226/48/40", "0.8p,black", 4.2, "9p,Helvetica-Bold,black"),
             "M": ("c5p", "226/48/40", "0.7p,black", 3.4, "8p,Helvetica-Bold,black"),
             "T": ("c3.6p", "255/255/255", "0.7p,black", 2.8, "7p,Helvetica,black"),
             "X": ("c3.6p", "200/196/188", "0.6p,80/80/80", 2.8, "7p,Helvetica-Oblique,70/70/70")}
    labels = ""
    for kind in "XTMC":
        sym, fill, pen, gap, font = style[kind]
        pts = [(x, y) for (x, y), p in zip(xy, shown) if p["kind"] == kind]
        mp.add("psxy", "-S" + sym, "-G" + fill, "-W" + pen,
               stdin="".join("%.3f %.3f\n" % tuple(q) for q in pts), page=True)
        for (x, y), p in zip(xy, shown):
            if p["kind"] == kind and p["label"] != "-":
                labels += label_record(x, y, p["label"], gap, font + "=~1.8p,255/255/255", p["name"])
    mp.add("pstext", "-F+f+j", stdin=labels, page=True)

    png = mp.finish()
    towns = {p["name"]: q for p, q in zip(shown, xy) if p["name"] in TOWNS_ON_BOTH}
    return png, {n: (x - 0.5, MAP_H - y - 0.5) for n, (x, y) in towns.items()}, mp


# ---------------------------------------------------------------------------------------------
# Example zone


def blob(cx, cy, r, seed, n=28):
    rnd = random.Random(seed)
    k = [rnd.uniform(0, 2 * math.pi) for _ in range(3)]
    pts = []
    for i in range(n + 1):
        a = 2 * math.pi * (i % n) / n
        rr = r * (1 + 0.18 * math.sin(2 * a + k[0]) + 0.12 * math.sin(3 * a + k[1])
                  + 0.08 * math.sin(5 * a + k[2]))
        pts.append([cx + rr * math.cos(a), cy + rr * math.sin(a)])
    return pts


def houses(cx, cy, spread, count, seed):
    rnd = random.Random(seed)
    out = []
    for _ in range(count):
        r = spread * math.sqrt(rnd.random())
        a = rnd.uniform(0, 2 * math.pi)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a), rnd.uniform(1.4, 3.0),
                    rnd.uniform(1.2, 2.4), rnd.uniform(0, 90)))
    return out


def noise_grid(gmt, region, seed, name):
    """White noise on the relief grid, the same on every run."""
    w, e, s, n = [float(v) for v in region[2:].split("/")]
    step = 0.0015
    nx, ny = int(round((e - w) / step)) + 1, int(round((n - s) / step)) + 1
    rnd = random.Random(seed)
    values = struct.pack("<%df" % (nx * ny), *(rnd.gauss(0, 1) for _ in range(nx * ny)))
    raw = gmt.path(name + ".bin")
    with open(raw, "wb") as f:
        f.write(values)
    gmt("xyz2grd", raw, region, "-I%r" % step, "-ZTLf", "-fg", "-G" + name)

GRID_STEP = 0.0015  # relief grid spacing, degrees


def read_grid(gmt, name):
    """A grid's values row by row from the north-west corner, with its width and height."""
    raw = gmt.path(name + ".bin")
    gmt("grd2xyz", name, "-ZTLf", out=name + ".bin")
    with open(raw, "rb") as f:
        data = f.read()
    os.remove(raw)
    info = gmt("grdinfo", name, "-C").split()
    nx, ny = int(info[9]), int(info[10])
    return list(struct.unpack("<%df" % (nx * ny), data)), nx, ny


def write_grid(gmt, values, region, name):
    raw = gmt.path(name + ".bin")
    with open(raw, "wb") as f:
        f.write(struct.pack("<%df" % len(values), *values))
    gmt("xyz2grd", raw, region, "-I%r" % GRID_STEP, "-ZTLf", "-fg", "-G" + name)


def line_cells(lines, region, nx, ny):
    """Grid nodes that the polylines (lon, lat) pass over."""
    w, e, s, n = [float(v) for v in region[2:].split("/")]
    cells = set()
    for line in lines:
        for (x0, y0), (x1, y1) in zip(line, line[1:]):
            steps = max(1, int(max(abs(x1 - x0), abs(y1 - y0)) / (GRID_STEP / 3)))
            for k in range(steps + 1):
                t = k / steps
                i = int(round((x0 + (x1 - x0) * t - w) / GRID_STEP))
                j = int(round((n - (y0 + (y1 - y0) * t)) / GRID_STEP))
                if 0 <= i < nx and 0 <= j < ny:
                    cells.add(j * nx + i)
    return cells


def distance_km(sources, nx, ny, lat):
    """Distance in km from every node to the nearest source node (two-pass chamfer)."""
    dx = GRID_STEP * 111.2 * math.cos(math.radians(lat))
    dy = GRID_STEP * 111.2
    dd = math.hypot(dx, dy)
    big = 1e9
    d = [big] * (nx * ny)
    for c in sources:
        d[c] = 0.0
    for j in range(ny):
        for i in range(nx):
            k = j * nx + i
            v = d[k]
            if i > 0 and d[k - 1] + dx < v:
                v = d[k - 1] + dx
            if j > 0:
                up = k - nx
                if d[up] + dy < v:
                    v = d[up] + dy
                if i > 0 and d[up - 1] + dd < v:
                    v = d[up - 1] + dd
                if i < nx - 1 and d[up + 1] + dd < v:
                    v = d[up + 1] + dd
            d[k] = v
    for j in range(ny - 1, -1, -1):
        for i in range(nx - 1, -1, -1):
            k = j * nx + i
            v = d[k]
            if i < nx - 1 and d[k + 1] + dx < v:
                v = d[k + 1] + dx
            if j < ny - 1:
                down = k + nx
                if d[down] + dy < v:
                    v = d[down] + dy
                if i < nx - 1 and d[down + 1] + dd < v:
                    v = d[down + 1] + dd
                if i > 0 and d[down - 1] + dd < v:
                    v = d[down - 1] + dd
            d[k] = v
    return d


def fill_hollows(z, nx, ny):
    """Raises every closed hollow to the level where it spills, so that all ground drains to
    the edge of the grid (priority flood). Returns the number of nodes raised."""
    done = bytearray(nx * ny)
    heap = []
    for j in range(ny):
        for i in range(nx):
            if i in (0, nx - 1) or j in (0, ny - 1):
                k = j * nx + i
                done[k] = 1
                heap.append((z[k], k))
    heapq.heapify(heap)
    raised = 0
    while heap:
        h, k = heapq.heappop(heap)
        i, j = k % nx, k // nx
        for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
            ii, jj = i + di, j + dj
            if 0 <= ii < nx and 0 <= jj < ny:
                m = jj * nx + ii
                if not done[m]:
                    done[m] = 1
                    if z[m] < h:
                        z[m] = h
                        raised += 1
                    heapq.heappush(heap, (z[m], m))
    return raised


def count_hollows(z, nx, ny):
    """Inner nodes lower than all eight neighbours: bottoms of hollows that hold water."""
    n = 0
    for j in range(1, ny - 1):
        for i in range(1, nx - 1):
            k = j * nx + i
            v = z[k]
            if all(v < z[k + o] for o in (1, -1, nx, -nx, nx + 1, nx - 1, -nx + 1, -nx - 1)):
                n += 1
    return n


def drain(gmt, region, dem_in, floor, rivers, dem_out):
    """Carves the rivers into the relief, each flowing at the valley-floor height with sides
    rising from it, then fills what hollows remain: the ground drains to the rivers and the
    lakes, and towns lie on valley floors instead of in closed hollows."""
    z, nx, ny = read_grid(gmt, dem_in)
    base, _, _ = read_grid(gmt, floor)
    s, n = [float(v) for v in region[2:].split("/")][2:]
    dist = distance_km(line_cells(rivers, region, nx, ny), nx, ny, (s + n) / 2)
    before = count_hollows(z, nx, ny)
    for k in range(nx * ny):
        # Valley sides climb at most 30 % from a river (steeper than the alpine valleys here).
        z[k] = min(z[k], base[k] + 300.0 * dist[k])
    raised = fill_hollows(z, nx, ny)
    write_grid(gmt, z, region, dem_out)
    print("relief: %d hollow bottoms before carving, %d nodes raised by the fill, %d after"
          % (before, raised, count_hollows(z, nx, ny)))


def relief(gmt, mp, bounds):
    """Heights from the relief table and the lake levels, with a fractal roughness."""
    w, e, s, n = bounds
    snap = lambda v: round(round(v / 0.0015) * 0.0015, 4)
    region = "-R%r/%r/%r/%r" % (snap(w - 0.05), snap(e + 0.05), snap(s - 0.05), snap(n + 0.05))
    pts = "".join("%s %s %s\n" % (r["lon"], r["lat"], r["z"]) for r in read_table("relief.tsv"))
    # Lake shores at their levels (Le Bourget 231 m, Annecy 447 m, Aiguebelette 374 m).
    shores = gmt("pscoast", region, "-Df", "-A0/2/2", "-W2", "-M")
    levels = [((5.80, 5.95, 45.60, 45.85), 231), ((6.10, 6.30, 45.75, 45.95), 447),
              ((5.75, 5.85, 45.50, 45.60), 374)]
    for line in shores.splitlines():
        if line.startswith(">") or not line.strip():
            continue
        lon, lat = map(float, line.split()[:2])
        for (a, b, c, d), z in levels:
            if a <= lon <= b and c <= lat <= d:
                pts += "%r %r %d\n" % (lon, lat, z)
    # Valley floors: a smooth surface through the low points of the table and the lakes, low
    # enough that no hollow is left under it; the rivers flow on it.
    low = "".join(l + "\n" for l in pts.splitlines() if float(l.split()[2]) < 700)
    gmt("blockmean", region, "-I0.004", stdin=low, out="floor_pts.txt")
    gmt("surface", "floor_pts.txt", region, "-I0.0015", "-T0.75", "-Gfloor0.nc")
    gmt("grdmath", "floor0.nc", "220", "MAX", "700", "MIN", "=", "floor.nc")
    rivers = [l for l in split_lines(gmt("pscoast", region, "-Df", "-Ia", "-M")) if len(l) > 1]
    along = gmt("grdtrack", "-Gfloor.nc", stdin=segments(rivers))
    pts += "".join(l + "\n" for l in along.splitlines() if l.strip() and not l.startswith(">"))
    gmt("blockmean", region, "-I0.004", stdin=pts, out="relief_pts.txt")
    gmt("surface", "relief_pts.txt", region, "-I0.0015", "-T0.35", "-Gdem0.nc")
    # Roughness: seeded noise smoothed at two scales.
    noise_grid(gmt, region, 7, "n0.nc")
    gmt("grdfilter", "n0.nc", "-Fg4", "-D2", "-Gn1.nc")
    gmt("grdfilter", "n0.nc", "-Fg1.3", "-D2", "-Gn2.nc")
    gmt("grdmath", "n1.nc", "STD", "=", "s1.nc")
    gmt("grdmath", "n1.nc", "n1.nc", "STD", "DIV", "=", "n1s.nc")
    gmt("grdmath", "n2.nc", "n2.nc", "STD", "DIV", "=", "n2s.nc")
    # Rougher the higher above the valley floor; lakes and valley floors stay smooth.
    gmt("grdmath", "dem0.nc", "floor.nc", "SUB", "40", "SUB", "0", "MAX", "900", "DIV", "1", "MIN",
        "=", "hw.nc")
    gmt("grdmath", "n1s.nc", "70", "MUL", "n2s.nc", "10", "MUL", "ADD", "hw.nc", "MUL",
        "dem0.nc", "ADD", "=", "rough.nc")
    drain(gmt, region, "rough.nc", "floor.nc", rivers, "dem.nc")
    # Forest: slopes and a patchy noise above the valley floors.
    gmt("grdgradient", "dem.nc", "-Sslope.nc", "-Dc", "-Gjunk.nc")
    gmt("grdgradient", "dem.nc", "-A315", "-Ne0.6", "-Gshade0.nc")
    gmt("grdmath", "shade0.nc", "0.4", "MUL", "=", "shade.nc")
    noise_grid(gmt, region, 11, "f0.nc")
    gmt("grdfilter", "f0.nc", "-Fg2.6", "-D2", "-Gf1.nc")
    gmt("grdmath", "f1.nc", "f1.nc", "STD", "DIV", "=", "f1s.nc")
    # forest where patches + steepness + height add up, under the tree line
    gmt("grdmath", "f1s.nc", "1.2", "MUL", "slope.nc", "0.35", "DIV", "ADD", "dem.nc", "600", "SUB",
        "400", "DIV", "-1.5", "MAX", "1", "MIN", "ADD", "1.4", "GT", "dem.nc", "1850", "LT", "MUL",
        "dem.nc", "330", "GT", "MUL", "=", "forest.nc")
    gmt("grdmath", "forest.nc", "10000", "MUL", "dem.nc", "ADD", "=", "landcover.nc")
    with open(gmt.path("zone.cpt"), "w") as f:
        f.write("-1000 247/243/229 500 246/241/226\n500 246/241/226 1200 243/238/222\n"
                "1200 243/238/222 1900 240/237/228\n1900 240/237/228 4000 250/250/250\n"
                "4000 250/250/250 9000 250/250/250\n9000 204/230/174 10500 200/228/170\n10500 200/228/170 11200 190/222/166\n"
                "11200 190/222/166 12000 196/224/178\n12000 196/224/178 14000 210/232/196\n")
    return region


def example_zone(gmt):
    half = ZONE_SRC / 2 / ZONE_PX_PER_KM
    c = floats(gmt("mapproject", "-J%s/1:1" % PROJ.lower(), "-R-20/20/30/60", "-C", "-Fk",
                   stdin="%r %r\n" % ZONE_CENTRE))[0]
    mp = Map(gmt, "zone", c[0] - half, c[0] + half, c[1] - half, c[1] + half, ZONE_SRC, ZONE_SRC)
    region = relief(gmt, mp, mp.geo_bounds())
    places = read_table("zone_places.tsv")

    mp.add("grdimage", "landcover.nc", "-Czone.cpt", "-Ishade.nc")
    mp.add("grdcontour", "dem.nc", "-C50", "-A250+f6p,Helvetica,150/105/70+u m", "-Gd9c",
           "-Wc0.35p,196/150/104", "-Wa0.75p,176/128/84", "-S4")
    # Built-up areas of towns and big villages.
    sites = [p for p in places if p["kind"] in "VBvh"]
    sxy = mp.xy([(float(p["lon"]), float(p["lat"])) for p in sites])
    areas, blocks = [], []
    size = {"V": (30, 260), "B": (15, 70), "v": (8, 22), "h": (4, 6)}
    for i, ((x, y), p) in enumerate(zip(sxy, sites)):
        spread, count = size[p["kind"]]
        if p["kind"] in "VB":
            areas.append(blob(x, y, spread, i))
        blocks += houses(x, y, spread * 1.05, count, 100 + i)
    mp.add("psxy", "-G232/204/196", "-W0.4p,190/150/140", stdin=segments(areas), page=True)
    mp.add("psxy", "-Sj", "-G70/62/60", stdin="".join(
        "%.2f %.2f %.1f %.2f %.2f\n" % (x, y, a, w, h) for x, y, w, h, a in blocks), page=True)
    mp.add("pscoast", "-Df", "-Ia/0.9p," + ZONE_WATER_LINE)

    roads = routes(read_table("zone_roads.tsv"), places, mp)
    for cls, casing, fill in (("D", "2.6p,90/90/90", "1.7p,255/255/255"),
                              ("N", "3.6p,90/60/40", "2.6p,252/196/80"),
                              ("A", "4.8p,80/20/20", "3.4p,226/56/44")):
        lines = [wiggle(l, 1.6, ref) for ref, l in roads.get(cls, [])]
        mp.add("psxy", "-W" + casing, stdin=segments(lines), page=True)
        mp.add("psxy", "-W" + fill, stdin=segments(lines), page=True)
    mp.add("psxy", "-W0.5p,255/255/255,6_4:0", stdin=segments(
        [l for _, l in roads.get("A", [])]), page=True)

    # Lakes over the shore roads.
    mp.add("pscoast", "-Df", "-A0/2/2", "-C" + ZONE_LAKE, "-W2/0.9p," + ZONE_WATER_LINE)

    # Summits.
    summits = [r for r in read_table("relief.tsv") if r["name"] != "-" and int(r["z"]) >= 1000]
    sxy2 = mp.xy([(float(r["lon"]), float(r["lat"])) for r in summits])
    mp.add("psxy", "-St5p", "-G110/70/40", stdin="".join("%.2f %.2f\n" % tuple(q) for q in sxy2), page=True)

    # Regions and lakes keep their places; the other names go where they are free.
    others = [p for p in places if p["kind"] in "RL"]
    oxy = mp.xy([(float(p["lon"]), float(p["lat"])) for p in others])
    recs, taken = "", []
    for (x, y), p in zip(oxy, others):
        if p["kind"] == "R":
            text = " ".join(p["name"])
            recs += "%.2f %.2f 9p,Helvetica,150/105/70 0 CM %s\n" % (x, y, text)
            taken.append(text_box(x, y, "CM", text, 9, 0))
        else:
            recs += "%.2f %.2f 13p,Times-Italic,20/50/120 %s CM %s\n" % (x, y, p["label"],
                                                                p["name"])
            taken.append(text_box(x, y, "CM", p["name"], 13, float(p["label"])))
    mp.add("pstext", "-F+f+a+j", stdin=recs, page=True)
    # Every marked point is kept clear of names: summit triangles and village centres.
    taken += [(x - 3, y - 3, x + 3, y + 5) for x, y in sxy2]
    taken += [(x - 3, y - 3, x + 3, y + 3) for (x, y), p in zip(sxy, sites) if p["kind"] in "vh"]

    fonts = {"V": "13p,Helvetica-Bold,20/20/20", "B": "10p,Helvetica-Bold,30/30/30",
             "v": "9p,Helvetica,25/25/25", "h": "8p,Helvetica,45/45/45"}
    gaps = {"V": 26, "B": 13, "v": 7, "h": 5}
    names = []  # (rank, x, y, preferred sides, gap, font, size, text)
    for (x, y), p in zip(sxy, sites):
        if p["label"] != "-":
            font = fonts[p["kind"]]
            names.append(("VBvh".index(p["kind"]) * 10000, x, y, [p["label"]], gaps[p["kind"]],
                          font + "=~1.6p,250/247/236", float(font.split("p")[0]), p["name"]))
    for (x, y), r in zip(sxy2, summits):
        # Summits after the towns and large villages, the highest first.
        names.append((15000 - int(r["z"]), x, y, ["t", "b"], 3,
                      "7.5p,Helvetica-Oblique,110/70/40=~1.2p,246/242/228", 7.5,
                      "%s %s" % (r["name"], r["z"])))
    recs, dropped = place_names(names, taken, zone_page_visible)
    mp.add("pstext", "-F+f+j", stdin=recs, page=True)
    if dropped:
        print("example zone: names left out for want of room:", ", ".join(dropped))

    png = mp.finish(ZONE_DPI)
    towns = {p["name"]: q for p, q in zip(sites, sxy) if p["name"] in TOWNS_ON_BOTH}
    return png, towns, mp


def zone_affine():
    """Source page points (x right, y down) to output pixel-edge coordinates:
    x' = cs x + sn y + tx, y' = -sn x + cs y + ty, a counter-clockwise turn on the screen."""
    a = math.radians(ZONE_TURN)
    cs, sn = math.cos(a), math.sin(a)
    h = ZONE_SRC / 2
    tx = MAP_W / 2 - cs * h - sn * h
    ty = MAP_H / 2 + sn * h - cs * h
    return cs, sn, tx, ty


def finish_zone(src_png, work):
    cs, sn, tx, ty = zone_affine()
    k = 72.0 / ZONE_DPI
    # ImageMagick order sx,rx,ry,sy,tx,ty: x' = sx u + ry v + tx, y' = rx u + sy v + ty
    coeffs = "%r,%r,%r,%r,%r,%r" % (cs * k, -sn * k, sn * k, cs * k, tx, ty)
    turned = os.path.join(work, "zone_turned.png")
    magick(src_png, "-virtual-pixel", "edge", "-define", "distort:viewport=%dx%d+0+0" % (MAP_W, MAP_H),
           "-distort", "AffineProjection", coeffs, "+repage", turned)
    # Photograph: slight blur, warm paper, uneven light, vignetting and grain.
    light = os.path.join(work, "light.png")
    magick("-size", "1000x1000", "radial-gradient:white-gray78", "-gravity", "center",
           "-crop", "%dx%d+0+0" % (MAP_W, MAP_H), "+repage", light)
    out = os.path.join(OUT, "example_zone.jpg")
    magick(turned, "-blur", "0x0.35",
           "(", "-size", "%dx%d" % (MAP_W, MAP_H), "xc:rgb(255,246,228)", ")",
           "-compose", "multiply", "-composite",
           light, "-compose", "multiply", "-composite",
           "(", "-size", "%dx%d" % (MAP_W, MAP_H), "gradient:rgb(255,255,255)-rgb(236,232,224)",
           "-rotate", "-30", "-gravity", "center", "-crop", "%dx%d+0+0" % (MAP_W, MAP_H),
           "+repage", ")", "-compose", "multiply", "-composite",
           "-seed", "5", "-attenuate", "0.35", "+noise", "Gaussian",
           "-type", "TrueColor", "-sampling-factor", "1x1", "-quality", "86",
           "-strip", out)
    return out


def zone_pixel(x, y):
    """Output pixel-centre coordinates of a page point (x right, y up) of the zone source."""
    cs, sn, tx, ty = zone_affine()
    u, v = x, ZONE_SRC - y
    return cs * u + sn * v + tx - 0.5, -sn * u + cs * v + ty - 0.5


# ---------------------------------------------------------------------------------------------
# Owl and icon


def owl(work):
    png = os.path.join(work, "owl.png")
    subprocess.run(["rsvg-convert", "-w", "210", "-h", "168", "-o", png,
                    os.path.join(HERE, "owl.svg")], check=True)
    out = os.path.join(OUT, "owl.jpg")
    magick(png, "-background", "rgb(8,14,60)", "-flatten", "-type", "TrueColor",
           "-quality", "88", "-strip", out)
    return out


def icon(gmt, work):
    mp = Map(gmt, "icon", -575.0, 615.0, -590.0, 600.0, 192, 192)
    mp.add("pscoast", "-Dh", "-A300/0/1", "-S" + SEA, "-G" + "236/232/220")
    mp.add("pscoast", "-Dh", "-A300/0/1", "-Gc")
    mp.add("pscoast", "-EFR+g60/150/80+p4p,60/150/80")
    mp.add("pscoast", "-EBE,LU,DE,CH,IT,ES,AD,GB+g236/232/220")
    mp.add("pscoast", "-Q")
    mp.add("pscoast", "-Dh", "-A300/0/1", "-W1/2.5p,30/80/130")
    mp.add("pscoast", "-Dh", "-N1/2.5p,30/80/40")
    paris = mp.xy([(2.352, 48.857)])[0]
    mp.add("psxy", "-Sc16p", "-G226/48/40", "-W3p,white", stdin="%r %r\n" % tuple(paris), page=True)
    png = mp.finish()
    # 48 x 48, 8-bit palette, then wrapped as a one-image icon.
    bmp = os.path.join(work, "icon.bmp")
    magick(png, "-resize", "48x48", "-alpha", "off", "+dither", "-colors", "256", "-type", "Palette",
           "-compress", "None", "BMP3:" + bmp)
    with open(bmp, "rb") as f:
        data = f.read()
    off = struct.unpack_from("<I", data, 10)[0]
    dib = bytearray(data[14:])
    hdr = struct.unpack_from("<IiiHHIIiiII", dib, 0)
    if hdr[1] != 48 or hdr[2] != 48 or hdr[4] != 8 or hdr[5] != 0:
        sys.exit("unexpected icon bitmap %r" % (hdr,))
    struct.pack_into("<i", dib, 8, 96)        # colour and mask heights together
    struct.pack_into("<II", dib, 16, 0, 0)    # no compression, size left to the reader
    pixels_at = off - 14
    ncolours = hdr[9] or 256
    # pad the palette to 256 entries so the file is one classic 8-bit icon
    palette = dib[40:pixels_at]
    palette += b"\0" * (1024 - len(palette))
    struct.pack_into("<I", dib, 32, 256)
    struct.pack_into("<I", dib, 36, 0)
    body = bytes(dib[:40]) + bytes(palette) + bytes(dib[pixels_at:pixels_at + 48 * 48])
    body += b"\0" * (48 * 8)                  # AND mask: 48 rows of 8 bytes, all opaque
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 48, 48, 0, 0, 1, 8, len(body), 22)
    out = os.path.join(OUT, "france.ico")
    with open(out, "wb") as f:
        f.write(ico + body)
    return out, ncolours


# ---------------------------------------------------------------------------------------------


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="norvane-assets-")
    try:
        gmt = Gmt(work)
        ref_png, ref_towns, _ = reference_map(gmt)
        magick(ref_png, "-type", "TrueColor", "-sampling-factor", "1x1", "-quality", "93", "-strip",
               os.path.join(OUT, "reference_map.jpg"))
        zone_png, zone_src, _ = example_zone(gmt)
        finish_zone(zone_png, work)
        owl(work)
        icon(gmt, work)
        with open(os.path.join(OUT, "towns.tsv"), "w", encoding="utf-8") as f:
            f.write("name\tref_x\tref_y\tzone_x\tzone_y\n")
            for name in TOWNS_ON_BOTH:
                rx, ry = ref_towns[name]
                zx, zy = zone_pixel(*zone_src[name])
                f.write("%s\t%.2f\t%.2f\t%.2f\t%.2f\n" % (name, rx, ry, zx, zy))
        if os.environ.get("KEEP_WORK"):
            print("work files in", work)
            work = None
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
