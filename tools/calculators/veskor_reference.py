#!/usr/bin/python3
"""Reference data of the space-group checker's tests.

    tools/calculators/veskor_reference.py

cctbx computes the intensities of three structures on every hkl of a box
(the structure expanded to P 1, so that the absent reflections come out
as zero):  a P 21/c and a C 2/c single crystal (|F|^2, sigma 0.02 |F|^2 +
1) and the extracted powder intensities of a Pnma phase (m |F|^2 of each
unique reflection, with 2theta and a Caglioti FWHM).  The reflections
are written in the checker's formats: SHELX (P 21/c), free format
(C 2/c), CIF reflection loops written by gemmi (P 21/c) and by PyCifRW
(C 2/c, its wavelength in loop form) and the powder intensity file (Pnma).

For the expected verdicts, the Hall symbol of every row of the library's
settings table (read from library/symmetry/orbx_group_tables_settings.inc)
is given to gemmi, whose is_systematically_absent says which reflections
the setting forbids.  Where the run has a cell, a row whose rotations do not
keep the cell's metric tensor (|R'GR - G| above 0.01 sqrt(G_ii G_jj)) is not
tested.  A row is accepted when no good reflection that it forbids lies
above the threshold, for single-crystal data when at most one does (an
outlier), its score being its consistent absences less 1 for an outlier;
of each space-group number the first row of the
best score (then fewer outliers) is kept, and the kept rows are ranked by
the score (highest first), fewer outliers, for powder data fewer distinct
sin(theta)/lambda values of the row's unique allowed reflections up to the
maximum angle (merit = largest / own); equal keys keep the table order.

Noisy data: single-crystal intensities of twenty structures of as many
groups (every crystal system), cctbx's |F|^2 with Gaussian noise of sigma
0.02 |F|^2 + 1 (numpy, fixed seed) and one reflection that the group
forbids observed at 6 % of the strongest; powder intensities of a Pa -3
structure and of a P 31 2 1 structure on its hexagonal cell.  Each of these
says in its first line which group is the true one and the score it must
get at the top of the list (gemmi's absences of the true group).

Writes calculators/veskor/tests/data/<name>.<hkl|int|cif> and
<name>.expected:  table position, space-group number, absences, peaks,
outliers (after a first line "true <number> <score> cell <6 values>" for the
noisy and powder data).
"""
import math
import os
import re

import gemmi
import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "calculators", "veskor", "tests", "data")
TABLE = os.path.join(ROOT, "library", "symmetry", "orbx_group_tables_settings.inc")

RANGES = {"M": (15, 162), "O": (163, 409), "T": (410, 494), "R": (495, 526), "H": (527, 553),
          "C": (554, 612)}
THRESHOLD = 3.0
NSIG = 3.0


def table_rows():
    rows = []
    pat = re.compile(r'^\s*\{\s*(\d+),')
    with open(TABLE) as f:
        for line in f:
            m = pat.match(line)
            if m:
                # The C strings, a double prime written \" in them.
                hm, hall = [t.replace('\\"', '"') for t in
                            re.findall(r'"((?:[^"\\]|\\.)*)"', line)[:2]]
                rows.append((int(m.group(1)), hm, hall))
    assert len(rows) == 612, len(rows)
    return rows


def structure(symbol, cell, atoms):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sc = flex.xray_scatterer()
    for label, el, x, y, z, b in atoms:
        sc.append(xray.scatterer(label=label, site=(x, y, z), b=b, scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    return xs


def box_intensities(xs, hmax, dmin):
    p1 = xs.expand_to_p1()
    idx = flex.miller_index()
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(0, hmax[1] + 1):
            for l in range(0, hmax[2] + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                if p1.unit_cell().d((h, k, l)) < dmin:
                    continue
                idx.append((h, k, l))
    ms = miller.set(crystal_symmetry=p1.crystal_symmetry(), indices=idx, anomalous_flag=False)
    f = ms.structure_factors_from_scatterers(xray_structure=p1, algorithm="direct").f_calc()
    return [(tuple(i), abs(v) ** 2) for i, v in zip(f.indices(), f.data())]


OUTLIER_COST = 1
METRIC_TOLERANCE = 0.01


def keeps_metric(ops, cell):
    orth = np.array(gemmi.UnitCell(*cell).orth.mat.tolist())
    g = orth.T @ orth  # the metric tensor
    scale = np.sqrt(np.outer(np.diag(g), np.diag(g)))
    for op in ops.sym_ops:
        r = np.array(op.rot) / gemmi.Op.DEN
        if np.any(np.abs(r.T @ g @ r - g) > METRIC_TOLERANCE * scale):
            return False
    return True


def key(c, powder):
    """c: [position, number, absences, peaks, outliers]; smaller sorts first."""
    return (-(c[2] - OUTLIER_COST * c[4]), c[4], c[3] if powder else 0)


def counts(refl, ops, powder):
    """The consistent absences and the outliers (beyond 1: 2) of a group."""
    minimum = 0.01 * THRESHOLD * max(r[1] for r in refl)
    absences = outliers = 0
    for hkl, inten, sig, good in refl:
        if powder and not good:
            continue
        if not ops.is_systematically_absent(list(hkl)):
            continue
        if not powder and not good:
            absences += 1
        elif inten < minimum:
            absences += 1
        elif inten > minimum:
            outliers += 1
            if outliers > 1:
                break
    return absences, outliers


def verdicts(refl, rows, first, last, powder, cell=None, peaks=None):
    """refl: (hkl, I, sigma, good).  The kept rows in the order of their
    number's first acceptance."""
    kept = {}
    order = []
    for p in range(first, last + 1):
        number, hm, hall = rows[p - 1]
        ops = gemmi.symops_from_hall(hall)
        if cell is not None and not keeps_metric(ops, cell):
            continue
        absences, outliers = counts(refl, ops, powder)
        if outliers > (0 if powder else 1):
            continue
        c = [p, number, absences, peaks(hall) if powder else 0, outliers]
        if number not in kept:
            kept[number] = c
            order.append(number)
        elif key(c, False) < key(kept[number], False):
            kept[number] = c
    accepted = [kept[n] for n in order]
    accepted.sort(key=lambda c: key(c, powder))
    return accepted


def peak_count(hall, cell, s_max):
    ops = gemmi.symops_from_hall(hall)
    gcell = gemmi.UnitCell(*cell)
    seen = set()
    svals = []
    n = [int(math.ceil(2 * s_max * x)) + 1 for x in cell[:3]]
    for h in range(-n[0], n[0] + 1):
        for k in range(-n[1], n[1] + 1):
            for l in range(-n[2], n[2] + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = 0.5 / gcell.calculate_d([h, k, l])
                if s < 0.01 or s > s_max:
                    continue
                if ops.is_systematically_absent([h, k, l]):
                    continue
                eq = set()
                for op in ops:
                    m = op.apply_to_hkl([h, k, l])
                    eq.add(tuple(m))
                    eq.add(tuple(-x for x in m))
                key = min(eq)
                if key in seen:
                    continue
                seen.add(key)
                svals.append(s)
    svals.sort()
    peaks = 1
    for a, b in zip(svals, svals[1:]):
        if b - a >= 1e-4:
            peaks += 1
    return peaks


def write_expected(name, accepted, powder, header=None):
    with open(os.path.join(OUT, name + ".expected"), "w") as f:
        if header:
            f.write(header + "\n")
        for p, number, absences, peaks, outliers in accepted:
            f.write("%d %d %d %d %d\n" % (p, number, absences, peaks, outliers))


def single_crystal(name, symbol, cell, atoms, rows, system, writer):
    xs = structure(symbol, cell, atoms)
    data = box_intensities(xs, (6, 6, 6), 0.9)
    refl = []
    for hkl, f2 in data:
        sig = 0.02 * f2 + 1.0
        refl.append((hkl, f2, sig, f2 > NSIG * sig))
    writer(name, refl)
    acc = verdicts(refl, rows, *RANGES[system], powder=False)
    write_expected(name, acc, False)


def write_hkl(name, refl, layout):
    """SHELX layout ("%4d%4d%4d%8.2f%8.2f") or free format ("%d %d %d %.2f %.2f")."""
    with open(os.path.join(OUT, name + ".hkl"), "w") as f:
        for (h, k, l), i, s, _ in refl:
            f.write(layout % (h, k, l, round(i, 2), round(s, 2)) + "\n")


def write_shelx(name, refl):
    write_hkl(name, refl, "%4d%4d%4d%8.2f%8.2f")


def write_free(name, refl):
    write_hkl(name, refl, "%d %d %d %.2f %.2f")


def write_cif(name, refl, cell, wavelength):
    doc = gemmi.cif.Document()
    b = doc.add_new_block(name)
    b.set_pair("_cell_length_a", "%.4f" % cell[0])
    b.set_pair("_cell_length_b", "%.4f" % cell[1])
    b.set_pair("_cell_length_c", "%.4f" % cell[2])
    b.set_pair("_cell_angle_alpha", "%.3f" % cell[3])
    b.set_pair("_cell_angle_beta", "%.3f" % cell[4])
    b.set_pair("_cell_angle_gamma", "%.3f" % cell[5])
    b.set_pair("_symmetry_cell_setting", "'monoclinic'")
    b.set_pair("_symmetry_space_group_name_H-M", "'P 21/c'")
    b.set_pair("_diffrn_radiation_wavelength", "%.5f" % wavelength)
    loop = b.init_loop("_refln_", ["index_h", "index_k", "index_l", "F_squared_meas",
                                   "F_squared_sigma"])
    for (h, k, l), i, s, _ in refl:
        loop.add_row([str(h), str(k), str(l), "%.2f" % round(i, 2), "%.2f" % round(s, 2)])
    doc.write_file(os.path.join(OUT, name + ".cif"))


def write_pycifrw(name, refl, cell, wavelength):
    """The same reflection loop written by PyCifRW, the wavelength in loop form."""
    from CifFile import CifBlock, CifFile
    b = CifBlock()
    for item, v in zip(("_cell_length_a", "_cell_length_b", "_cell_length_c",
                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"), cell):
        b[item] = "%.4f" % v
    b["_symmetry_cell_setting"] = "monoclinic"
    b["_diffrn_radiation_wavelength"] = ["%.5f" % wavelength]
    b["_diffrn_radiation_wavelength_id"] = ["a"]
    b.CreateLoop(["_diffrn_radiation_wavelength", "_diffrn_radiation_wavelength_id"])
    cols = {"_refln_index_h": [], "_refln_index_k": [], "_refln_index_l": [],
            "_refln_F_squared_meas": [], "_refln_F_squared_sigma": []}
    for (h, k, l), i, s, _ in refl:
        cols["_refln_index_h"].append(str(h))
        cols["_refln_index_k"].append(str(k))
        cols["_refln_index_l"].append(str(l))
        cols["_refln_F_squared_meas"].append("%.2f" % round(i, 2))
        cols["_refln_F_squared_sigma"].append("%.2f" % round(s, 2))
    for item, v in cols.items():
        b[item] = v
    b.CreateLoop(list(cols))
    f = CifFile()
    f[name] = b
    with open(os.path.join(OUT, name + ".cif"), "w") as out:
        out.write(str(f))


def powder_data(rows, name, title, symbol, cell, atoms, system, laue, true_hall=None):
    """Extracted intensities of every reflection of the Laue class's unit,
    absent ones too, in the checker's powder format; the expected list."""
    xs = structure(symbol, cell, atoms)
    wavelength, tth_max, dfwh = 1.5406, 60.0, 1.5
    u, v, w = 0.004, -0.004, 0.006
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False,
                          d_min=wavelength / (2 * math.sin(math.radians(tth_max / 2 + 5))))
    f = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    mult = ms.multiplicities().data()
    full = miller.build_set(crystal.symmetry(unit_cell=cell, space_group_symbol=laue),
                            anomalous_flag=False, d_min=ms.d_min())
    fdict = {tuple(i): (abs(x) ** 2, m) for i, x, m in zip(f.indices(), f.data(), mult)}
    lst = []
    for i in full.indices():
        i = tuple(i)
        d = xs.unit_cell().d(i)
        tth = 2 * math.degrees(math.asin(wavelength / (2 * d)))
        t = math.tan(math.radians(tth / 2))
        fwhm = math.sqrt(u * t * t + v * t + w)
        f2, m = fdict.get(i, (0.0, 0))
        lst.append((tth, i, m * f2, fwhm))
    lst.sort()
    lst = [x for x in lst if x[0] < tth_max + 3]
    # Goodness over the list as written (2theta of four decimals).
    rec = [(round(t, 4), h, round(i, 4), round(fw, 4)) for t, h, i, fw in lst]
    n = len(rec)
    keep = [r for r in rec if r[0] <= tth_max + dfwh * r[3]]
    good = [False] * len(keep)
    good[0] = True
    for j in range(1, len(keep) - 1):
        s = dfwh * (keep[j - 1][3] + keep[j][3] + keep[j + 1][3]) / 3.0
        good[j] = keep[j][0] - s > keep[j - 1][0] and keep[j + 1][0] - s > keep[j][0]
    with open(os.path.join(OUT, name + ".int"), "w") as f:
        f.write(title + "\n")
        f.write("%d  reflections\n" % n)
        for t, (h, k, l), i, fw in rec:
            f.write("%4d%4d%4d%4d%14.4f%12.4f%10.4f%9.4f\n" % (h, k, l, 1, i, math.sqrt(i) + 1.0, t, fw))
    refl = [(r[1], r[2], 0.0, g) for r, g in zip(keep, good)]
    s_max = math.sin(math.radians(tth_max / 2)) / wavelength
    acc = verdicts(refl, rows, *RANGES[system], powder=True, cell=cell,
                   peaks=lambda hall: peak_count(hall, cell, s_max))
    header = None
    if true_hall:
        header = true_line(refl, acc, true_hall, True, cell)
    write_expected(name, acc, True, header)


def true_line(refl, accepted, hall, powder, cell):
    """The true group's number and score, which the top of the list must
    have; checked here on the list the rules give."""
    ops = gemmi.symops_from_hall(hall)
    number = gemmi.find_spacegroup_by_ops(ops).number
    absences, outliers = counts(refl, ops, powder)
    score = absences - OUTLIER_COST * outliers
    top = accepted[0][2] - OUTLIER_COST * accepted[0][4]
    mine = [c for c in accepted if c[1] == number]
    assert mine and mine[0][2] - OUTLIER_COST * mine[0][4] == score == top, (hall, score, top)
    return "true %d %d cell %s" % (number, score, " ".join("%.4f" % x for x in cell))


def powder(rows):
    powder_data(rows, "pnma_powder",
                "Pattern of a Pnma perovskite, Lambda: 1.5406  CELL: 7.4800 5.6200 5.3300 90 90 90",
                "P n m a", (7.48, 5.62, 5.33, 90.0, 90.0, 90.0),
                [("Ca", "Ca", 0.0350, 0.25, 0.9900, 0.5), ("Ti", "Ti", 0.0, 0.0, 0.5, 0.4),
                 ("O1", "O", 0.4900, 0.25, 0.0700, 0.6), ("O2", "O", 0.2900, 0.0370, 0.7100, 0.6)],
                "O", "P m m m")
    # Pyrite: the glides of P a -3 against those of P n -3; quartz on its
    # hexagonal cell, where the settings on rhombohedral axes do not fit.
    powder_data(rows, "pa-3_powder", "Pattern of pyrite, P a -3", "P a -3",
                (5.417, 5.417, 5.417, 90.0, 90.0, 90.0),
                [("Fe", "Fe", 0.0, 0.0, 0.0, 0.3), ("S", "S", 0.385, 0.385, 0.385, 0.4)],
                "C", "P m -3", "-P 2ac 2ab 3")
    powder_data(rows, "p3121_powder", "Pattern of quartz, P 31 2 1", "P 31 2 1",
                (4.913, 4.913, 5.405, 90.0, 90.0, 120.0),
                [("Si", "Si", 0.4697, 0.0, 1.0 / 3.0, 0.5), ("O", "O", 0.4135, 0.2669, 0.2858, 0.7)],
                "R", "P -3 m 1", "P 31 2\"")


# Twenty groups of every system: symbol, system, cell.  Their structures
# are three atoms at random general positions.
NOISY = [
    ("P 1 21/c 1", "M", (6.1, 7.3, 8.2, 90, 104.5, 90)),
    ("C 1 2/c 1", "M", (9.7, 8.9, 5.3, 90, 105.8, 90)),
    ("P 1 21 1", "M", (5.6, 6.4, 7.1, 90, 98.2, 90)),
    ("P 21 21 21", "O", (5.5, 6.7, 7.9, 90, 90, 90)),
    ("P n m a", "O", (7.5, 5.6, 5.3, 90, 90, 90)),
    ("P b c a", "O", (8.1, 8.9, 9.6, 90, 90, 90)),
    ("F d d d:2", "O", (8.2, 9.4, 10.3, 90, 90, 90)),
    ("C m c m", "O", (6.3, 8.7, 5.9, 90, 90, 90)),
    ("I b a m", "O", (7.4, 8.3, 6.2, 90, 90, 90)),
    ("P 4/n c c:2", "T", (7.2, 7.2, 9.1, 90, 90, 90)),
    ("I 41/a m d:2", "T", (6.6, 6.6, 9.4, 90, 90, 90)),
    ("P 42/n m c:2", "T", (6.9, 6.9, 7.7, 90, 90, 90)),
    ("P 4 21 2", "T", (6.4, 6.4, 5.8, 90, 90, 90)),
    ("P -3 c 1", "R", (6.1, 6.1, 8.9, 90, 90, 120)),
    ("R -3 c:H", "R", (5.0, 5.0, 13.7, 90, 90, 120)),
    ("P 63/m m c", "H", (5.3, 5.3, 8.4, 90, 90, 120)),
    ("P 61 2 2", "H", (5.4, 5.4, 9.6, 90, 90, 120)),
    ("P a -3", "C", (6.4, 6.4, 6.4, 90, 90, 90)),
    ("I a -3 d", "C", (9.8, 9.8, 9.8, 90, 90, 90)),
    ("F d -3 m:2", "C", (8.9, 8.9, 8.9, 90, 90, 90)),
]


def noisy_name(symbol):
    return "noisy_" + re.sub(r"[^a-z0-9]+", "", symbol.lower().replace("-", "m").replace("/", "_"))


def noisy(rows):
    rng = np.random.default_rng(20240689)
    for symbol, system, cell in NOISY:
        atoms = [(el + str(i), el, *rng.uniform(0.02, 0.98, 3), 0.5)
                 for i, el in enumerate(("Fe", "S", "O"))]
        xs = structure(symbol, cell, atoms)
        ops = gemmi.SpaceGroup(symbol).operations()
        data = box_intensities(xs, (5, 5, 5), 1.0)
        imax = max(f2 for _, f2 in data)
        refl = []
        for hkl, f2 in data:
            sig = 0.02 * f2 + 1.0
            obs = f2 + rng.normal(0.0, sig)
            refl.append([hkl, obs, sig])
        # One reflection that the group forbids, seen at 6 % of the
        # strongest: above three sigma and above the threshold.
        forbidden = [i for i, r in enumerate(refl) if ops.is_systematically_absent(list(r[0]))]
        refl[forbidden[int(rng.integers(len(forbidden)))]][1] = 0.06 * imax
        refl = [(h, round(i, 2), round(s, 2), round(i, 2) > NSIG * round(s, 2)) for h, i, s in refl]
        name = noisy_name(symbol)
        write_free(name, refl)
        acc = verdicts(refl, rows, *RANGES[system], powder=False, cell=cell)
        hall = gemmi.SpaceGroup(symbol).hall
        write_expected(name, acc, False, true_line(refl, acc, hall, False, cell) + " system " + system)


# name, symbol, cell, atoms, writer of the hkl file, name and writer of
# the CIF of the same reflections, its wavelength.
SINGLE_CRYSTALS = [
    ("p21c", "P 1 21/c 1", (5.91, 7.42, 8.13, 90.0, 104.3, 90.0),
     [("Fe", "Fe", 0.2100, 0.1300, 0.3300, 0.5), ("S", "S", 0.6200, 0.3700, 0.0800, 0.6),
      ("O1", "O", 0.0700, 0.4100, 0.2200, 0.9), ("O2", "O", 0.4400, 0.8800, 0.3700, 0.9)],
     write_shelx, "p21c_cif", write_cif, 0.71073),
    ("c2c", "C 1 2/c 1", (9.71, 8.92, 5.25, 90.0, 105.8, 90.0),
     [("Ca", "Ca", 0.0, 0.3000, 0.25, 0.5), ("Si", "Si", 0.2860, 0.0930, 0.2280, 0.4),
      ("O1", "O", 0.1150, 0.0870, 0.1420, 0.6), ("O2", "O", 0.3610, 0.2500, 0.3180, 0.6)],
     write_free, "c2c_pycifrw", write_pycifrw, 1.54056),
    # Monoclinic settings other than the standard one: the unique axis c,
    # and C 2/c in its I setting (no CIF of these).
    ("p1121a", "P 1 1 21/a", (5.2, 5.4, 5.6, 90.0, 90.0, 98.0),
     [("Zn", "Zn", 0.1200, 0.2100, 0.0500, 0.6), ("O1", "O", 0.4100, 0.3300, 0.2200, 0.8),
      ("O2", "O", 0.7300, 0.0900, 0.3600, 0.8)],
     write_shelx, None, None, None),
    ("i12a1", "I 1 2/a 1", (9.35, 8.92, 5.25, 90.0, 95.2, 90.0),
     [("Ca", "Ca", 0.25, 0.3000, 0.0, 0.5), ("Si", "Si", 0.2860, 0.0930, 0.2280, 0.4),
      ("O1", "O", 0.1150, 0.0870, 0.1420, 0.6), ("O2", "O", 0.3610, 0.2500, 0.3180, 0.6)],
     write_free, None, None, None),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    rows = table_rows()
    for name, symbol, cell, atoms, writer, cif_name, cif_writer, wavelength in SINGLE_CRYSTALS:
        single_crystal(name, symbol, cell, atoms, rows, "M", writer)
        if cif_writer is None:
            continue
        xs = structure(symbol, cell, atoms)
        refl = [(hkl, f2, 0.02 * f2 + 1.0, False) for hkl, f2 in box_intensities(xs, (6, 6, 6), 0.9)]
        cif_writer(cif_name, refl, cell, wavelength)
    powder(rows)
    noisy(rows)


if __name__ == "__main__":
    main()
