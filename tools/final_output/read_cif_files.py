#!/usr/bin/python3
"""Reads the CIF files of a refinement run with gemmi and PyCifRW and prints
what they say, as the reference data of the final-output tests.

  read_cif_files.py <dir> <file>...   (structure .cif, powder _prof.cif or
                                       magnetic .mcif)

For each structure block: the cell with its standard uncertainties, the
space group, whether the operators of the file equal gemmi's for the symbol,
and every atom site (fractional coordinates, Uiso or Ueq, occupancy, the
six Uij of an anisotropic site).  For each powder block: the number of
profile points, the first and last point (id, x, Yobs, Ycalc, Ybkg) and the
reflections with their Fobs^2 and Fcalc^2.  For each geometry block (the
distance CIF of a bond-valence run): every bond with its distance and s.u.  For each magnetic block: its
cell, the number of operators, and the atom sites with their moments,
whether the labels are unique and the moments' loop names the sites.
PyCifRW must read every file too (its block names are printed)."""
import os
import re
import sys
import warnings

warnings.simplefilter("ignore")
import gemmi  # noqa: E402
import CifFile  # noqa: E402


def value_su(text):
    m = re.fullmatch(r"\s*([-+]?[0-9.]+)(?:\((\d+)\))?\s*", text)
    if not m:
        return None, None
    v = m.group(1)
    decimals = len(v.split(".")[1]) if "." in v else 0
    su = int(m.group(2)) * 10.0 ** -decimals if m.group(2) else 0.0
    return float(v), su


def op_set(ops):
    return sorted(gemmi.Op(o).triplet() for o in ops)


def structure_block(b):
    out = ["block " + b.name]
    cell = []
    for n in ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"):
        v, s = value_su(b.find_value("_cell_" + n))
        cell.append("%.6f %.6f" % (v, s))
    out.append("cell " + " ".join(cell))
    s = gemmi.make_small_structure_from_block(b)
    hm = s.spacegroup_hm
    file_ops = [gemmi.cif.as_string(x) for x in b.find_loop("_symmetry_equiv_pos_as_xyz")]
    # A group without a symbol (CIF's "?"): the one that gemmi finds for
    # the operators of the file, if it knows it.
    sg = (gemmi.find_spacegroup_by_name(hm) if hm else
          gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(o) for o in file_ops])))
    gemmi_ops = [op.triplet() for op in sg.operations()] if sg else []
    out.append("group '%s' operators %d equal_gemmi %d" %
               (hm if hm else "? " + (sg.hm if sg else "none"), len(file_ops),
                int(op_set(file_ops) == op_set(gemmi_ops))))
    out.append("cell_setting %s" % b.find_value("_symmetry_cell_setting"))
    for a in s.sites:
        line = "atom %s %s %.6f %.6f %.6f uiso %.6f occ %.6f" % (
            a.label, a.type_symbol, a.fract.x, a.fract.y, a.fract.z, a.u_iso, a.occ)
        if a.aniso.nonzero():
            u = a.aniso
            line += " uani %.6f %.6f %.6f %.6f %.6f %.6f" % (u.u11, u.u22, u.u33, u.u12, u.u13, u.u23)
        out.append(line)
    return out


def magnetic_block(b):
    """The cell, the operators and the atom sites of a magnetic CIF block;
    the moments' loop names every site, once and in the sites' order."""
    out = ["magnetic " + b.name]
    cell = [value_su(b.find_value("_magnetic_cell_" + n))[0] for n in
            ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma")]
    out.append("cell " + " ".join("%.6f" % v for v in cell))
    ops = [gemmi.Op(gemmi.cif.as_string(x))
           for x in b.find_loop("_magnetic_space_group_symop_operation_xyz")]
    out.append("operators %d" % len(ops))
    sites = b.find("_magnetic_atom_site_", ["label", "type_symbol", "fract_x", "fract_y",
                                             "fract_z"])
    moments = b.find("_magnetic_atom_site_moment_", ["label", "crystalaxis_mx",
                                                      "crystalaxis_my", "crystalaxis_mz"])
    labels = [r[0] for r in sites]
    out.append("sites %d moments %d unique %d named %d" % (
        len(labels), len(moments), int(len(set(labels)) == len(labels)),
        int([r[0] for r in moments] == labels)))
    for r, m in zip(sites, moments):
        out.append("site %s %s %s %s %s moment %s %s %s" % (r[0], r[1], r[2], r[3], r[4],
                                                             m[1], m[2], m[3]))
    return out


def powder_block(b):
    out = ["powder " + b.name]
    ids = b.find_loop("_pd_proc_point_id")
    xs = None
    for name in ("_pd_proc_2theta_corrected", "_pd_proc_d_spacing", "_pd_proc_energy_incident"):
        if b.find_loop(name):
            xs = b.find_loop(name)
            out.append("x " + name)
    yo = b.find_loop("_pd_proc_intensity_total")
    yc = b.find_loop("_pd_calc_intensity_total")
    bk = b.find_loop("_pd_proc_intensity_bkg_calc")
    out.append("points %d declared %s" % (len(ids), b.find_value("_pd_proc_number_of_points")))
    for i in (0, len(ids) - 1):
        out.append("point %s %s %s %s %s" % (ids[i], xs[i], yo[i], yc[i], bk[i]))
    h = b.find_loop("_refln_index_h")
    out.append("reflections %d" % len(h))
    cols = [b.find_loop("_refln_" + n) for n in ("index_h", "index_k", "index_l")]
    fo = b.find_loop("_refln_F_squared_meas")
    fc = b.find_loop("_refln_F_squared_calc")
    d = b.find_loop("_refln_d_spacing")
    for i in range(len(h)):
        out.append("refl %s %s %s %s %s %s" % (cols[0][i], cols[1][i], cols[2][i], fo[i], fc[i], d[i]))
    return out


def geometry_block(b):
    out = ["geometry " + b.name]
    cols = [b.find_loop("_geom_bond_" + n) for n in
            ("atom_site_label_1", "atom_site_label_2", "distance", "site_symmetry_2")]
    for i in range(len(cols[0])):
        v, su = value_su(cols[2][i])
        out.append("bond %s %s %r %r %s" % (cols[0][i], cols[1][i], v, su, cols[3][i]))
    return out


def main():
    directory = sys.argv[1]
    for name in sys.argv[2:]:
        path = os.path.join(directory, name)
        print("file " + name)
        doc = gemmi.cif.read(path)
        for b in doc:
            if b.find_value("_magnetic_cell_length_a") is not None:
                print("\n".join(magnetic_block(b)))
            elif b.find_value("_cell_length_a") is not None:
                print("\n".join(structure_block(b)))
            elif b.find_loop("_pd_proc_point_id"):
                print("\n".join(powder_block(b)))
            elif b.find_loop("_geom_bond_distance"):
                print("\n".join(geometry_block(b)))
        print("pycifrw " + " ".join(sorted(CifFile.ReadCif(path).keys())))


if __name__ == "__main__":
    main()
