#!/usr/bin/python3
"""Reference data of the global searches, from cctbx, gemmi and numpy.

1. cost_reference.txt: F^2 of a small P 21/c neutron structure (Fe, O, Mn,
   isotropic B, the engine's scattering lengths Fe 0.945, O 0.5803,
   Mn -0.373 in 1e-12 cm) for a dozen reflections, computed by cctbx
   (direct summation), with observed values, sigmas and group marks chosen
   here, and numpy's R(F^2) and reduced chi^2 of the annealing cost for the
   weighting schemes 1, 2 and 3:
     header  scale npar
     refl    h k l F2 Fobs sigma
     cost    NAME scheme a b c d e f value
2. annealing.int: integrated intensities I = 100 F^2 (cctbx) of the same
   structure, every unique reflection up to sin(theta)/lambda 0.40, sigma =
   sqrt(4 + (0.02 I)^2), no noise, in the single-crystal data layout.
4. rigid_body.int, rigid_body_truth.txt: the same for a rigid hexagon of
   six carbon atoms (d = 1.39 A in its plane, B 1.2) at centre
   (0.21, 0.33, 0.41) turned by M = Rz(phi) Ry(theta) Rz(chi), theta 0.6,
   phi 0.9, chi 0.3 (radians), x = centre + W M u with W the inverse of the
   orthogonalisation (a along x, b in the xy plane); the truth lists every
   atom's orbit at each origin choice as for annealing_truth.txt.
3. annealing_truth.txt: for each of the 8 origin choices of P 21/c (the
   inversion centres at 0 or 1/2 along each axis) the positions of every
   atom of the structure's orbit, generated with gemmi's operators:
     origin  tx ty tz
     orbit   LABEL x y z

Run from the source root: tools/global_search/make_search_reference.py
"""
import math
import os

import numpy as np
import gemmi
from cctbx import crystal, xray, miller
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "engine", "global_search",
                   "tests", "data")
CELL = (7.2, 9.1, 10.3, 90.0, 104.5, 90.0)
SYMBOL = "P 1 21/c 1"
B_LEN = {"Fe": 0.945, "O": 0.5803, "Mn": -0.373}
ATOMS = [("Fe1", "Fe", (0.1234, 0.2311, 0.3412), 0.5),
         ("O1", "O", (0.4321, 0.1111, 0.2222), 0.6),
         ("Mn1", "Mn", (0.7000, 0.3300, 0.0500), 1.1)]


def structure():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    scatterers = flex.xray_scatterer()
    for label, typ, site, b in ATOMS:
        scatterers.append(xray.scatterer(label=label, site=site,
                                         u=b / (8 * math.pi ** 2), scattering_type=typ))
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={
        t: xray_scattering.gaussian(B_LEN[t]) for t in B_LEN})
    return xs


def f2_of(xs, indices):
    ms = miller.set(crystal_symmetry=xs, indices=flex.miller_index(indices),
                    anomalous_flag=False)
    f = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    return [abs(v) ** 2 for v in f.data()]


def cost_reference(xs):
    indices = [(1, 0, 0), (0, 1, 1), (1, 1, 0), (0, 2, 0), (1, 1, 1), (-1, 1, 1), (2, 0, 0),
               (0, 0, 2), (1, 2, 1), (2, 1, -1), (0, 3, 1), (1, 0, -2)]
    f2 = np.array(f2_of(xs, indices))
    scale = 2.5
    rng = np.random.RandomState(49)
    calc = scale * f2
    fobs = calc * (1 + 0.1 * rng.standard_normal(len(calc))) + 1.0
    sigma = np.sqrt(4.0 + (0.03 * fobs) ** 2)
    # Reflections 3 and 4 are observed only with 5 (-1, -1, F).
    fobs[3] = fobs[4] = -1.0
    fobs[5] = calc[3] + calc[4] + calc[5] + 7.0
    groups_g = []
    groups_fo = []
    groups_s = []
    groups_stl = []
    g = 0.0
    stl = [math.sqrt(0.25 / xs.unit_cell().d(h) ** 2) for h in indices]
    for i in range(len(calc)):
        g += calc[i]
        if fobs[i] < 0:
            continue
        groups_g.append(g)
        groups_fo.append(fobs[i])
        groups_s.append(sigma[i])
        groups_stl.append(stl[i])
        g = 0.0
    G = np.array(groups_g)
    F = np.array(groups_fo)
    S = np.array(groups_s)
    st = np.array(groups_stl)
    npar = 3
    dof = len(F) - npar
    lines = ["header %.6f %d %d" % (scale, npar, len(F))]
    for h, v, fo, sg in zip(indices, f2, fobs, sigma):
        lines.append("refl %d %d %d %.8e %.6f %.6f" % (h + (v, fo, sg)))
    r = 100 * np.sum(np.abs(F - G)) / np.sum(F[F > 0])
    lines.append("cost R 0 0 0 0 0 0 0 %.8e" % r)
    mean_var = float(np.mean(S ** 2))
    lines.append("meanvar %.8e" % mean_var)
    lines.append("cost chi2-1 1 0 0 0 0 0 0 %.8e" % (np.sum((F - G) ** 2 / mean_var) / dof))
    V2 = S ** 2 + 0.04 * ((F + 2 * G) / 3) ** 2
    lines.append("cost chi2-2 2 0 0 0 0 0 0 %.8e" % (np.sum((F - G) ** 2 / V2) / dof))
    for name, (a, b, c, d, e, f) in [("chi2-3", (0.02, 0.5, -2.0, 3.0, 10.0, 1.0 / 3)),
                                     ("chi2-3q", (0.01, 0.2, 0.00005, 1.0, 0.0, 0.5)),
                                     ("chi2-3e", (0.0, 0.0, 1.5, 0.0, 4.0, 0.0))]:
        P = f * F + (1 - f) * G
        V = e * st + d + (a * P) ** 2 + b * P + S ** 2
        if c < -1e-4:
            q = 1 - np.exp(c * st ** 2)
        elif c > 1e-4:
            q = np.exp(c * st ** 2)
        else:
            q = np.ones_like(st)
        lines.append("cost %s 3 %g %g %g %g %g %g %.8e" %
                     (name, a, b, c, d, e, f, np.sum(q * (F - G) ** 2 / V) / dof))
    with open(os.path.join(OUT, "cost_reference.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


def write_int(xs, title, name):
    """I = 100 F^2 of every unique reflection to sin(theta)/lambda 0.40."""
    ms = xs.build_miller_set(anomalous_flag=False, d_min=1.0 / (2 * 0.40))
    indices = list(ms.indices())
    f2 = f2_of(xs, indices)
    lines = [title, "(3i4,2f12.2,i5,3f8.4)", "  1.2000   0   0   0.0000   0.0000   0   0   0"]
    for h, v in sorted(zip(indices, [100.0 * v for v in f2])):
        sigma = math.sqrt(4.0 + (0.02 * v) ** 2)
        lines.append("%4d%4d%4d%12.2f%12.2f%5d%8.4f%8.4f%8.4f" % (h + (v, sigma, 1, 0, 0, 0)))
    with open(os.path.join(OUT, name), "w") as out:
        out.write("\n".join(lines) + "\n")


def annealing_data(xs):
    write_int(xs, "Simulated single-crystal neutron data for the annealing search", "annealing.int")


def truth():
    truth_of(ATOMS, "annealing_truth.txt")


def truth_of(atoms, name):
    sg = gemmi.SpaceGroup(SYMBOL)
    lines = []
    for tx in (0.0, 0.5):
        for ty in (0.0, 0.5):
            for tz in (0.0, 0.5):
                lines.append("origin %.1f %.1f %.1f" % (tx, ty, tz))
                for label, _, site, _ in atoms:
                    for op in sg.operations():
                        p = op.apply_to_xyz(list(site))
                        q = [(p[0] + tx) % 1.0, (p[1] + ty) % 1.0, (p[2] + tz) % 1.0]
                        lines.append("orbit %s %.6f %.6f %.6f" % (label, q[0], q[1], q[2]))
    with open(os.path.join(OUT, name), "w") as out:
        out.write("\n".join(lines) + "\n")


def rigid_atoms():
    a, b, c, al, be, ga = [math.radians(v) if i > 2 else v for i, v in enumerate(CELL)]
    ca, cb, cg, sg = math.cos(al), math.cos(be), math.cos(ga), math.sin(ga)
    v = math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    orth = np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])
    W = np.linalg.inv(orth)

    def rz(t):
        return np.array([[math.cos(t), -math.sin(t), 0], [math.sin(t), math.cos(t), 0], [0, 0, 1]])

    def ry(t):
        return np.array([[math.cos(t), 0, math.sin(t)], [0, 1, 0], [-math.sin(t), 0, math.cos(t)]])

    M = rz(0.9) @ ry(0.6) @ rz(0.3)
    centre = np.array([0.21, 0.33, 0.41])
    out = []
    for j in range(6):
        th, ph = math.pi / 2, math.radians(60 * j)
        u = 1.39 * np.array([math.sin(th) * math.cos(ph), math.sin(th) * math.sin(ph), math.cos(th)])
        x = centre + W @ (M @ u)
        out.append(("C%d" % (j + 1), "C", tuple(x), 1.2))
    return out


def rigid_body(xs_atoms):
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    scatterers = flex.xray_scatterer()
    for label, typ, site, b in xs_atoms:
        scatterers.append(xray.scatterer(label=label, site=site, u=b / (8 * math.pi ** 2),
                                         scattering_type=typ))
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={"C": xray_scattering.gaussian(0.6646)})
    write_int(xs, "Simulated single-crystal neutron data for the rigid-body search", "rigid_body.int")
    truth_of(xs_atoms, "rigid_body_truth.txt")


def main():
    os.makedirs(OUT, exist_ok=True)
    xs = structure()
    cost_reference(xs)
    annealing_data(xs)
    truth()
    rigid_body(rigid_atoms())


if __name__ == "__main__":
    main()
