#!/usr/bin/env python3
"""Reference |M_perp|^2 and F_M of small magnetic phases, by brute force.

Every moment of the magnetic supercell is built in real space and F_M is
summed in P1 over the supercell, with no use of the Fourier-component
bookkeeping of the engine: the moment of image g of atom j in cell L is
    m = M_g D [R cos 2pi(k.L + psi_g) + c I sin 2pi(k.L + psi_g)]
(psi_g = operator phase + atom phase, c = -1 for the opposite chirality,
D the domain matrix acting on moments), or, for a cone, m = P6 [cos(P7) e
+ sin(P7) (u cos(phi) + v sin(phi))] with phi = 2pi (P8 - k.r), r the
absolute position.  Writes the
fixtures and the results to
refinement/engine/structure_factors/tests/data/magnetic_reference.txt.

Run:  /usr/bin/python3 tools/structure_factors/make_magnetic_reference.py
"""
import math
import os
from fractions import Fraction

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "engine",
                   "structure_factors", "tests", "data", "magnetic_reference.txt")

I3 = [1, 0, 0, 0, 1, 0, 0, 0, 1]


def cell_matrix(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    ax = np.array([a, 0, 0])
    bx = np.array([b * math.cos(ga), b * math.sin(ga), 0])
    cx_ = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - cx_ * cx_ - cy * cy)
    return np.array([ax, bx, [cx_, cy, cz]]).T  # columns: a, b, c


def denominators(ks):
    n = [1, 1, 1]
    for k in ks:
        for i in range(3):
            d = Fraction(k[i]).limit_denominator(100).denominator
            n[i] = n[i] * d // math.gcd(n[i], d)
    return n


def j0(coef, s2):
    A, a, B, b, C, c, D = coef
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D


def helix_uv(chi, phi, theta):
    sc, cc = math.sin(math.radians(chi)), math.cos(math.radians(chi))
    sp, cp = math.sin(math.radians(phi)), math.cos(math.radians(phi))
    st, ct = math.sin(math.radians(theta)), math.cos(math.radians(theta))
    rz = lambda t: np.array([[math.cos(t), -math.sin(t), 0], [math.sin(t), math.cos(t), 0], [0, 0, 1]])
    ry = lambda t: np.array([[math.cos(t), 0, math.sin(t)], [0, 1, 0], [-math.sin(t), 0, math.cos(t)]])
    rot = rz(math.radians(phi)) @ ry(math.radians(theta)) @ rz(math.radians(chi))
    return rot @ np.array([1.0, 0, 0]), rot @ np.array([0, 1.0, 0])


def spherical(mod, phi, theta):
    p, t = math.radians(phi), math.radians(theta)
    return mod * np.array([math.sin(t) * math.cos(p), math.sin(t) * math.sin(p), math.cos(t)])


def case_result(cs, refl):
    a, b, c, al, be, ga = cs["cell"]
    Mcell = cell_matrix(a, b, c, al, be, ga)
    unit = Mcell / np.array([a, b, c])          # columns: unit axis vectors
    to_cryst = np.linalg.inv(Mcell)             # Cartesian -> fractional
    recip = np.linalg.inv(Mcell).T              # columns: a*, b*, c*
    H = np.array(refl["hkl"], float)
    kv = refl["kvec"]
    k = np.array(cs["kvecs"][kv - 1]) if kv > 0 else np.zeros(3)
    Q = H + k
    D = np.array(cs.get("domain", I3), float).reshape(3, 3)
    kind = cs.get("kind", "N")
    if kind == "T":
        Q = D.T @ Q
    s2 = 0.25 * float(Q @ np.linalg.inv(Mcell.T @ Mcell) @ Q)
    # The physical moments use every vector of the phase that is not the
    # opposite of an earlier one.
    phys_k = []
    for v in cs["kvecs"]:
        if not any(np.allclose(-np.array(v), w) for w in phys_k):
            phys_k.append(np.array(v))
    if not phys_k:
        phys_k = [np.zeros(3)]
    if kind == "T":
        # the domain's own vectors: D^T k
        phys_k = [D.T @ v for v in phys_k]
    ncell = denominators(phys_k)
    cells = [np.array([i, j, l]) for i in range(ncell[0]) for j in range(ncell[1]) for l in range(ncell[2])]
    chir = -1.0 if cs.get("chirality", 0) else 1.0
    F = np.zeros(3, complex)
    conical = cs["jbt"] == 5
    ops = cs["ops"]
    for at in cs["atoms"]:
        x0 = np.array(at["x"])
        if kind != "T" and "shift" in cs:
            x0 = D @ x0 + np.array(cs["shift"])
        w = 0.2696 * at["occ"] * j0(at["j0"], s2) * math.exp(-at["biso"] * s2)
        beta = at.get("beta", [0] * 6)
        bm = np.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
        if conical:
            first = cs["atoms"][0]
            pa, ta = math.radians(first["axis"][0]), math.radians(first["axis"][1])
            e = np.array([math.sin(ta) * math.cos(pa), math.sin(ta) * math.sin(pa), math.cos(ta)])
            # u, v: a right-handed pair normal to the axis.
            t = np.array([1.0, 0, 0]) if abs(e[0]) < 0.9 else np.array([0, 1.0, 0])
            u = np.cross(e, t); u /= np.linalg.norm(u)
            v = np.cross(e, u)
            rho = math.radians(at["cone"])
        for gi, op in enumerate(ops):
            Rg = np.array(op["R"], float).reshape(3, 3)
            tg = np.array(op["t"])
            images = [(Rg @ x0 + tg, 1.0)]
            if cs["icent"] == 2:
                images.append((-(Rg @ x0 + tg), 1.0))
            for xg, sign in images:
                hq = Q @ Rg if sign > 0 else Q @ Rg
                T = math.exp(-float(hq @ bm @ hq))
                for L in cells:
                    if conical:
                        kk = phys_k[0]
                        # the spiral turns with the absolute position
                        ph = 2 * math.pi * (at["phase"] - kk @ (L + xg))
                        mc = at["m"] * (math.cos(rho) * e + math.sin(rho) * (math.cos(ph) * u + math.sin(ph) * v))
                        # back to components along the unit axes
                        m = np.linalg.solve(unit, mc)
                    else:
                        Mg = np.array(op["M"][at.get("mag", 1) - 1], float).reshape(3, 3)
                        psi = op["phase"][at.get("mag", 1) - 1] + at["magph"]
                        kk = phys_k[0]
                        # A vector listed without its opposite (and not
                        # equivalent to it) carries the moments of -k.
                        if cs.get("pairs", "N") != "Y" and cs["kvecs"] and not cs["equiv"][0]:
                            kk = -kk
                        arg = 2 * math.pi * (kk @ L + psi)
                        R, Im = np.array(at["R"], float), np.array(at["I"], float)
                        if cs.get("model") == "spherical":
                            R = np.linalg.solve(unit, spherical(*at["R"]))
                            Im = np.linalg.solve(unit, spherical(*at["I"]))
                        if cs.get("model") == "basis":
                            # The Fourier component of image g at +k:
                            # 1/2 sum_n c_n (BR - i BI) e^(2 pi i psi), c_n =
                            # C_n or -i C_n; the moment is twice its real
                            # part turning with -k.L.
                            S = np.zeros(3, complex)
                            for n, (kind, cn) in enumerate(zip(cs["kinds"], at["C"])):
                                c = cn if kind == 0 else -1j * cn
                                br = np.array(cs["BR"][gi][n]); bi = np.array(cs["BI"][gi][n])
                                S += 0.5 * c * (br - 1j * chir * bi)
                            S *= np.exp(2j * math.pi * at["magph"])
                            Dm = D if kind_of(cs) != "T" else np.eye(3)
                            m = Dm @ (2 * (S * np.exp(-2j * math.pi * (np.array(cs["kvecs"][0]) @ L))).real)
                            F += w * m * np.exp(2j * math.pi * (Q @ (L + xg)))
                            continue
                        if cs.get("model") == "helix":
                            uu, vv = helix_uv(*at["angles"])
                            R = np.linalg.solve(unit, at["Mr"] * uu)
                            Im = np.linalg.solve(unit, at["Mi"] * vv)
                        mom = R * math.cos(arg) + chir * Im * math.sin(arg)
                        # D acts on Cartesian-free components as the matrix does.
                        Dm = D if kind != "T" else np.eye(3)
                        m = Mg @ (Dm @ mom)
                    F += w * T * m * np.exp(2j * math.pi * (Q @ (L + xg)))
    F /= len(cells)
    mult = cs.get("mult", 1.0)
    Fc = unit @ F                       # Cartesian
    qc = recip @ Q
    e = qc / np.linalg.norm(qc)
    Fp = Fc - np.outer(e, e) @ Fc
    perp2 = float(np.vdot(Fp, Fp).real) * mult * mult
    return perp2, F * mult


def kind_of(cs):
    return cs.get("kind", "N")


def fe_j0():
    return [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044]


def write_case(out, name, cs):
    out.write(f"case {name}\n")
    out.write("cell " + " ".join(f"{v:.6f}" for v in cs["cell"]) + "\n")
    # The Cartesian frame of the moments' angles (a along x, b in the x-y
    # plane): its Cartesian-to-fractional matrix, row by row.
    out.write("orth_cr " + " ".join(f"{v:.9e}" for v in np.linalg.inv(cell_matrix(*cs["cell"])).ravel())
              + "\n")
    pairs = cs.get("pairs", "N")
    out.write(f"phase {cs['jbt']} {cs['icent']} {len(cs['kvecs'])} {pairs} {cs.get('hel', 0)} "
              f"{cs.get('mult', 1.0)}\n")
    for k in cs["kvecs"]:
        out.write("kvec " + " ".join(f"{v:.8f}" for v in k) + f" {cs['equiv'][cs['kvecs'].index(k)]}\n")
    for op in cs["ops"]:
        out.write("op " + " ".join(str(v) for v in op["R"]) + " " + " ".join(f"{v:.6f}" for v in op["t"]))
        for m, p in zip(op["M"], op["phase"]):
            out.write(" | " + " ".join(str(v) for v in m) + f" {p:.6f}")
        out.write("\n")
    for at in cs["atoms"]:
        if cs["jbt"] == 5:
            slots = [at["m"], at["cone"], at["phase"], *at.get("axis", [0, 0]), 0, 0, 0, 0, 0, 0, 0, 0, 0]
        elif cs.get("model") == "helix":
            slots = [at["Mr"], at["Mi"], *at["angles"], 0, at["magph"], *at.get("beta", [0] * 6)]
        elif cs.get("model") == "basis":
            C = at["C"] + [0.0] * (9 - len(at["C"]))
            slots = [*C[:6], at["magph"], *C[6:9], 0, 0, 0]
        else:
            slots = [*at["R"], *at["I"], at["magph"], *at.get("beta", [0] * 6)]
        out.write(f"atom {at.get('mag', 1)} {at.get('vek', 0)} {at.get('nt', 1)} "
                  + " ".join(f"{v:.6f}" for v in [*at["x"], at["biso"], at["occ"], *slots]) + "\n")
        out.write("j0 " + " ".join(f"{v:.6f}" for v in at["j0"]) + "\n")
    if cs.get("model") == "basis":
        out.write("basis " + " ".join(str(k) for k in cs["kinds"]) + "\n")
        for g in range(len(cs["ops"])):
            for n in range(len(cs["kinds"])):
                out.write(f"bas {g + 1} {n + 1} " + " ".join(f"{v:.6f}" for v in [*cs["BR"][g][n], *cs["BI"][g][n]]) + "\n")
    if "domain" in cs:
        out.write(f"domain {cs['kind']} " + " ".join(str(v) for v in cs["domain"])
                  + (" " + " ".join(f"{v:.6f}" for v in cs["shift"]) if "shift" in cs else "") + "\n")
    if cs.get("chirality"):
        out.write("chirality\n")
    for r in cs["refls"]:
        perp2, F = case_result(cs, r)
        out.write("refl " + " ".join(str(v) for v in r["hkl"]) + f" {r['kvec']} {perp2:.9e} "
                  + " ".join(f"{z.real:.9e} {z.imag:.9e}" for z in F) + "\n")
    out.write("end\n")


def refls(hkls, kv):
    return [{"hkl": h, "kvec": kv} for h in hkls]


def main():
    ident = {"R": I3, "t": [0, 0, 0], "M": [I3], "phase": [0.0]}
    two_fold = {"R": [-1, 0, 0, 0, -1, 0, 0, 0, 1], "t": [0.5, 0, 0.5],
                "M": [[1, 0, 0, 0, 1, 0, 0, 0, -1]], "phase": [0.25]}
    # For k = 0 and k = -k the moments are real: phases 0 or 1/2 only.
    two_fold_real = dict(two_fold, phase=[0.5])
    mono = [5.1, 6.3, 7.4, 90, 101.5, 90]
    hkls = [[1, 0, 0], [0, 1, 1], [1, 1, 0], [2, 1, -1], [0, 0, 2], [1, -2, 3], [-1, 1, 2]]
    fe = fe_j0()
    at1 = {"x": [0.11, 0.23, 0.37], "biso": 0.4, "occ": 1.0, "R": [1.5, -0.7, 2.2], "I": [0, 0, 0],
           "magph": 0.0, "j0": fe, "beta": [0.004, 0.003, 0.002, 0.0005, 0.0004, -0.0003]}
    at2 = {"x": [0.61, 0.05, 0.82], "biso": 0.6, "occ": 0.8, "R": [-0.4, 1.9, 0.6], "I": [0, 0, 0],
           "magph": 0.0, "j0": fe}
    cases = {}
    cases["ferro"] = {"cell": mono, "jbt": 1, "icent": 1, "kvecs": [], "equiv": [],
                      "ops": [ident, two_fold_real], "atoms": [at1, at2], "refls": refls(hkls, 0)}
    half = [0.5, 0, 0]
    cases["k_half"] = {"cell": mono, "jbt": 1, "icent": 1, "kvecs": [half], "equiv": [1],
                       "ops": [ident, two_fold_real], "atoms": [at1, at2], "refls": refls(hkls, 1)}
    # A single k not equivalent to its opposite, with R and I and phases.
    third = [1 / 3, 0, 0]
    atk1 = dict(at1, I=[0.3, 1.1, -0.8], magph=0.13)
    atk2 = dict(at2, I=[0.9, 0.0, 0.5], magph=-0.31)
    cases["k_third"] = {"cell": mono, "jbt": 1, "icent": 1, "kvecs": [third], "equiv": [0],
                        "ops": [ident, two_fold], "atoms": [atk1, atk2], "refls": refls(hkls, 1)}
    cases["k_third_chiral"] = dict(cases["k_third"], chirality=1)
    # The +-k pair: vector 1 and its opposite 2, atoms with Vek -1.
    atp1, atp2 = dict(atk1, vek=-1), dict(atk2, vek=-1)
    cases["pm_pair"] = {"cell": mono, "jbt": 1, "icent": 1, "kvecs": [third, [-1 / 3, 0, 0]],
                        "equiv": [0, 0], "pairs": "Y", "ops": [ident, two_fold],
                        "atoms": [atp1, atp2], "refls": refls(hkls, 1) + refls(hkls, 2)}
    # Centric: the listed operator and the inversion images.
    cases["icent2"] = {"cell": mono, "jbt": 1, "icent": 2, "kvecs": [half], "equiv": [1],
                       "ops": [ident, two_fold_real], "atoms": [at1, at2], "refls": refls(hkls, 1)}
    # Domains: kind N with a shift, kind T.
    dmat = [0, 1, 0, 1, 0, 0, 0, 0, -1]
    ortho = [5.2, 5.9, 7.1, 90, 90, 90]
    cases["domain_N"] = {"cell": ortho, "jbt": 1, "icent": 1, "kvecs": [third], "equiv": [0],
                         "ops": [ident, two_fold], "atoms": [atk1, atk2], "refls": refls(hkls, 1),
                         "domain": dmat, "kind": "N", "shift": [0.25, 0.0, 0.5]}
    # A domain of kind T is a symmetry of the lattice: a = b here.
    cases["domain_T"] = {"cell": [5.5, 5.5, 7.1, 90, 90, 90], "jbt": 1, "icent": 1, "kvecs": [third], "equiv": [0],
                         "ops": [ident, two_fold], "atoms": [atk1, atk2], "refls": refls(hkls, 1),
                         "domain": dmat, "kind": "T"}
    # Spherical moments (job type -1).
    ats1 = dict(at1, R=[2.5, 30.0, 65.0], I=[1.2, 110.0, 40.0], magph=0.07)
    ats2 = dict(at2, R=[1.8, -20.0, 120.0], I=[0.6, 10.0, 80.0], magph=0.2)
    cases["spherical"] = {"cell": mono, "jbt": -1, "model": "spherical", "icent": 1,
                          "kvecs": [third], "equiv": [0], "ops": [ident, two_fold],
                          "atoms": [ats1, ats2], "refls": refls(hkls, 1)}
    # Helices in real space.
    ath1 = dict(at1, Mr=2.0, Mi=1.5, angles=[20.0, 35.0, 60.0], magph=0.1)
    ath2 = dict(at2, Mr=1.0, Mi=1.0, angles=[0.0, 0.0, 0.0], magph=0.0)
    cases["helix"] = {"cell": mono, "jbt": 1, "model": "helix", "hel": 2, "icent": 1,
                      "kvecs": [[0.2, 0, 0.1]], "equiv": [0], "ops": [ident, two_fold],
                      "atoms": [ath1, ath2], "refls": refls(hkls, 1)}
    # A cone: fundamentals and satellites.
    atc1 = {"x": [0.1, 0.2, 0.3], "biso": 0.3, "occ": 1.0, "m": 3.0, "cone": 35.0, "phase": 0.0,
            "axis": [30.0, 50.0], "j0": fe}
    atc2 = {"x": [0.6, 0.7, 0.25], "biso": 0.5, "occ": 0.9, "m": 2.0, "cone": 60.0, "phase": 0.15,
            "j0": fe}
    cases["cone"] = {"cell": ortho, "jbt": 5, "icent": 1, "kvecs": [[0, 0, 0.25]], "equiv": [0],
                     "ops": [ident], "atoms": [atc1, atc2],
                     "refls": refls(hkls, 0) + refls(hkls, 1)}
    # Basis functions: three functions, the second of imaginary kind, real
    # and imaginary parts per operator; no anisotropic factors in this model.
    atb1 = dict(at1, C=[1.2, -0.6, 0.9], magph=0.11, beta=[0] * 6)
    atb2 = dict(at2, C=[0.4, 1.1, -0.7], magph=-0.2)
    cases["basis"] = {"cell": mono, "jbt": 1, "model": "basis", "icent": 1, "kvecs": [third],
                      "equiv": [0], "ops": [ident, two_fold], "atoms": [atb1, atb2],
                      "refls": refls(hkls, 1), "kinds": [0, 1, 0],
                      "BR": [[[1, 0, 0], [0, 1, 0], [0, 0, 1]], [[-1, 0, 0], [0, 1, 0], [0, 0, -1]]],
                      "BI": [[[0, 0.5, 0], [0, 0, 0], [0.3, 0, 0]], [[0, -0.5, 0], [0, 0, 0], [0.3, 0, 0]]]}
    with open(OUT, "w") as out:
        out.write("# Made by tools/structure_factors/make_magnetic_reference.py\n")
        for name, cs in cases.items():
            write_case(out, name, cs)


if __name__ == "__main__":
    main()
