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
the setting forbids.  A row is accepted when no good reflection that it
forbids lies above the threshold, only the first accepted row of a
space-group number is kept, and the accepted rows are ranked: single
crystal by the number of consistent absences (most first), powder by the
number of distinct sin(theta)/lambda values of the row's unique allowed
reflections up to the maximum angle (fewest first; merit = largest /
own); equal keys keep the table order.

Writes calculators/veskor/tests/data/<name>.<hkl|int|cif> and
<name>.expected:  table position, space-group number, absences, peaks.
"""
import math
import os
import re

import gemmi
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "calculators", "veskor", "tests", "data")
TABLE = os.path.join(ROOT, "library", "symmetry", "orbx_group_tables_settings.inc")

RANGES = {"M": (15, 162), "O": (163, 409)}
THRESHOLD = 3.0
NSIG = 3.0


def table_rows():
    rows = []
    pat = re.compile(r'^\s*\{\s*(\d+),\s*"([^"]*)",\s*"([^"]*)"')
    with open(TABLE) as f:
        for line in f:
            m = pat.match(line)
            if m:
                rows.append((int(m.group(1)), m.group(2), m.group(3)))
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


def verdicts(refl, rows, first, last, powder):
    """refl: (hkl, I, sigma, good).  Accepted rows in acceptance order."""
    imax = max(r[1] for r in refl)
    minimum = 0.01 * THRESHOLD * imax
    accepted = []
    numbers = set()
    for p in range(first, last + 1):
        number, hm, hall = rows[p - 1]
        if number in numbers:
            continue
        ops = gemmi.symops_from_hall(hall)
        absences = 0
        rejected = False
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
                rejected = True
                break
        if not rejected:
            accepted.append([p, number, absences, 0])
            numbers.add(number)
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


def write_expected(name, accepted, powder):
    if powder:
        largest = max(a[3] for a in accepted)
        accepted = sorted(accepted, key=lambda a: a[3])
    else:
        accepted = sorted(accepted, key=lambda a: -a[2])
    with open(os.path.join(OUT, name + ".expected"), "w") as f:
        for p, number, absences, peaks in accepted:
            f.write("%d %d %d %d\n" % (p, number, absences, peaks))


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


def powder(rows):
    name = "pnma_powder"
    cell = (7.48, 5.62, 5.33, 90.0, 90.0, 90.0)
    atoms = [("Ca", "Ca", 0.0350, 0.25, 0.9900, 0.5),
             ("Ti", "Ti", 0.0, 0.0, 0.5, 0.4),
             ("O1", "O", 0.4900, 0.25, 0.0700, 0.6),
             ("O2", "O", 0.2900, 0.0370, 0.7100, 0.6)]
    xs = structure("P n m a", cell, atoms)
    wavelength, tth_max, dfwh = 1.5406, 60.0, 1.5
    u, v, w = 0.004, -0.004, 0.006
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False,
                          d_min=wavelength / (2 * math.sin(math.radians(tth_max / 2 + 5))))
    f = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    mult = ms.multiplicities().data()
    # Every reflection of the orthorhombic asymmetric unit, absent ones too.
    full = miller.build_set(crystal.symmetry(unit_cell=cell, space_group_symbol="P m m m"),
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
        f.write("Pattern of a Pnma perovskite, Lambda: %.4f  CELL: %.4f %.4f %.4f 90 90 90\n"
                % ((wavelength,) + cell[:3]))
        f.write("%d  reflections\n" % n)
        for t, (h, k, l), i, fw in rec:
            f.write("%4d%4d%4d%4d%14.4f%12.4f%10.4f%9.4f\n" % (h, k, l, 1, i, math.sqrt(i) + 1.0, t, fw))
    refl = [(r[1], r[2], 0.0, g) for r, g in zip(keep, good)]
    acc = verdicts(refl, rows, *RANGES["O"], powder=True)
    s_max = math.sin(math.radians(tth_max / 2)) / wavelength
    for a in acc:
        a[3] = peak_count(rows[a[0] - 1][2], cell, s_max)
    write_expected(name, acc, True)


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


if __name__ == "__main__":
    main()
