#!/usr/bin/python3
"""Reference data of the Fourier program's tests, computed once with cctbx
(structure factors, symmetry, its own FFT and Patterson maps) and numpy (the
map sums and numpy.fft).

Usage: python3 tools/fourier/make_fourier_references.py
Writes, under fourier/fourier/tests/data/:
  <name>.fou       h k l Fo Fc phase A B of the unique reflections of NaCl
                   (F m -3 m), a P 21/c, a P 63/m and the Si (F d -3 m,
                   origin at -3m) structure, from cctbx's structure factors
                   (Fo = |Fc| times a slow modulation, so that difference
                   maps are not zero; A + iB = Fc)
  <name>.ref       the cell, group, grid, atoms (label x y z and orbit
                   multiplicity from gemmi), then per synthesis kind a line
                   "kind <kind> min max mean sigma" of the whole map (sigma
                   the root of mean square less squared mean) and 64 grid
                   points "i j k value" (grid indices from 1); then "peaks
                   <n>" and per atom "label value": the largest value of the
                   Fc map on a 64 x 64 x 64 grid within 0.5 A of the site
  fft_reference.txt  numpy.fft of fixed inputs: a line "case ..." then
                   selected output values; the inputs follow the rule
                   x(j) = cos(0.37 j + 0.11) + i sin(0.23 j^2 / (n+1)) over
                   the flat index j (first index fastest)
The maps are the electron density in e/A^3,
  rho(x) = (F000 + sum over all h but 0 of F(h) exp(-2 pi i h.x)) / V,
the sum over the whole of reciprocal space: each unique reflection gives
F(h R) = F(h) exp(-2 pi i h.t) for every operator (R, t) and F(-h) =
conj F(h).  A Patterson is
  P(u) = (F000^2 + sum over all h but 0 of |F(h)|^2 cos(2 pi h.u)) / V,
|F|^2 for every index of the Laue class, with no phase.  Both are summed
here directly at the listed points and by numpy.fft over the whole grid,
and checked against cctbx's fft_map (the density) and patterson_map.
"""
import cmath
import math
import os

import gemmi
import numpy as np
from cctbx import crystal, maptbx, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "fourier", "fourier", "tests", "data")

# Atoms at least 2.2 A from every image of another, so that each site is a
# separate maximum of the map.  The group as the control file gives it, and
# as cctbx and gemmi name the same setting.
STRUCTURES = [
    ("nacl", "F m -3 m", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90), 0.9, (32, 32, 32),
     [("Na1", "Na", (0.0, 0.0, 0.0), 1.0), ("Cl1", "Cl", (0.5, 0.5, 0.5), 0.9)]),
    ("p21c", "P 1 21/c 1", "P 1 21/c 1", (7.512, 9.184, 8.093, 90, 104.6, 90), 0.8, (32, 64, 32),
     [("C1", "C", (0.1210, 0.2290, 0.3140), 2.0), ("O1", "O", (0.3520, 0.0530, 0.1820), 2.5),
      ("N1", "N", (0.3980, 0.4020, 0.0960), 1.8), ("S1", "S", (0.8230, 0.1370, 0.4410), 1.2)]),
    ("p63m", "P 63/m", "P 63/m", (9.424, 9.424, 6.879, 90, 90, 120), 0.8, (64, 64, 32),
     [("Ca1", "Ca", (1 / 3, 2 / 3, 0.0), 0.8), ("P1", "P", (0.3980, 0.3690, 0.25), 0.6),
      ("O1", "O", (0.1330, 0.1420, 0.25), 1.0), ("O3", "O", (0.6550, 0.8280, 0.4800), 1.1)]),
]
# Written after the FFT references, with a generator of its own, so that
# the files of the structures above and the FFT references stay as they
# were.
SILICON = ("si", "F d -3 m", "F d -3 m :2", (5.4310, 5.4310, 5.4310, 90, 90, 90), 0.7,
           (32, 32, 32), [("Si1", "Si", (0.125, 0.125, 0.125), 0.5)])
GEMMI_NAMES = {"F d -3 m :2": "F d -3 m:2"}
KINDS = ["fobs", "fcal", "diff", "fosq", "fcsq", "aabb"]
PATTERSONS = ("fosq", "fcsq")
F000 = {"nacl": 112.0, "p21c": 60.0, "p63m": 300.0, "si": 112.0}
PEAK_GRID = (64, 64, 64)


def operators(group):
    ops = []
    for op in group.all_ops():
        r = np.array(op.r().as_double()).reshape(3, 3)
        t = np.array(op.t().as_double())
        ops.append((np.rint(r).astype(int), t))
    return ops


def whole_space(refl, coef, ops, patterson):
    """Every index of reciprocal space that the unique reflections give,
    with its coefficient."""
    full = {}
    for h, c in zip(refl, coef):
        hv = np.array(h)
        for r, t in ops:
            hp = tuple(int(v) for v in hv @ r)
            f = complex(c)
            if not patterson:
                f *= cmath.exp(-2j * math.pi * float(hv @ t))
            full[hp] = f
            full[tuple(-v for v in hp)] = f.conjugate()
    return full


def coefficients(kind, fo, fc, ph, a, b):
    phr = np.radians(ph)
    if kind == "fobs":
        return fo * np.exp(1j * phr)
    if kind == "fcal":
        return fc * np.exp(1j * phr)
    if kind == "diff":
        return (fo - fc) * np.exp(1j * phr)
    if kind == "fosq":
        return fo * fo + 0j
    if kind == "fcsq":
        return fc * fc + 0j
    return a + 1j * b


def origin_term(kind, f000):
    return f000 * f000 if kind in PATTERSONS else f000


def fft_map(full, grid, volume, origin):
    w = np.zeros(grid, dtype=complex)
    for (h, k, l), f in full.items():
        w[h % grid[0], k % grid[1], l % grid[2]] += f
    # sum over h of W(h) exp(-2 pi i h.j / n) is numpy's forward fftn.
    return (np.fft.fftn(w).real + origin) / volume


def direct(full, points, grid, volume, origin):
    idx = np.array(list(full.keys()), dtype=float)
    f = np.array(list(full.values()))
    x = np.array([[p[i] / grid[i] for i in range(3)] for p in points])
    phase = np.exp(-2j * math.pi * (x @ idx.T))
    return ((phase * f[None, :]).real.sum(axis=1) + origin) / volume


def cctbx_map(kind, cs, mset, coef, amplitude, grid, f000):
    """The same map by cctbx, in e/A^3."""
    if kind in PATTERSONS:
        amps = miller.array(mset, data=flex.double(list(amplitude)))
        amps.set_observation_type_xray_amplitude()
        f_patt = amps.patterson_symmetry()
        cg = maptbx.crystal_gridding(cs.unit_cell(), space_group_info=f_patt.space_group_info(),
                                     pre_determined_n_real=grid)
        m = miller.patterson_map(cg, f_patt, f_000=f000)
    else:
        cg = maptbx.crystal_gridding(cs.unit_cell(), space_group_info=cs.space_group_info(),
                                     pre_determined_n_real=grid)
        m = miller.array(mset, data=flex.complex_double(list(coef))).fft_map(
            crystal_gridding=cg, f_000=f000)
    m.apply_volume_scaling()
    return m.real_map_unpadded().as_numpy_array()


def check_same(name, kind, mine, theirs):
    assert mine.shape == theirs.shape, (name, kind, mine.shape, theirs.shape)
    err = np.max(np.abs(mine - theirs))
    assert err < 1e-5 * np.ptp(mine), (name, kind, err, np.ptp(mine))


def site_maxima(rho, grid, cellp, atoms, ops):
    """The largest value of the map within 0.5 A of each site's images."""
    uc = gemmi.UnitCell(*cellp)
    out = []
    for label, _, xyz, _ in atoms:
        best = -1e30
        for r, t in ops:
            p = r @ np.array(xyz) + t
            reach = [int(math.ceil(0.5 / (cellp[i] / grid[i]))) + 1 for i in range(3)]
            centre = [int(round(p[i] * grid[i])) for i in range(3)]
            for di in range(-reach[0], reach[0] + 1):
                for dj in range(-reach[1], reach[1] + 1):
                    for dk in range(-reach[2], reach[2] + 1):
                        g = (centre[0] + di, centre[1] + dj, centre[2] + dk)
                        d = [g[i] / grid[i] - p[i] for i in range(3)]
                        if uc.orthogonalize(gemmi.Fractional(*d)).length() > 0.5:
                            continue
                        best = max(best, rho[g[0] % grid[0], g[1] % grid[1], g[2] % grid[2]])
        out.append((label, best))
    return out


def write_structure(name, symbol, cctbx_symbol, cellp, dmin, grid, atoms, rng):
    cs = crystal.symmetry(unit_cell=cellp, space_group_symbol=cctbx_symbol)
    scatterers = flex.xray_scatterer()
    for label, el, xyz, b in atoms:
        scatterers.append(xray.scatterer(label=label, site=xyz, b=b, scattering_type=el))
    st = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    fcalc = st.structure_factors(d_min=dmin, algorithm="direct").f_calc()
    fcalc = fcalc.sort(by_value="packed_indices")
    refl = list(fcalc.indices())
    data = np.array(list(fcalc.data()))
    fc = np.abs(data)
    ph = np.degrees(np.angle(data)) % 360.0
    mod = np.array([1.0 + 0.08 * math.sin(0.7 * h + 1.3 * k - 0.4 * l) for h, k, l in refl])
    fo = fc * mod
    # Round to what the file holds, so that the references use the file's values.
    fo = np.round(fo, 4)
    fc = np.round(fc, 4)
    ph = np.round(ph, 3) % 360.0
    a = np.round(fc * np.cos(np.radians(ph)), 4)
    b = np.round(fc * np.sin(np.radians(ph)), 4)
    with open(os.path.join(OUT, name + ".fou"), "w") as f:
        f.write("! %s: structure factors from cctbx (d_min %.2f A)\n" % (name, dmin))
        for (h, k, l), o, c, p, aa, bb in zip(refl, fo, fc, ph, a, b):
            f.write("%4d%4d%4d %12.4f %12.4f %10.3f %12.4f %12.4f\n" % (h, k, l, o, c, p, aa, bb))
    volume = cs.unit_cell().volume()
    ops = operators(cs.space_group())
    ggroup = gemmi.SpaceGroup(GEMMI_NAMES.get(cctbx_symbol, cctbx_symbol))
    points = [tuple(int(rng.integers(0, n)) for n in grid) for _ in range(64)]
    amplitude = {"fosq": fo, "fcsq": fc}
    with open(os.path.join(OUT, name + ".ref"), "w") as f:
        f.write("cell %.4f %.4f %.4f %.3f %.3f %.3f\n" % cellp)
        f.write("spgr %s\n" % symbol)
        f.write("grid %d %d %d\n" % grid)
        f.write("f000 %.3f\n" % F000[name])
        f.write("atoms %d\n" % len(atoms))
        for label, el, xyz, _ in atoms:
            images = set()
            for op in ggroup.operations():
                p = op.apply_to_xyz(list(xyz))
                images.add(tuple(round((v % 1.0) % 1.0, 4) % 1.0 for v in p))
            orbit = len(images)
            f.write("%s %.6f %.6f %.6f %d %d\n" % (label, xyz[0], xyz[1], xyz[2], orbit,
                                                 len(ggroup.operations())))
        for kind in KINDS:
            coef = coefficients(kind, fo, fc, ph, a, b)
            full = whole_space(refl, coef, ops, kind in PATTERSONS)
            origin = origin_term(kind, F000[name])
            rho = fft_map(full, grid, volume, origin)
            check_same(name, kind, rho,
                       cctbx_map(kind, cs, fcalc, coef, amplitude.get(kind), grid, F000[name]))
            values = direct(full, points, grid, volume, origin)
            for p, v in zip(points, values):
                assert abs(v - rho[p]) < 1e-6 * max(1.0, np.ptp(rho)), (name, kind, v, rho[p])
            mean = rho.mean()
            sigma = math.sqrt(max(float((rho * rho).mean() - mean * mean), 0.0))
            f.write("kind %s %.6f %.6f %.6f %.6f\n" % (kind, rho.min(), rho.max(), mean, sigma))
            for p, v in zip(points, values):
                f.write("%d %d %d %.6f\n" % (p[0] + 1, p[1] + 1, p[2] + 1, v))
        coef = coefficients("fcal", fo, fc, ph, a, b)
        rho = fft_map(whole_space(refl, coef, ops, False), PEAK_GRID, volume, F000[name])
        check_same(name, "fcal on the peak grid", rho,
                   cctbx_map("fcal", cs, fcalc, coef, None, PEAK_GRID, F000[name]))
        peaks = site_maxima(rho, PEAK_GRID, cellp, atoms, ops)
        f.write("peaks %d\n" % len(peaks))
        for label, v in peaks:
            f.write("%s %.6f\n" % (label, v))


def fft_input(n):
    j = np.arange(n, dtype=float)
    return np.cos(0.37 * j + 0.11) + 1j * np.sin(0.23 * j * j / (n + 1))


def write_fft_reference(rng):
    with open(os.path.join(OUT, "fft_reference.txt"), "w") as f:
        # Three-dimensional grids, numpy's axis order reversed (first index fastest).
        for ext in [(8, 64, 16), (32, 128, 64), (8, 8, 8), (16, 32, 256)]:
            n = ext[0] * ext[1] * ext[2]
            x = fft_input(n).reshape(ext[::-1])
            # The program's backward transform: (1/N) sum F exp(-2 pi i h.j / n) = fftn / N.
            y = np.fft.fftn(x) / n
            picks = [tuple(int(rng.integers(0, e)) for e in ext) for _ in range(40)]
            f.write("case grid %d %d %d %d\n" % (ext[0], ext[1], ext[2], len(picks)))
            for p in picks:
                v = y[p[::-1]]
                f.write("%d %d %d %.9e %.9e\n" % (p[0], p[1], p[2], v.real, v.imag))
        # One-dimensional lengths (1/sqrt(n) forward and the unscaled forward).
        for n in [2, 3, 4, 5, 7, 16, 360, 1000, 1024, 30030]:
            x = fft_input(n)
            y = np.fft.fft(x)
            picks = sorted(set([0, n - 1] + [int(rng.integers(0, n)) for _ in range(12)]))
            f.write("case line %d %d\n" % (n, len(picks)))
            for p in picks:
                f.write("%d %.9e %.9e\n" % (p, y[p].real, y[p].imag))
        # 6 x 5 x 4 over dimensions 3 and 1, scaled by 1/sqrt(24).
        ext = (6, 5, 4)
        x = fft_input(120).reshape(ext[::-1])
        y = np.fft.fftn(x, axes=(0, 2)) / math.sqrt(24.0)
        f.write("case dims 6 5 4 120\n")
        for k in range(4):
            for jj in range(5):
                for i in range(6):
                    v = y[k, jj, i]
                    f.write("%d %d %d %.9e %.9e\n" % (i, jj, k, v.real, v.imag))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261227)
    for s in STRUCTURES:
        write_structure(*s, rng)
    write_fft_reference(rng)
    write_structure(*SILICON, np.random.default_rng(20261228))


if __name__ == "__main__":
    main()
