#!/usr/bin/python3
"""Decodes a binary map file with Python's struct module alone, block by
block, and prints what the map tests compare:

    map_layout.py FILE

One line per item: "offset <block> <byte offset>" for the start of every
block, then "title", "version", "cell" (a b c alpha beta gamma volume),
"group" (number, symbol, multiplicity), "atoms" (count, then label and
x y z per atom), "grid", "stats", "column" (the first nz values of the
density, rho(1,1,1..nz)), "peaks" (count, then label, symbol, x y z,
occupancy) and "size" (the file's length).
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize("<" + fmt)
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += size
        return values

    def text(self, n):
        return self.take("%ds" % n)[0].decode("latin-1").rstrip(" \0")


def atom_list(r):
    (n,) = r.take("i")
    atoms = []
    for _ in range(n):
        start = r.pos
        label = r.text(20)
        symbol = r.text(2)
        r.pos = start + 38
        x = r.take("3f")
        r.pos = start + 86
        (occ,) = r.take("f")
        r.pos = start + 339
        atoms.append((label, symbol, x, occ))
    return atoms


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data)
    out = []
    out.append("offset title %d" % r.pos)
    title = r.text(80)
    out.append("offset version %d" % r.pos)
    version = r.text(5)
    out.append("offset cell %d" % r.pos)
    cell = r.take("3f3f")
    r.pos = 85 + 288
    (volume,) = r.take("f")
    r.pos = 85 + 297
    out.append("offset group %d" % r.pos)
    (number,) = r.take("i")
    symbol = r.text(20)
    r.text(16 + 12 + 5 + 5 + 5 + 90)
    r.take("i")
    r.text(1 + 2)
    (lcount,) = r.take("i")
    r.take("%df" % (3 * lcount))
    r.text(51 + 80)
    r.take("i3f")
    (_, mult, _) = r.take("3i")
    for _ in range(mult):
        r.take("9i3f")
        r.text(50)
    r.take("6f")
    (worbits,) = r.take("i")
    for _ in range(worbits):
        (c,) = r.take("i")
        r.text(40 + 40 * c)
    out.append("offset atoms %d" % r.pos)
    atoms = atom_list(r)
    out.append("offset files %d" % r.pos)
    r.text(4 * 150)
    r.take("9ii3f")
    out.append("offset variables %d" % r.pos)
    (_, _, _, _, _, _, peak_count) = r.take("ffifffi")
    out.append("offset grid %d" % r.pos)
    nx, ny, nz = r.take("3i")
    rho_min, rho_max = r.take("2f")
    r.take("6f3f")
    mean, sigma = r.take("2f")
    out.append("offset density %d" % r.pos)
    density_start = r.pos
    column = struct.unpack_from("<%df" % nz, data, density_start)
    r.pos = density_start + 4 * nx * ny * nz
    out.append("offset peaks %d" % r.pos)
    peaks = atom_list(r) if peak_count >= 1 else []
    out.append("title %s" % title)
    out.append("version %s" % version)
    out.append("cell " + " ".join("%.6g" % v for v in cell + (volume,)))
    out.append("group %d %s|%d" % (number, symbol, mult))
    out.append("atoms %d" % len(atoms))
    for a in atoms:
        out.append("%s %.6g %.6g %.6g" % (a[0], a[2][0], a[2][1], a[2][2]))
    out.append("grid %d %d %d" % (nx, ny, nz))
    out.append("stats %.9g %.9g %.9g %.9g" % (rho_min, rho_max, mean, sigma))
    out.append("column " + " ".join("%.9g" % v for v in column))
    out.append("peaks %d" % len(peaks))
    for p in peaks:
        out.append("%s %s %.6g %.6g %.6g %.6g" % (p[0], p[1] or "-", p[2][0], p[2][1], p[2][2], p[3]))
    out.append("size %d" % len(data))
    print("\n".join(out))


if __name__ == "__main__":
    main()
