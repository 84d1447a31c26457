#!/usr/bin/python3
"""CIF fixtures of known structures and what independent readers find in them.

Writes, into library/structure_files/tests/data:
  cif_nacl.cif, cif_corundum.cif      pymatgen's CifWriter (symmetry operators,
                                      compact H-M symbols such as 'Fm-3m')
  cif_p21c_aniso.cif, cif_bi2te3_hex.cif
                                      gemmi's CIF writer (values with standard
                                      uncertainties, Hall symbols, an anisotropic
                                      loop, the ':H' setting of R -3 m)
  cif_reference.txt                   cells, space-group numbers and atom sites
                                      read back by gemmi (read_small_structure)
                                      and checked against cctbx (iotbx.cif); the
                                      standard uncertainties are those written.
The hand-written awkward fixtures (cif_awkward_*.cif) are read too and their
references appended.  gemmi also reads the two CIF templates that the library
writes (cif_powder_profile.cif, cif_submission_*.cif) and their block and
item counts go to cif_template_reference.txt.

Run from the repository root:  /usr/bin/python3 tools/structure_files/make_cif_fixtures.py
"""
import math
import os
import sys

import gemmi
import iotbx.cif
from pymatgen.core import Lattice, Structure
from pymatgen.io.cif import CifWriter

DATA = os.path.join("library", "structure_files", "tests", "data")


def with_su(value, su, decimals):
    """value(su) with su on the last of the given decimals."""
    if su == 0:
        return "%.*f" % (decimals, value)
    return "%.*f(%d)" % (decimals, value, round(su * 10 ** decimals))


def write_pymatgen():
    nacl = Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.6402), ["Na", "Cl"],
                                     [[0, 0, 0], [0.5, 0.5, 0.5]])
    CifWriter(nacl, symprec=0.01).write_file(os.path.join(DATA, "cif_nacl.cif"))
    corundum = Structure.from_spacegroup(
        "R-3c", Lattice.hexagonal(4.7589, 12.991), ["Al", "O"],
        [[0, 0, 0.35216], [0.30624, 0, 0.25]])
    CifWriter(corundum, symprec=0.01).write_file(os.path.join(DATA, "cif_corundum.cif"))


P21C_ATOMS = [  # label, type, x, y, z, su of x, Uiso, su, aniso U11 U22 U33 U12 U13 U23
    ("O1", "O", 0.21345, 0.10432, 0.38761, 0.00012, 0.0412, 0.0006,
     (0.0391, 0.0452, 0.0398, -0.0041, 0.0107, 0.0023)),
    ("N1", "N", 0.40127, 0.26618, 0.19734, 0.00015, 0.0365, 0.0005,
     (0.0340, 0.0381, 0.0372, 0.0012, 0.0088, -0.0009)),
    ("C1", "C", 0.30112, 0.17851, 0.28342, 0.00017, 0.0321, 0.0005,
     (0.0298, 0.0335, 0.0330, -0.0005, 0.0071, 0.0011)),
    ("C1A", "C", 0.55320, 0.31244, 0.26107, 0.00018, 0.0402, 0.0006, None),
    ("H1A", "H", 0.6012, 0.2541, 0.3303, 0.0, 0.048, 0.0, None),
]


def write_gemmi():
    doc = gemmi.cif.Document()
    b = doc.add_new_block("organic_p21c")
    cell = (7.1023, 9.3311, 11.2094, 90, 101.527, 90)
    sus = (0.0004, 0.0005, 0.0006, 0, 0.003, 0)
    names = ["_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
             "_cell_angle_beta", "_cell_angle_gamma"]
    for n, v, s in zip(names, cell, sus):
        b.set_pair(n, with_su(v, s, 4 if n.startswith("_cell_length") else 3))
    b.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote("P 1 21/c 1"))
    b.set_pair("_symmetry_space_group_name_Hall", gemmi.cif.quote("-P 2ybc"))
    ops = gemmi.find_spacegroup_by_name("P 1 21/c 1").operations()
    loop = b.init_loop("_symmetry_equiv_pos_", ["as_xyz"])
    for op in ops:
        loop.add_row([gemmi.cif.quote(op.triplet())])
    loop = b.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                       "U_iso_or_equiv", "adp_type", "occupancy"])
    for lab, t, x, y, z, sx, u, su, an in P21C_ATOMS:
        loop.add_row([lab, t, with_su(x, sx, 5), with_su(y, sx, 5), with_su(z, sx, 5),
                      with_su(u, su, 4), "Uani" if an else "Uiso", "1"])
    loop = b.init_loop("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13",
                                             "U_23"])
    for lab, t, x, y, z, sx, u, su, an in P21C_ATOMS:
        if an:
            loop.add_row([lab] + [with_su(v, 0.0003, 4) for v in an])
    doc.write_file(os.path.join(DATA, "cif_p21c_aniso.cif"))

    doc = gemmi.cif.Document()
    b = doc.add_new_block("Bi2Te3")
    for n, v in zip(names, (4.386, 4.386, 30.497, 90, 90, 120)):
        b.set_pair(n, "%g" % v)
    b.set_pair("_space_group_name_H-M_alt", gemmi.cif.quote("R -3 m :H"))
    b.set_pair("_space_group_name_Hall", gemmi.cif.quote('-R 3 2"'))
    b.set_pair("_space_group_IT_number", "166")
    loop = b.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                       "occupancy", "B_iso_or_equiv"])
    for row in (("Bi1", "Bi", "0", "0", "0.4001", "1", "0.85"),
                ("Te1", "Te", "0", "0", "0", "1", "0.77"),
                ("Te2", "Te", "0", "0", "0.7907", "1", "0.81")):
        loop.add_row(list(row))
    doc.write_file(os.path.join(DATA, "cif_bi2te3_hex.cif"))


def cctbx_view(path, block_name):
    model = iotbx.cif.reader(file_path=path).model()
    structures = iotbx.cif.builders.crystal_structure_builder(model[block_name]).structure
    return structures


def reference(out, name, block_index=0):
    path = os.path.join(DATA, name)
    doc = gemmi.cif.read_file(path)
    block = doc[block_index]
    st = gemmi.make_small_structure_from_block(block)
    sg = st.find_spacegroup()
    xs = cctbx_view(path, block.name)
    uc = xs.unit_cell().parameters()
    c = st.cell
    for mine, theirs in zip((c.a, c.b, c.c, c.alpha, c.beta, c.gamma), uc):
        assert abs(mine - theirs) < 1e-4, (name, mine, theirs)
    assert xs.space_group().order_z() == len(sg.operations()), name
    su = {}
    for n in ("_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
              "_cell_angle_beta", "_cell_angle_gamma"):
        v = block.find_value(n) or ""
        if "(" in v:
            digits = v.split("(")[1].rstrip(")")
            decimals = len(v.split("(")[0].split(".")[1]) if "." in v else 0
            su[n] = "%g" % (int(digits) * 10.0 ** -decimals)
        else:
            su[n] = "0"
    out.write("file %s %d\n" % (name, block_index + 1))
    out.write("cell %.5f %.5f %.5f %.4f %.4f %.4f\n" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
    out.write("cell_su %s\n" % " ".join(su[n] for n in su))
    out.write("group %d %d\n" % (sg.number, len(sg.operations())))
    scat = xs.scatterers()
    assert len(scat) == len(st.sites), name
    for site, sc in zip(st.sites, scat):
        for a, b in zip(site.fract.tolist(), sc.site):
            assert abs(a - b) < 1e-6, (name, site.label)
        aniso = site.aniso
        u = [aniso.u11, aniso.u22, aniso.u33, aniso.u12, aniso.u13, aniso.u23]
        out.write("site %s %s %.6f %.6f %.6f %.5f %.6f %s\n" % (
            site.label, site.element.name, site.fract.x, site.fract.y, site.fract.z,
            site.occ, site.u_iso, " ".join("%.6f" % v for v in u)))
    out.write("end\n")


def template_reference():
    with open(os.path.join(DATA, "cif_template_reference.txt"), "w") as out:
        for name in ("cif_powder_profile.cif", "cif_submission_0.cif", "cif_submission_1.cif"):
            path = os.path.join(DATA, name)
            if not os.path.exists(path):
                continue
            doc = gemmi.cif.read_file(path)
            for block in doc:
                pairs = sum(1 for item in block if item.pair is not None)
                loops = [item.loop for item in block if item.loop is not None]
                out.write("%s %s pairs %d loops %d rows %s\n" % (
                    name, block.name or "-", pairs, len(loops),
                    ",".join(str(l.length()) for l in loops) or "-"))


def main():
    os.makedirs(DATA, exist_ok=True)
    write_pymatgen()
    write_gemmi()
    with open(os.path.join(DATA, "cif_reference.txt"), "w") as out:
        out.write("# Written by tools/structure_files/make_cif_fixtures.py (gemmi %s, cctbx)\n"
                  % gemmi.__version__)
        for name in ("cif_nacl.cif", "cif_corundum.cif", "cif_p21c_aniso.cif",
                     "cif_bi2te3_hex.cif"):
            reference(out, name)
        for name, block in (("cif_awkward_syntax.cif", 0), ("cif_awkward_multiblock.cif", 1),
                            ("cif_awkward_multiblock.cif", 2)):
            if os.path.exists(os.path.join(DATA, name)):
                reference(out, name, block)
    template_reference()


if __name__ == "__main__":
    sys.exit(main())
