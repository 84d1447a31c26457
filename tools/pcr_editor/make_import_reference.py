#!/usr/bin/python3
"""Reference readings of the editor's structure-import fixtures.

    tools/pcr_editor/make_import_reference.py

Reads the CIF fixtures of pcr_editor/zintor/tests/data with gemmi and the
SHELX fixtures with cctbx's iotbx.shelx, and writes import_reference.txt
beside them: for each file its cell, every operator of its space group
(rotation rows, translation in 24ths, reduced into [0, 24)) and each atom
as a control file holds it: label cut to 6, type, x, y, z,
Occ = m * occ / M, Biso = 8 pi^2 U (0 for anisotropic atoms from a CIF),
and beta_ij = 2 pi^2 a*_i a*_j U_ij.  It also writes the d-spacings of the
allowed reflections of the CIF fixture used by the pattern-calculation
test (d_spacings.txt).
"""
import math
import os

import gemmi
import iotbx.shelx
from cctbx import adptbx

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "pcr_editor", "zintor", "tests", "data")
EIGHT_PI2 = 8.0 * math.pi ** 2
TWO_PI2 = 2.0 * math.pi ** 2


def op_line(rot, tran24):
    return "op " + " ".join(str(v) for row in rot for v in row) + " " + " ".join(
        str(t % 24) for t in tran24)


def orbit_size(ops, xyz):
    seen = set()
    for op in ops:
        p = op.apply_to_xyz(list(xyz))
        seen.add(tuple(round((c % 1.0) * 1e4) % 10000 for c in p))
    return len(seen)


def gemmi_ops(block):
    hm = block.find_value("_symmetry_space_group_name_H-M")
    hall = block.find_value("_symmetry_space_group_name_Hall")
    if hm:
        return gemmi.find_spacegroup_by_name(gemmi.cif.as_string(hm)).operations()
    if hall:
        return gemmi.symops_from_hall(gemmi.cif.as_string(hall))
    texts = [gemmi.cif.as_string(v) for v in block.find_loop("_symmetry_equiv_pos_as_xyz")]
    return gemmi.GroupOps([gemmi.Op(t) for t in texts])


def cif_entry(name):
    block = gemmi.cif.read(os.path.join(DATA, name)).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    ops = list(gemmi_ops(block))
    c = small.cell
    out = ["file " + name,
           "cell %.5f %.5f %.5f %.4f %.4f %.4f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma)]
    out.append("ops %d" % len(ops))
    for op in ops:
        out.append(op_line([[v // gemmi.Op.DEN for v in row] for row in op.rot],
                           [t * 24 // gemmi.Op.DEN for t in op.tran]))
    rc = c.reciprocal()
    star = (rc.a, rc.b, rc.c)
    out.append("atoms %d" % len(small.sites))
    for s in small.sites:
        m = orbit_size(ops, (s.fract.x, s.fract.y, s.fract.z))
        occ = m * s.occ / len(ops)
        aniso = s.aniso.nonzero()
        betas = [0.0] * 6
        if aniso:
            u = (s.aniso.u11, s.aniso.u22, s.aniso.u33, s.aniso.u12, s.aniso.u13, s.aniso.u23)
            pairs = ((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2))
            betas = [TWO_PI2 * star[i] * star[j] * u[k] for k, (i, j) in enumerate(pairs)]
        biso = 0.0 if aniso else EIGHT_PI2 * s.u_iso
        typ = s.type_symbol
        out.append("atom %s %s %.5f %.5f %.5f %.6f %.5f %s" % (
            s.label[:6], typ, s.fract.x, s.fract.y, s.fract.z, occ, biso,
            " ".join("%.7f" % b for b in betas)))
    return out


def shelx_entry(name):
    with open(os.path.join(DATA, name)) as f:
        xs = iotbx.shelx._cctbx_xray_structure_from(file=f)
    uc = xs.unit_cell().parameters()
    group = xs.space_group()
    out = ["file " + name, "cell %.5f %.5f %.5f %.4f %.4f %.4f" % tuple(uc)]
    ops = [group(k) for k in range(group.order_z())]
    out.append("ops %d" % len(ops))
    for op in ops:
        r = op.r().num()
        t = op.t().as_double()
        out.append(op_line([r[0:3], r[3:6], r[6:9]], [round(v * 24) for v in t]))
    out.append("atoms %d" % xs.scatterers().size())
    for sc in xs.scatterers():
        occ = sc.occupancy * sc.multiplicity() / group.order_z()
        betas = [0.0] * 6
        if sc.flags.use_u_aniso():
            betas = [TWO_PI2 * u for u in sc.u_star]
            u_iso = adptbx.u_star_as_u_iso(xs.unit_cell(), sc.u_star)
        else:
            u_iso = sc.u_iso
        out.append("atom %s %s %.5f %.5f %.5f %.6f %.5f %s" % (
            sc.label[:6], sc.scattering_type, sc.site[0], sc.site[1], sc.site[2], occ,
            EIGHT_PI2 * u_iso, " ".join("%.7f" % b for b in betas)))
    return out


def d_spacings(name, d_min):
    """The d-spacings (with their multiplicities) of the reflections that the
    space group allows, down to d_min, with gemmi's structure factors
    telling the extinct ones."""
    block = gemmi.cif.read(os.path.join(DATA, name)).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    ops = gemmi_ops(block)
    cell = small.cell
    lines = []
    seen = {}
    hmax = int(cell.a / d_min) + 1
    kmax = int(cell.b / d_min) + 1
    lmax = int(cell.c / d_min) + 1
    for h in range(-hmax, hmax + 1):
        for k in range(-kmax, kmax + 1):
            for l in range(-lmax, lmax + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                d = cell.calculate_d([h, k, l])
                if d < d_min or ops.is_systematically_absent([h, k, l]):
                    continue
                key = round(d, 5)
                seen[key] = seen.get(key, 0) + 1
    for d in sorted(seen, reverse=True):
        lines.append("%.5f %d" % (d, seen[d]))
    return lines


def main():
    lines = []
    for name in ("pbnm_charged.cif", "hall_only.cif", "operators_only.cif"):
        lines += cif_entry(name)
    for name in ("sphalerite.ins", "monoclinic_h.ins"):
        lines += shelx_entry(name)
    with open(os.path.join(DATA, "import_reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(DATA, "d_spacings.txt"), "w") as f:
        f.write("\n".join(d_spacings("operators_only.cif", 1.2)) + "\n")


if __name__ == "__main__":
    main()
