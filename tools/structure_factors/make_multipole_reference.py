#!/usr/bin/python3
"""Reference values of the orbital and multipole magnetic form factors.

Independent of the engine's closed forms: the radial integrals <j_L>(Q) are
integrated numerically (scipy.integrate.quad with scipy.special.spherical_jn)
from the radial functions built with scipy.special.genlaguerre, and each form
factor is the three-dimensional Fourier transform  integral rho(r)
exp(i Q.r) d^3r  of the atom's density on a product grid (Gauss-Legendre in
r and cos(theta), equally spaced azimuths), the real harmonics taken from
scipy.special.sph_harm (Condon-Shortley sign) as sqrt(2) Re / Im Y_l^m.

Run once from the source root with Debian's python3-scipy:
    /usr/bin/python3 tools/structure_factors/make_multipole_reference.py
It writes refinement/engine/structure_factors/multipoles/tests/data/multipole_reference.txt
and refinement/engine/run_setup/tests/data/multipole_listing_reference.txt.
Line kinds:
    radial hydrogen n l Zeff Q L value
    radial slater n zeta Q L value
    radial cross n Zp Zs Q value
    ff case s dx dy dz re im        (before the factor 0.2696)
    listing case s value            (with the factor 0.2696, direction x; the
                                     "mpol" case from MPOL_TABLE and MPOL_C)
The cases are described in CASES below and mirrored by the engine's tests.
"""
import math

import numpy as np
from scipy import integrate, special

A0 = 0.52917725
MAGNETIC = 0.2696


def real_y(l, m, p, theta, phi):
    """Orthonormal real harmonic: p 1 the cosine type, 0 the sine type."""
    y = special.sph_harm(m, l, phi, theta)
    if m == 0:
        return y.real
    return math.sqrt(2.0) * (y.real if p == 1 else y.imag)


# ---- radial functions --------------------------------------------------------

def hydrogen_r(n, l, z):
    a = 2.0 * z / (n * A0)
    norm = math.sqrt(a**3 * math.factorial(n - l - 1) / (2 * n * math.factorial(n + l)))
    lag = special.genlaguerre(n - l - 1, 2 * l + 1)
    return lambda r: norm * np.exp(-a * r / 2) * (a * r) ** l * lag(a * r)


def slater_r(n, zeta):
    norm = (2 * zeta) ** (n + 1.5) / math.sqrt(math.factorial(2 * n + 2))
    return lambda r: norm * r**n * np.exp(-zeta * r)


def radial_integral(f, L, q):
    val, _ = integrate.quad(lambda r: f(r) * special.spherical_jn(L, q * r) * r * r, 0, np.inf,
                            limit=400, epsabs=1e-13, epsrel=1e-12)
    return val


# ---- densities of the cases -----------------------------------------------------

def orbital_density(l, occ, coeffs, phases_deg, radial):
    """coeffs in the component order (l,l,+), (l,l,-), ..., (l,0,+)."""
    comps = []
    for c in range(2 * l + 1):
        comps.append((l, l - c // 2, 1 if c % 2 == 0 else 0))
    a = np.array(coeffs, float)
    a = a / np.linalg.norm(a)
    ph = np.radians(np.array([0.0] + list(phases_deg)))

    def rho(r, th, fi):
        psi = 0.0
        for (ll, m, p), ac, pc in zip(comps, a, ph):
            psi = psi + ac * np.exp(1j * pc) * real_y(ll, m, p, th, fi)
        return occ * np.abs(psi) ** 2 * radial(r) ** 2
    return rho


def hybrid_density(occ, coeffs, phases_deg, rp, rs):
    """coeffs A(11+), A(11-), A(10+), A(00+); phases of the last three."""
    a = np.array(coeffs, float)
    a = a / np.linalg.norm(a)
    ph = np.radians(np.array([0.0] + list(phases_deg)))
    comps = [(1, 1, 1), (1, 1, 0), (1, 0, 1)]

    def rho(r, th, fi):
        psi = a[3] * np.exp(1j * ph[3]) * real_y(0, 0, 1, th, fi) * rs(r)
        for (ll, m, p), ac, pc in zip(comps, a[:3], ph[:3]):
            psi = psi + ac * np.exp(1j * pc) * real_y(ll, m, p, th, fi) * rp(r)
        return occ * np.abs(psi) ** 2
    return rho


def density_factor(l, m, p):
    """T with  integral |T Y| = 2 (l >= 1), T Y00 = 1/(4 pi) (l = 0)."""
    if l == 0:
        return 1.0 / (4 * math.pi * real_y(0, 0, 1, 0.0, 0.0))
    x, w = np.polynomial.legendre.leggauss(200)
    fi = (np.arange(400) + 0.5) * 2 * math.pi / 400
    th = np.arccos(x)[:, None]
    y = real_y(l, m, p, th, fi[None, :])
    return 2.0 / (np.sum(np.abs(y) * w[:, None]) * 2 * math.pi / 400)


def multipole_density(powers, zeds, pops):
    """pops: [A00, B00, [3 of order 1], [5], [7], [9]] in m = -l..l."""
    terms = []
    for t, (n, zed) in enumerate(zip(powers, zeds)):
        zeta = zed / A0
        l = 0 if t < 2 else t - 1
        p = [pops[t]] if t < 2 else pops[t]
        norm = zeta ** (n + 3) / math.factorial(n + 2)
        harms = []
        for i in range(-l, l + 1):
            kind = 0 if i < 0 else 1
            harms.append((l, abs(i), kind, density_factor(l, abs(i), kind)))
        terms.append((n, zeta, norm, p, harms))

    def rho(r, th, fi):
        total = 0.0
        for n, zeta, norm, p, harms in terms:
            ang = 0.0
            for pi, (l, m, kind, T) in zip(p, harms):
                ang = ang + pi * T * real_y(l, m, kind, th, fi)
            total = total + norm * r**n * np.exp(-zeta * r) * ang
        return total
    return rho


def fourier(rho, q_vec, nr=240, nt=72, nf=144, rmax=14.0):
    x, w = np.polynomial.legendre.leggauss(nr)
    r = 0.5 * rmax * (x + 1)
    wr = 0.5 * rmax * w
    ct, wt = np.polynomial.legendre.leggauss(nt)
    th = np.arccos(ct)
    fi = (np.arange(nf) + 0.5) * 2 * math.pi / nf
    R, TH, FI = np.meshgrid(r, th, fi, indexing="ij")
    W = wr[:, None, None] * wt[None, :, None] * (2 * math.pi / nf) * R**2
    ux, uy, uz = np.sin(TH) * np.cos(FI), np.sin(TH) * np.sin(FI), np.cos(TH)
    phase = R * (q_vec[0] * ux + q_vec[1] * uy + q_vec[2] * uz)
    val = np.sum(W * rho(R, TH, FI) * np.exp(1j * phase))
    return val.real, val.imag


# ---- the cases (mirrored by the engine's tests) -----------------------------------

CASES = {
    "dipo_slater": orbital_density(1, 0.8, [0.6, 0.3, 0.5], [40.0, -70.0], slater_r(2, 3.5)),
    "dipo_hydrogen": orbital_density(1, 1.0, [0.2, -0.7, 0.4], [15.0, 120.0],
                                     hydrogen_r(2, 1, 3.0)),
    "quad_hydrogen": orbital_density(2, 1.2, [0.7, 0.2, 0.4, 0.1, 0.5],
                                     [30.0, 100.0, -45.0, 200.0], hydrogen_r(3, 2, 5.0)),
    "hxap_slater": orbital_density(3, 1.0, [0.3, -0.2, 0.5, 0.1, 0.6, -0.4, 0.3],
                                   [10.0, 50.0, -80.0, 140.0, 75.0, -20.0], slater_r(4, 4.0)),
    "disp_slater": hybrid_density(0.9, [0.5, 0.3, 0.6, 0.45], [35.0, -60.0, 80.0],
                                  slater_r(2, 3.0), slater_r(1, 2.5)),
    "disp_hydrogen": hybrid_density(1.1, [0.4, -0.5, 0.3, 0.6], [70.0, 20.0, -30.0],
                                    hydrogen_r(2, 1, 3.0), hydrogen_r(2, 0, 2.0)),
    "mult": multipole_density([2, 4, 2, 3, 4, 4], [2.5, 1.5, 2.0, 2.2, 1.8, 2.4],
                              [0.7, 0.4, [0.1, -0.2, 0.15], [0.05, -0.1, 0.2, 0.08, -0.06],
                               [0.04, -0.03, 0.06, 0.1, -0.05, 0.02, 0.07],
                               [0.03, -0.02, 0.05, 0.01, 0.09, -0.04, 0.02, 0.06, -0.03]]),
}
# <j0>, <j2>, <j4>, <j6> as (A, a, B, b, C, c, D), and the four coefficients.
MPOL_TABLE = [(0.4, 12.0, 0.5, 4.0, 0.1, 1.0, 0.0), (1.2, 9.0, 0.8, 3.0, 0.2, 0.8, 0.0),
              (0.3, 7.0, 0.2, 2.0, 0.1, 0.5, 0.0), (0.1, 6.0, 0.05, 1.5, 0.02, 0.4, 0.0)]
MPOL_C = (1.5, 0.3, -0.2, 0.1)
DIRECTIONS = [(0.36, -0.48, 0.8), (-0.6, 0.0, 0.8), (1.0, 0.0, 0.0)]
S_VALUES = [0.15, 0.4]


def main():
    import sys
    out = open("refinement/engine/structure_factors/multipoles/tests/data/multipole_reference.txt", "w")
    listing = open("refinement/engine/run_setup/tests/data/multipole_listing_reference.txt", "w")
    sys.stdout = out
    print("# Generated by tools/structure_factors/make_multipole_reference.py (scipy %s)"
          % __import__("scipy").__version__)
    # Principal quantum numbers up to 15: the closed form sums terms of both
    # signs that outgrow their sum by many orders of magnitude as n grows.
    for n, l, z in [(1, 0, 1.0), (2, 0, 1.0), (2, 1, 2.0), (3, 2, 5.0), (4, 3, 6.0), (4, 0, 3.0),
                    (8, 0, 4.0), (8, 3, 8.0), (10, 2, 6.0), (12, 0, 6.0), (12, 3, 10.0),
                    (15, 1, 9.0)]:
        f = hydrogen_r(n, l, z)
        for q in [0.0, 2.0, 6.0, 12.0]:
            for L in range(0, 2 * l + 1, 2):
                print("radial hydrogen %d %d %.6g %.6g %d %.10e"
                      % (n, l, z, q, L, radial_integral(lambda r: f(r) ** 2, L, q)))
    for n, zeta in [(0, 2.0), (2, 3.5), (4, 4.0), (7, 6.0)]:
        f = slater_r(n, zeta)
        for q in [0.0, 2.0, 6.0, 12.0]:
            # The density r^2n exp(-2 zeta r) is used up to order 2n + 1.
            for L in range(0, min(6, 2 * n + 1) + 1, 2):
                print("radial slater %d %.6g %.6g %d %.10e"
                      % (n, zeta, q, L, radial_integral(lambda r: f(r) ** 2, L, q)))
    for n, zp, zs in [(2, 3.0, 2.0), (3, 4.0, 5.0), (4, 6.0, 6.0)]:
        fp, fs = hydrogen_r(n, 1, zp), hydrogen_r(n, 0, zs)
        for q in [0.0, 2.0, 6.0, 12.0]:
            print("radial cross %d %.6g %.6g %.6g %.10e"
                  % (n, zp, zs, q, radial_integral(lambda r: fp(r) * fs(r), 1, q)))
    for name, rho in CASES.items():
        for s in S_VALUES:
            for d in DIRECTIONS:
                u = np.array(d) / np.linalg.norm(d)
                q = 4 * math.pi * s * u
                re, im = fourier(rho, q)
                re2, im2 = fourier(rho, q, nr=300, nt=96, nf=192, rmax=16.0)
                assert abs(re - re2) < 1e-7 and abs(im - im2) < 1e-7, (name, s, d)
                print("ff %s %.6g %.6g %.6g %.6g %.10e %.10e" % (name, s, *d, re, im))
    # The set-up's listing of the quadrupole case along x, scaled.
    sys.stdout = listing
    print("# Generated by tools/structure_factors/make_multipole_reference.py (scipy %s)"
          % __import__("scipy").__version__)
    rho = CASES["quad_hydrogen"]
    for p in range(1, 101):
        s = 0.01 * p
        re, _ = fourier(rho, (4 * math.pi * s, 0.0, 0.0), nr=240, nt=96, nf=192)
        print("listing quad_hydrogen %.2f %.10e" % (s, MAGNETIC * re))
    for p in range(1, 101):
        s2 = (0.01 * p) ** 2
        total = 0.0
        for k, (A, a, B, b, C, c, D) in enumerate(MPOL_TABLE):
            g = A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D
            total += MPOL_C[k] * (g if k == 0 else s2 * g)
        print("listing mpol %.2f %.10e" % (0.01 * p, MAGNETIC * total))
    out.close()
    listing.close()


if __name__ == "__main__":
    main()
