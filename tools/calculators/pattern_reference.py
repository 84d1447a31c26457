#!/usr/bin/python3
"""Reference reflections of the powder-pattern calculator's test jobs.

    tools/calculators/pattern_reference.py

For each test structure and radiation, cctbx lists the unique reflections
(Friedel mates merged) up to the calculator's limit with their
multiplicity, 2theta and |F|^2 (isotropic displacements included; the mean
of the Friedel mates, which the anomalous terms of X-rays part in acentric
groups).  cctbx
gets the library's own four-Gaussian coefficients, f' and f'' (Cu column,
the one the library takes at 1.5406 A) and Fermi lengths, read from the
library's table sources, so that the sums are compared, not the tables.
The library sums every operator's image of an atom with its occupancy as
given, so cctbx's occupancy is occ * |G| / m(site).  pymatgen's
XRDCalculator gives the X-ray 2theta a second time.

Writes calculators/grenalt/tests/data/<name>.cfl (the job) and
<name>_<xra|nuc>.ref:  h k l m 2theta |F|^2
and <name>_pymatgen.ref: the 2theta of pymatgen's X-ray peaks.
"""
import importlib.util
import math
import os

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering as xs_tables

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "calculators", "grenalt", "tests", "data")
spec = importlib.util.spec_from_file_location(
    "lib_sf", os.path.join(ROOT, "tools", "structure_factors", "make_library_sf_reference.py"))
lib_sf = importlib.util.module_from_spec(spec)
spec.loader.exec_module(lib_sf)
XRAY, ANOM, FERMI = lib_sf.XRAY, lib_sf.ANOM, lib_sf.FERMI

LAMBDA = {"xra": 1.5406, "nuc": 1.56}
TTH_MAX = 140.0

# name, symbol, cell, atoms (label, element, x, y, z, B, occ as in the job file)
JOBS = [
    ("srtio3", "P m -3 m", (3.9, 3.9, 3.9, 90, 90, 90),
     [("Sr", "Sr", 0.5, 0.5, 0.5, 0.44, 1.0), ("Ti", "Ti", 0.0, 0.0, 0.0, 0.34, 1.0),
      ("O", "O", 0.5, 0.0, 0.0, 0.53, 3.0)]),
    ("p21c", "P 1 21/c 1", (7.2, 9.1, 10.3, 90, 104.5, 90),
     [("Fe1", "Fe", 0.1234, 0.2311, 0.3412, 0.61, 1.0),
      ("O1", "O", 0.4321, 0.1111, 0.2222, 0.9, 1.0),
      ("C1", "C", 0.7, 0.33, 0.05, 1.1, 0.5)]),
    ("hexa", "P 63/m m c", (3.21, 3.21, 5.21, 90, 90, 120),
     [("Mg", "Mg", 1 / 3, 2 / 3, 0.25, 0.7, 1.0), ("O", "O", 0.0, 0.0, 0.0, 0.9, 0.5)]),
]

# Structures at the edges a user's job may hold: one atom, a triclinic cell
# near 60 degrees, settings other than the standard one, and occupancies
# of 0 (the structure reader gives such a site its own occupancy m/|G|).
EDGE_JOBS = [
    ("one_atom", "P 1", (4.05, 4.05, 4.05, 90, 90, 90), [("Cu", "Cu", 0.0, 0.0, 0.0, 0.5, 1.0)]),
    ("triclinic60", "P -1", (3.99, 4.0, 3.98, 60.3, 59.8, 60.1),
     [("Na", "Na", 0.0, 0.0, 0.0, 0.8, 1.0), ("Cl", "Cl", 0.5, 0.5, 0.5, 0.9, 1.0)]),
    ("p1121a", "P 1 1 21/a", (5.2, 5.4, 5.6, 90, 90, 98),
     [("Zn", "Zn", 0.12, 0.21, 0.05, 0.6, 1.0), ("O", "O", 0.41, 0.33, 0.22, 0.8, 1.0)]),
    ("i12m1", "I 1 2/m 1", (5.0, 6.0, 7.0, 90, 100, 90),
     [("Mg", "Mg", 0.0, 0.0, 0.0, 0.5, 0.25), ("O", "O", 0.25, 0.3, 0.1, 0.7, 1.0)]),
    ("r3_rhombohedral", "R -3 :R", (5.53745, 5.53745, 5.53745, 54.6932, 54.6932, 54.6932),
     [("Fe", "Fe", 0.35537, 0.35537, 0.35537, 0.4, 1.0), ("Ti", "Ti", 0.1464, 0.1464, 0.1464, 0.3, 1.0),
      ("O", "O", 0.5622, -0.0488, 0.2216, 0.5, 1.0)]),
    ("occupancy_zero", "P m -3 m", (3.9, 3.9, 3.9, 90, 90, 90),
     [("Sr", "Sr", 0.5, 0.5, 0.5, 0.44, 0.0), ("Ti", "Ti", 0.0, 0.0, 0.0, 0.34, 0.0),
      ("O", "O", 0.5, 0.0, 0.0, 0.53, 0.0)]),
    # The unique axis c in a C-centred cell, which no table row names: by
    # its full symbol and by the Hall symbol of its screw form.
    ("c112", "C 1 1 2", (5.2, 5.4, 5.6, 90, 90, 98),
     [("Zn", "Zn", 0.12, 0.21, 0.05, 0.6, 1.0), ("O", "O", 0.41, 0.33, 0.22, 0.8, 1.0)]),
    ("c1121_hall", "C 2c", (5.2, 5.4, 5.6, 90, 90, 98),
     [("Zn", "Zn", 0.12, 0.21, 0.05, 0.6, 1.0), ("O", "O", 0.41, 0.33, 0.22, 0.8, 1.0)]),
]

# cctbx's names of the symbols it does not read as the job writes them.
CCTBX_SYMBOLS = {"C 1 1 2": "Hall: C 2", "C 2c": "Hall: C 2c"}


def friedel_mean_f2(ms, st):
    """|F|^2 of the merged set, the mean of |F(h)|^2 and |F(-h)|^2: with the
    anomalous terms of X-rays the two differ in acentric groups, and a
    powder line holds both."""
    both = miller.set(ms.crystal_symmetry(), ms.indices().concatenate(-ms.indices()),
                      anomalous_flag=True)
    f = both.structure_factors_from_scatterers(st, algorithm="direct").f_calc()
    f2 = {h: abs(v) ** 2 for h, v in zip(f.indices(), f.data())}
    return [0.5 * (f2[h] + f2[(-h[0], -h[1], -h[2])]) for h in ms.indices()]


def structure(symbol, cell, atoms, kind):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=CCTBX_SYMBOLS.get(symbol, symbol))
    order = cs.space_group().order_z()
    sc = flex.xray_scatterer()
    for label, el, x, y, z, b, occ in atoms:
        fp, fdp = ANOM[el.lower()] if kind == "xra" else (0.0, 0.0)
        s = xray.scatterer(label=label, site=(x, y, z), b=b, scattering_type=el, fp=fp, fdp=fdp)
        sc.append(s)
    st = xray.structure(crystal_symmetry=cs, scatterers=sc)
    for s, (_, _, _, _, _, _, occ) in zip(st.scatterers(), atoms):
        m = s.multiplicity()
        s.occupancy = occ * order / m if occ != 0 else 1.0
    elements = sorted({a[1] for a in atoms})
    if kind == "nuc":
        st.scattering_type_registry(
            custom_dict={el: xs_tables.gaussian(FERMI[el.upper()]) for el in elements})
    else:
        st.scattering_type_registry(custom_dict={el: lib_sf.form_gaussian(el) for el in elements})
    return cs, st


def write_job(name, symbol, cell, atoms):
    with open(os.path.join(OUT, name + ".cfl"), "w") as f:
        f.write(f"Title  Test job {name}\n")
        f.write("Cell " + " ".join(f"{v:.5f}" for v in cell) + "\n")
        f.write(f"Spgr  {symbol}\n")
        for label, el, x, y, z, b, occ in atoms:
            f.write(f"Atom {label:6s} {el:4s} {x:.6f} {y:.6f} {z:.6f} {b:.4f} {occ:.4f}\n")


def pymatgen_two_theta(symbol, cell, atoms):
    from pymatgen.analysis.diffraction.xrd import XRDCalculator
    from pymatgen.core import Lattice, Structure
    lattice = Lattice.from_parameters(*cell)
    species, coords = [], []
    for _, el, x, y, z, _, _ in atoms:
        species.append(el)
        coords.append((x, y, z))
    number = {"P m -3 m": 221, "P 1 21/c 1": 14, "P 63/m m c": 194}[symbol]
    st = Structure.from_spacegroup(number, lattice, species, coords)
    st.merge_sites(tol=1e-3, mode="delete")
    pattern = XRDCalculator(wavelength=LAMBDA["xra"]).get_pattern(st, two_theta_range=(0, TTH_MAX))
    return list(pattern.x)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, symbol, cell, atoms in JOBS + EDGE_JOBS:
        write_job(name, symbol, cell, atoms)
        if (name, symbol, cell, atoms) in JOBS:
            with open(os.path.join(OUT, f"{name}_pymatgen.ref"), "w") as out:
                for t in pymatgen_two_theta(symbol, cell, atoms):
                    out.write(f"{t:.6f}\n")
        for kind, lam in LAMBDA.items():
            cs, st = structure(symbol, cell, atoms, kind)
            d_min = lam / (2.0 * math.sin(math.radians(TTH_MAX / 2)))
            ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
            ms = ms.select(ms.indices() != (0, 0, 0))
            f2 = friedel_mean_f2(ms, st)
            mult = ms.multiplicities().data()
            d = ms.d_spacings().data()
            rows = []
            for h, m, dd, ff in zip(ms.indices(), mult, d, f2):
                tth = 2.0 * math.degrees(math.asin(lam / (2.0 * dd)))
                rows.append((tth, h, m, ff))
            rows.sort()
            with open(os.path.join(OUT, f"{name}_{kind}.ref"), "w") as out:
                for tth, h, m, f2 in rows:
                    out.write(f"{h[0]} {h[1]} {h[2]} {m} {tth:.6f} {f2:.6e}\n")


if __name__ == "__main__":
    main()
