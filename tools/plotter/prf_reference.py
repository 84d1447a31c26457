#!/usr/bin/python3
"""Reference parser of the refinement program's profile files (".prf"),
independent of the plotter's reader: numpy reads the columns of every
layout (the tabbed layouts +3 and -3, the older "3111" layout of value
blocks, the integrated-intensity and the pair-distribution layouts) and
prints what a plotter should show of the file:

    P <x> <yobs> <ycalc>          one line per point, x corrected for the
                                  zero and position shifts of the header
    R <pos> <phase> <h> <k> <l> <kvec> <code>
    L <label>                     after each R line

Positions are corrected like x.  A reflection belongs to the phase whose
tick row lies nearest to its tick value (rows step = trunc(max(I)/16)
apart, phase 1 at 0).  The reflection code packs phase, h, k and l as
c * 2^27 + 2^24 + (h+128) * 65536 + (k+128) * 256 + (l+128), c the phase
for phases 1 to 8 and 8 - phase above.

With --fixtures DIR it writes the integrated-intensity and
pair-distribution fixtures of the plotter's tests (made up from a small
cubic cell with numpy), each with its reference beside it (".ref").

Run: tools/plotter/prf_reference.py file.prf > file.ref
     tools/plotter/prf_reference.py --fixtures plotter/dravelin/tests/data
"""
import math
import os
import sys

import numpy as np

F32 = np.float32


def shift(x, glb1, glb8, glb9, tof):
    x = F32(x)
    if tof:
        return F32(glb1)
    half = F32(F32(0.5) * x * F32(math.pi / 180.0))
    return F32(F32(glb1) + F32(glb8) * F32(np.cos(half)) + F32(glb9) * F32(np.sin(half)))


def code(phase, h, k, l):
    c = phase if phase <= 8 else 8 - phase
    v = c * 134217728 + 16777216 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v


def label(h, k, l, phase, vec=None):
    s = " (%3d%3d%3d) ph:%2d" % (h, k, l, phase)
    if vec is not None:
        s += ", nvk[%7.4f%7.4f%7.4f]" % tuple(vec)
    return s


def nearest_phase(tick, step, nphases):
    rows = -np.arange(max(nphases, 1)) * float(step)
    return int(np.argmin(np.abs(rows - tick))) + 1


def ints(tokens, n):
    return [int(t) for t in tokens[:n]]


def current(lines):
    head = lines[1].split()
    nphases, npts = int(head[0]), int(head[1])
    vals = [float(t) for t in head[2:7]]
    glb1, glb8, glb9 = vals[2], vals[3], vals[4]
    tof = (len(head) == 7 and glb8 > 10.0) or (len(head) == 8 and int(head[7]) == 1)
    at = 2
    tokens = []
    need = 2 * min(nphases, 8) + (1 if nphases <= 8 else 0)
    while len(tokens) < need:
        tokens += lines[at].split()
        at += 1
    counts = ints(tokens, need)
    if nphases > 8:
        rest = nphases - 8
        tokens = []
        while len(tokens) < 2 * rest + 1:
            tokens += lines[at].split()
            at += 1
        c2 = ints(tokens, 2 * rest + 1)
        ic = counts[:8] + c2[:rest]
        nvk = counts[8:16] + c2[rest:2 * rest]
        nexcl = c2[-1]
    else:
        ic = counts[:nphases]
        nvk = counts[nphases:2 * nphases]
        nexcl = counts[-1]
    vectors = []
    for p in range(nphases):
        vp = []
        for _ in range(nvk[p]):
            vp.append([float(t) for t in lines[at].split()[:3]])
            at += 1
        vectors.append(vp)
    at += nexcl
    heading = lines[at].rstrip()
    at += 1
    minus = len(heading) == 52
    nref = sum(ic)
    x, yo, yc, refl = [], [], [], []
    for i in range(npts):
        cols = lines[at + i].split("\t")
        x.append(float(cols[0]))
        yo.append(float(cols[1]))
        yc.append(float(cols[2]))
        if minus and i < min(npts, nref):
            hkl = cols[7].strip().strip("()").split()
            refl.append((float(cols[5]), int(cols[6]), ints(hkl, 3), int(cols[8].split()[0])))
    at += npts
    if not minus:
        for j in range(nref):
            cols = lines[at + j].split("\t")
            hkl = cols[6].strip().strip("()").split()
            refl.append((float(cols[0]), int(cols[5]), ints(hkl, 3), int(cols[7][0:3])))
    x = np.array(x, dtype=F32)
    yo = np.array(yo, dtype=F32)
    yc = np.array(yc, dtype=F32)
    xs = np.array([F32(v - shift(v, glb1, glb8, glb9, tof)) for v in x], dtype=F32)
    step = int(F32(max(yo.max(), yc.max())) * F32(0.0625))
    out = []
    for pos, tick, hkl, kv in refl:
        ph = nearest_phase(tick, step, nphases)
        p = F32(F32(pos) - shift(F32(pos), glb1, glb8, glb9, tof))
        vec = vectors[ph - 1][kv - 1] if kv > 0 else None
        out.append((p, ph, hkl, kv, code(ph, *hkl), label(*hkl, ph, vec)))
    return xs, yo, yc, out


def old(lines):
    thmax, thmin, step = float(lines[2][0:8]), float(lines[2][8:16]), float(lines[2][16:24])
    l4 = lines[3]
    nphases, npts = int(l4[0:3]), int(l4[3:10])
    glb1, glb8, glb9 = (float(l4[30 + 10 * k:40 + 10 * k]) for k in range(3))
    at = 4

    def fields(line, w, n):
        return [line[k * w:(k + 1) * w] for k in range(n)]

    first = min(nphases, 8)
    c1 = [int(f) for f in fields(lines[at].ljust(200), 5, 2 * first)]
    at += 1
    ic, nvk = c1[:first], c1[first:]
    if nphases > 8:
        rest = nphases - 8
        c2 = [int(f or 0) for f in fields(lines[at].ljust(200), 5, 2 * rest)]
        at += 1
        ic += c2[:rest]
        nvk += c2[rest:]
    nref = sum(ic)

    def block(n, per, w, skip):
        vals = []
        nonlocal at
        while len(vals) < n:
            line = lines[at].ljust(per * (w + skip))
            at += 1
            for k in range(per):
                if len(vals) < n:
                    vals.append(line[k * (w + skip):k * (w + skip) + w])
        return vals

    yo = np.array([float(v) for v in block(npts, 8, 7, 1)], dtype=F32)
    yc = np.array([float(v) for v in block(npts, 8, 7, 1)], dtype=F32)
    codes = [int(v) for v in block(nref, 8, 10, 0)]
    pos = [float(v) for v in block(nref, 10, 8, 0)]
    nexcl = int(lines[at][0:8])
    at += 1 + nexcl
    vectors = [[] for _ in range(nphases)]
    kvec = [0] * nref
    if sum(nvk):
        for p in range(nphases):
            for _ in range(nvk[p]):
                vectors[p].append([float(t) for t in lines[at].split()[:3]])
                at += 1
        kvec = [int(v) for v in block(nref, 24, 3, 0)]
    xs = []
    for i in range(npts):
        xv = F32(F32(i) * F32(step) + F32(thmin))
        xs.append(F32(xv - shift(xv, glb1, glb8, glb9, False)))
    out = []
    for j, c in enumerate(codes):
        q = int(c / 134217728)
        ph = 8 - q if q < 0 else q
        a = abs(c)
        h, k, l = (a // 65536) % 256 - 128, (a // 256) % 256 - 128, a % 256 - 128
        vec = vectors[ph - 1][kvec[j] - 1] if kvec[j] > 0 else None
        out.append((F32(pos[j]), ph, [h, k, l], kvec[j], c, label(h, k, l, ph, vec)))
    return np.array(xs, dtype=F32), yo, yc, out


def mono(lines):
    rows = [l.split() for l in lines[2:]]
    xs = np.array([float(r[0]) for r in rows], dtype=F32)
    yo = np.array([float(r[1]) for r in rows], dtype=F32)
    yc = np.array([float(r[2]) for r in rows], dtype=F32)
    out = []
    for j, r in enumerate(rows):
        h, k, l = (int(t) for t in r[5:8])
        out.append((xs[j], 1, [h, k, l], 0, code(1, h, k, l), label(h, k, l, 1)))
    return xs, yo, yc, out


def pdf(lines, where):
    at = 2
    pairs = []
    while "Pairs" in lines[at]:
        t = lines[at]
        pairs.append(t[t.index(":") + 1:].strip() if ":" in t else t.strip())
        at += 1
    npts = int(lines[at].split(":", 1)[1].split()[0])
    data = np.array([[float(v) for v in l.split()[:4]] for l in lines[at + 3:at + 3 + npts]],
                    dtype=F32)
    xs = data[:, 0]
    yo = data[:, 1] * F32(1000.0)
    yc = data[:, 3] * F32(1000.0)
    out = []
    for k, name in enumerate(pairs, 1):
        if not name:
            continue
        path = name if os.path.exists(name) else os.path.join(where, name)
        if not os.path.exists(path):
            continue
        r = open(path).read().splitlines()
        nph = int(r[1].split(":", 1)[1].split()[0])
        counts = [int(r[3 + m][0:8]) for m in range(nph)]
        at2 = 3 + nph
        for m in range(nph):
            phase_name = r[at2 + 1].split()[0]
            at2 += 3
            for _ in range(counts[m]):
                v = r[at2].split()
                at2 += 1
                d, mult = F32(float(v[1])), int(v[3])
                out.append((d, k, [0, 0, 0], 0, m + 1,
                            " d=%8.4f %s mult=%4d" % (d, phase_name, mult)))
    return xs, yo, yc, out


def parse(path):
    lines = open(path).read().splitlines()
    if lines[1].startswith("3111"):
        return old(lines)
    if lines[1].startswith(" Sin"):
        return mono(lines)
    if lines[1].startswith("# R "):
        return pdf(lines, os.path.dirname(path))
    return current(lines)


def report(path, out=sys.stdout):
    xs, yo, yc, refl = parse(path)
    for i in range(len(xs)):
        out.write("P %.9g %.9g %.9g\n" % (xs[i], yo[i], yc[i]))
    for pos, ph, hkl, kv, c, lab in refl:
        out.write("R %.9g %d %d %d %d %d %d\n" % (pos, ph, hkl[0], hkl[1], hkl[2], kv, c))
        out.write("L %s\n" % lab)


def fixtures(d):
    """A cubic cell (a = 4.2 A) with Cu K-alpha: the integrated intensities
    of its first reflections, and a pair-distribution curve with two
    reflection files (the second names two phases)."""
    a, lam = 4.2, 1.5406
    hkls = [(1, 0, 0), (1, 1, 0), (1, 1, 1), (2, 0, 0), (2, 1, 0), (2, 1, 1), (2, 2, 0)]
    with open(os.path.join(d, "cubic_mono.prf"), "w") as f:
        f.write("Integrated intensities of a cubic cell\n")
        f.write(" Sin(theta)/lambda   Iobs   Icalc   Sigma  Dif   h   k   l\n")
        for n, (h, k, l) in enumerate(hkls):
            dsp = a / math.sqrt(h * h + k * k + l * l)
            s = 1.0 / (2.0 * dsp)
            ic = 1000.0 * np.exp(-2.0 * s * s) / (n + 1)
            io = ic * (1.0 + 0.03 * ((-1) ** n))
            f.write("%10.5f %12.3f %12.3f %10.3f %10.3f %4d %4d %4d\n"
                    % (s, io, ic, math.sqrt(io), io - ic, h, k, l))
    r = np.linspace(0.5, 10.0, 96)
    g = np.exp(-(r - 2.97) ** 2 / 0.02) + 0.5 * np.exp(-(r - 4.2) ** 2 / 0.03) - 0.2
    gc = g * 0.98 + 0.001
    with open(os.path.join(d, "cubic_pdf.prf"), "w") as f:
        f.write("Pair distribution of a cubic cell\n")
        f.write("# R  G(R) obs and calc\n")
        f.write("! Pairs file : cubic_pairs_a.hkl\n")
        f.write("! Pairs file :\n")
        f.write("! Pairs file : cubic_pairs_b.hkl\n")
        f.write("! Number of points: %d\n" % len(r))
        f.write("!\n#   R      Gobs     Sigma     Gcalc\n")
        for i in range(len(r)):
            f.write("%9.4f %12.6f %12.6f %12.6f\n" % (r[i], g[i], 0.0125, gc[i]))
    for name, phases in (("cubic_pairs_a.hkl", [("Cubic-A", 3)]),
                         ("cubic_pairs_b.hkl", [("Cubic-B", 2), ("Cubic-C", 4)])):
        with open(os.path.join(d, name), "w") as f:
            f.write("Reflections of the pair-distribution fit\n")
            f.write("Number of phases: %d\n" % len(phases))
            f.write("Reflections per phase\n")
            for _, n in phases:
                f.write("%8d\n" % n)
            for m, (pname, n) in enumerate(phases):
                f.write("-------------\n  %s  phase %d\n   No.  d-spacing  2theta  mult\n"
                        % (pname, m + 1))
                for j, (h, k, l) in enumerate(hkls[:n]):
                    dsp = a * (1.0 + 0.01 * m) / math.sqrt(h * h + k * k + l * l)
                    f.write("%6d %10.5f %10.4f %5d\n" % (j + 1, dsp, 0.0, 6 + 2 * j))
    for name in ("cubic_mono.prf", "cubic_pdf.prf"):
        with open(os.path.join(d, name[:-4] + ".ref"), "w") as out:
            report(os.path.join(d, name), out)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--fixtures":
        fixtures(sys.argv[2])
    else:
        report(sys.argv[1])
