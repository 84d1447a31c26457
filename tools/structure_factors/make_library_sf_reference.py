#!/usr/bin/python3
"""Reference structure factors of the library's structure-factor module.

Five small structures, each with a list of reflections h and their Friedel
mates -h (sin(theta)/lambda <= 0.4, centring absences left out):
  NaCl      F m -3 m     two atoms on special positions
  C2m       C 1 2/m 1    a C-centred centric structure
  P21c      P 1 21/c 1   anisotropic beta_ij on two of its three atoms
  P212121   P 21 21 21   acentric, X-rays with f' and f''
  Pnnn1     P n n n:1    centric with the inversion centre off the origin
For every reflection the complex structure factor F = A + iB is computed
  xa  with cctbx (direct summation) for X-rays, f' and f'' of the Cu
      K-alpha1 column of the library's anomalous table;
  xn  with cctbx for X-rays without anomalous terms;
  xg  with gemmi's StructureFactorCalculatorX, no anomalous terms;
  nu  with cctbx for neutrons, the library's Fermi lengths;
  eg  with gemmi's Mott-Bethe route (calculate_mb_z times
      mott_bethe_factor) for electrons;
  en  with numpy from the formula f_e = 0.023934 (Z - f_x(s)) / s^2 over
      the symmetry-expanded atoms.
cctbx and numpy are given the library's own four-Gaussian coefficients,
f', f'' and scattering lengths (read from the library's table sources),
so that the sums are compared, not the tables.  Displacements: B (A^2),
and beta_ij of T = exp(-sum beta_ij h_i h_j), passed to cctbx as
u_iso = B/(8 pi^2) and u* = beta/(2 pi^2), to gemmi as
U_cif = beta/(2 pi^2 a*_i a*_j).

Writes library/structure_factors/tests/data/sf_library_reference.txt:
  phase NAME SYMBOL a b c alpha beta gamma
  atom LABEL ELEMENT x y z B OCC beta11 beta22 beta33 beta12 beta13 beta23
(OCC = m/|G|, the site multiplicity over the order of the group: the
occupancy that counts an atom on a special position once when every
operator's image is summed)
  refl H K L S  xa.A xa.B  xn.A xn.B  xg.A xg.B  nu.A nu.B  eg.A eg.B  en.A en.B
Run: tools/structure_factors/make_library_sf_reference.py
"""
import math
import os
import re

import gemmi
import numpy as np
from cctbx import crystal, miller, xray, sgtbx
import cctbx.eltbx.xray_scattering as xs_tables
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
TABLES = os.path.join(ROOT, "library", "scattering_tables")
OUT = os.path.join(ROOT, "library", "structure_factors", "tests", "data",
                   "sf_library_reference.txt")
CU_COLUMN = 2  # Cr, Fe, Cu, Mo, Ag
SMAX = 0.4


def read_tables():
    num = r"(-?[0-9.eE+-]+)f?"
    xray = {}
    for m in re.finditer(r'\{"([a-z0-9+\- ]{4})", (\d+), \{([^}]*)\}, \{([^}]*)\}, ' + num + r"\}",
                         open(os.path.join(TABLES, "orbx_element_data_xray.inc")).read()):
        a = [float(v.strip().rstrip("f")) for v in m.group(3).split(",")]
        b = [float(v.strip().rstrip("f")) for v in m.group(4).split(",")]
        xray[m.group(1).strip()] = (int(m.group(2)), a, b, float(m.group(5)))
    anom = {}
    for m in re.finditer(r'\{"([a-z ]{2})", \{([^}]*)\}, \{([^}]*)\}\}',
                         open(os.path.join(TABLES, "orbx_element_data_anomalous.inc")).read()):
        fp = [float(v.strip().rstrip("f")) for v in m.group(2).split(",")]
        fpp = [float(v.strip().rstrip("f")) for v in m.group(3).split(",")]
        anom[m.group(1).strip()] = (fp[CU_COLUMN], fpp[CU_COLUMN])
    fermi = {}
    for line in open(os.path.join(TABLES, "orbx_element_data_elements.inc")):
        m = re.match(r'\{"([A-Z ]{2})", "[^"]*", \d+, (.*)\},?$', line.strip())
        if m:
            fields = re.sub(r"\{[^}]*\}", "", m.group(2)).split(",")
            fields = [f.strip().rstrip("f") for f in fields if f.strip()]
            fermi[m.group(1).strip()] = float(fields[-3])
    return xray, anom, fermi


XRAY, ANOM, FERMI = read_tables()

# name, symbol, cell, sites (label, element, x, y, z, B, beta or None)
PHASES = [
    ("NaCl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90),
     [("Na1", "Na", 0.0, 0.0, 0.0, 0.64, None), ("Cl1", "Cl", 0.5, 0.5, 0.5, 0.82, None)]),
    ("C2m", "C 1 2/m 1", (9.12, 7.48, 6.21, 90, 104.7, 90),
     [("Fe1", "Fe", 0.0, 0.0, 0.0, 0.55, None), ("Cl1", "Cl", 0.2231, 0.0, 0.3117, 0.9, None),
      ("O1", "O", 0.3312, 0.2415, 0.1534, 1.1, None)]),
    ("P21c", "P 1 21/c 1", (7.2, 9.1, 10.3, 90, 104.5, 90),
     [("Fe1", "Fe", 0.1234, 0.2311, 0.3412, 0.0, (0.004, 0.003, 0.0025, 0.0004, 0.0008, -0.0003)),
      ("O1", "O", 0.4321, 0.1111, 0.2222, 0.0, (0.006, 0.005, 0.004, -0.0005, 0.001, 0.0002)),
      ("C1", "C", 0.7, 0.33, 0.05, 1.1, None)]),
    ("P212121", "P 21 21 21", (6.3, 8.7, 9.9, 90, 90, 90),
     [("Fe1", "Fe", 0.1111, 0.2222, 0.3333, 0.45, None),
      ("Cl1", "Cl", 0.4567, 0.0432, 0.7781, 0.8, None),
      ("O1", "O", 0.2718, 0.6431, 0.5512, 1.2, None), ("C1", "C", 0.8123, 0.3712, 0.0654, 1.5, None)]),
    ("Pnnn1", "P n n n :1", (7.7, 8.1, 8.5, 90, 90, 90),
     [("Fe1", "Fe", 0.1357, 0.0246, 0.3579, 0.5, None),
      ("O1", "O", 0.3111, 0.6222, 0.0933, 1.0, None)]),
]


def form_gaussian(el):
    z, a, b, c = XRAY[el.lower()]
    return xs_tables.gaussian(a, b, c)


def reflections(cs):
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * SMAX))
    ms = ms.select(ms.indices() != (0, 0, 0))
    hkls = []
    for h in ms.indices():
        hkls.append(tuple(h))
        hkls.append(tuple(-v for v in h))
    return hkls


def cctbx_f(cs, sites, hkls, kind):
    sc = flex.xray_scatterer()
    for label, el, x, y, z, b, beta in sites:
        fp, fdp = ANOM[el.lower()] if kind == "xa" else (0.0, 0.0)
        if beta is None:
            s = xray.scatterer(label=label, site=(x, y, z), b=b, scattering_type=el, fp=fp, fdp=fdp)
        else:
            s = xray.scatterer(label=label, site=(x, y, z),
                               u=tuple(v / (2 * math.pi ** 2) for v in beta),
                               scattering_type=el, fp=fp, fdp=fdp)
            if b:  # an isotropic part as well
                s.flags.set_use_u_iso(True)
                s.u_iso = b / (8 * math.pi ** 2)
        sc.append(s)
    st = xray.structure(crystal_symmetry=cs, scatterers=sc)
    elements = sorted({s[1] for s in sites})
    if kind == "nu":
        st.scattering_type_registry(
            custom_dict={el: xs_tables.gaussian(FERMI[el.upper()]) for el in elements})
    else:
        st.scattering_type_registry(custom_dict={el: form_gaussian(el) for el in elements})
    ms = miller.set(cs, flex.miller_index(hkls), anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(st, algorithm="direct").f_calc()
    return [complex(v) for v in f.data()]


def image_occupancies(cs, sites):
    """gemmi sums every symmetry image of a site; an atom on a special
    position is counted once per distinct position by occupancy m/|G|."""
    sps = cs.special_position_settings()
    order = cs.space_group().order_z()
    return [sps.site_symmetry((x, y, z)).multiplicity() / order for _, _, x, y, z, _, _ in sites]


def gemmi_small(symbol, cell, sites, occupancies):
    st = gemmi.SmallStructure()
    st.spacegroup_hm = symbol.replace(" :", ":")
    st.cell = gemmi.UnitCell(*cell)
    rec = [st.cell.reciprocal().a, st.cell.reciprocal().b, st.cell.reciprocal().c]
    for (label, el, x, y, z, b, beta), occ in zip(sites, occupancies):
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = el
        site.element = gemmi.Element(el)
        site.fract = gemmi.Fractional(x, y, z)
        site.occ = occ
        site.u_iso = b / (8 * math.pi ** 2)
        if beta is not None:
            u = [beta[0] / (2 * math.pi ** 2 * rec[0] ** 2), beta[1] / (2 * math.pi ** 2 * rec[1] ** 2),
                 beta[2] / (2 * math.pi ** 2 * rec[2] ** 2),
                 beta[3] / (2 * math.pi ** 2 * rec[0] * rec[1]),
                 beta[4] / (2 * math.pi ** 2 * rec[0] * rec[2]),
                 beta[5] / (2 * math.pi ** 2 * rec[1] * rec[2])]
            site.aniso = gemmi.SMat33d(*u)
        st.add_site(site)
    st.setup_cell_images()
    return st


def gemmi_model(symbol, cell, sites, occupancies):
    """The same atoms as a gemmi model (the Mott-Bethe route takes one)."""
    s = gemmi.Structure()
    s.cell = gemmi.UnitCell(*cell)
    s.spacegroup_hm = symbol.replace(" :", ":")
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    for i, ((label, el, x, y, z, b, beta), occ) in enumerate(zip(sites, occupancies)):
        res = gemmi.Residue()
        res.name = "UNK"
        res.seqid = gemmi.SeqId(i + 1, " ")
        atom = gemmi.Atom()
        atom.name = label
        atom.element = gemmi.Element(el)
        atom.pos = s.cell.orthogonalize(gemmi.Fractional(x, y, z))
        atom.occ = occ
        atom.b_iso = b
        res.add_atom(atom)
        chain.add_residue(res)
    model.add_chain(chain)
    s.add_model(model)
    s.setup_cell_images()
    return s


def numpy_electron(cs, sites, hkls, occupancies):
    """F_e by the Mott-Bethe formula over every symmetry image of the atoms."""
    ops = [(np.array(op.r().as_double()).reshape(3, 3), np.array(op.t().as_double()))
           for op in cs.space_group().all_ops()]
    uc = cs.unit_cell()
    out = []
    for h in hkls:
        hv = np.array(h, dtype=float)
        s2 = 0.25 / uc.d(h) ** 2
        f = 0j
        for (label, el, x, y, z, b, beta), occ in zip(sites, occupancies):
            zz, a, bb, c = XRAY[el.lower()]
            fx = c + sum(ai * math.exp(-bi * s2) for ai, bi in zip(a, bb))
            fe = occ * 0.023934 * (zz - fx) / s2 * math.exp(-b * s2)
            for r, t in ops:
                xp = r @ np.array([x, y, z]) + t
                f += fe * np.exp(2j * np.pi * hv @ xp)
        out.append(f)
    return out


def main():
    lines = ["# made by tools/structure_factors/make_library_sf_reference.py"]
    for name, symbol, cell, sites in PHASES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        hkls = reflections(cs)
        kinds = {k: cctbx_f(cs, sites, hkls, k) for k in ("xa", "xn", "nu")}
        occ = image_occupancies(cs, sites)
        small = gemmi_small(symbol, cell, sites, occ)
        calc = gemmi.StructureFactorCalculatorX(small.cell)
        kinds["xg"] = [calc.calculate_sf_from_small_structure(small, h) for h in hkls]
        iso = all(beta is None for *_, beta in sites)
        if iso:
            # F_e = mott_bethe_factor (F_x + F_Z): the X-ray sum of the
            # model and calculate_mb_z, its sum of -Z, both with the same
            # displacement factors; mott_bethe_factor is -0.023934/s^2.
            model = gemmi_model(symbol, cell, sites, occ)
            ecalc = gemmi.StructureFactorCalculatorX(model.cell)
            eg = []
            for h in hkls:
                fx = ecalc.calculate_sf_from_model(model[0], h)
                fz = ecalc.calculate_mb_z(model[0], h)
                eg.append((fx + fz) * ecalc.mott_bethe_factor())
            kinds["eg"] = eg
            kinds["en"] = numpy_electron(cs, sites, hkls, occ)
        else:
            kinds["eg"] = kinds["en"] = [complex("nan")] * len(hkls)
        lines.append("phase %s %s %s" % (name, symbol.replace(" ", "_"),
                                         " ".join("%.6g" % v for v in cell)))
        for (label, el, x, y, z, b, beta), o in zip(sites, occ):
            lines.append("atom %s %s %.6g %.6g %.6g %.6g %.9g %s" % (
                label, el, x, y, z, b, o, " ".join("%.6g" % v for v in (beta or (0,) * 6))))
        uc = cs.unit_cell()
        for i, h in enumerate(hkls):
            s = 0.5 / uc.d(h)
            vals = []
            for k in ("xa", "xn", "xg", "nu", "eg", "en"):
                v = kinds[k][i]
                vals += ["%.9e" % v.real, "%.9e" % v.imag]
            lines.append("refl %d %d %d %.9f %s" % (h[0], h[1], h[2], s, " ".join(vals)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
