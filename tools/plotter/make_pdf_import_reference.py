#!/usr/bin/python3
"""gemmi's reading of the CIF that the tests import into Dravelin's
pair-distribution job dialog.

    tools/plotter/make_pdf_import_reference.py

Reads pcr_editor/zintor/tests/data/pbnm_charged.cif with gemmi and writes
plotter/dravelin/tests/data/pdf_import_reference.txt: the cell, the space
group's Hermann-Mauguin symbol, then per atom its label, element, x, y, z,
occupancy as the structure readers keep it (the site's share of the general
position, m occ / M, m from gemmi's special-position count) and Biso =
8 pi^2 Uiso, and for an anisotropic atom Biso 0 and its beta_ij =
2 pi^2 a*_i a*_j U_ij (11 22 33 12 13 23).
"""
import math
import os

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
CIF = os.path.join(ROOT, "pcr_editor", "zintor", "tests", "data", "pbnm_charged.cif")
OUT = os.path.join(ROOT, "plotter", "dravelin", "tests", "data", "pdf_import_reference.txt")


def main():
    st = gemmi.read_small_structure(CIF)
    c = st.cell
    lines = [f"cell {c.a:.5f} {c.b:.5f} {c.c:.5f} {c.alpha:.4f} {c.beta:.4f} {c.gamma:.4f}",
             f"group {st.spacegroup_hm}"]
    rc = c.reciprocal()
    ra = (rc.a, rc.b, rc.c)
    for site in st.sites:
        aniso = site.aniso.nonzero()
        biso = 0.0 if aniso else 8 * math.pi ** 2 * site.u_iso
        share = 1.0 / (c.is_special_position(site.fract, 0.01) + 1)
        lines.append(f"atom {site.label} {site.element.name} {site.fract.x:.5f} {site.fract.y:.5f} "
                     f"{site.fract.z:.5f} {site.occ * share:.5f} {biso:.5f}")
        if aniso:
            a = site.aniso
            u = (a.u11, a.u22, a.u33, a.u12, a.u13, a.u23)
            pairs = ((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2))
            beta = [2 * math.pi ** 2 * ra[i] * ra[j] * v for (i, j), v in zip(pairs, u)]
            lines.append(f"beta {site.label} " + " ".join(f"{v:.6f}" for v in beta))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
