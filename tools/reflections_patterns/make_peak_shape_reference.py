#!/usr/bin/python3
"""Reference values of the peak-shape tests, from SciPy and NumPy.

Writes library/reflections_patterns/tests/data/peak_shapes_reference.txt:
  erfc X VALUE                     scipy.special.erfc
  expe1 RE IM VRE VIM              exp(z) * scipy.special.exp1(z)
  gl N NODE WEIGHT                 numpy.polynomial.legendre.leggauss, the
                                   positive half
  btbg DELTA ALPHA BETA SIGMA2 V   back-to-back exponentials * Gaussian
  btbl DELTA ALPHA BETA H V        back-to-back exponentials * Lorentzian
  icg DELTA ALPHA BETA KAPPA LAMBDA H V   Ikeda-Carpenter * Gaussian
  icl DELTA ALPHA BETA KAPPA LAMBDA H V   Ikeda-Carpenter * Lorentzian
  icarea ALPHA BETA KAPPA LAMBDA AREA     area of the moderator function
  fcj ETA H P1 P2 T0 X F           the pseudo-Voigt convoluted with the
                                   axial-divergence weight of Finger, Cox
                                   and Jephcoat (ratios P1, P2 as the
                                   library's working parameters), at
                                   2theta = X of a peak at T0 (degrees)
The convolutions are integrated with scipy.integrate.quad from the
moderator functions themselves (no error function, no exponential
integral); the axial-divergence profile with quad over the weight in the
variable u, delta = T0 -+ u^2, which takes the weight's square-root
singularity at delta = T0 away.  Run: tools/reflections_patterns/make_peak_shape_reference.py
"""
import math
import os

import numpy as np
from scipy import integrate, special

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "library", "reflections_patterns",
                   "tests", "data", "peak_shapes_reference.txt")
ORDERS = [6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000]


def gauss(x, s2):
    return math.exp(-x * x / (2 * s2)) / math.sqrt(2 * math.pi * s2)


def lorentz(x, h):
    return (2 / math.pi) * h / (h * h + 4 * x * x)


def convolve(moderator, kernel, delta, pieces):
    """Integral of moderator(t) kernel(delta - t) dt over the given pieces."""
    total = 0.0
    for a, b in pieces:
        v, _ = integrate.quad(lambda t: moderator(t) * kernel(delta - t), a, b, limit=500,
                              epsabs=1e-14, epsrel=1e-12)
        total += v
    return total


def btb(alpha, beta):
    n = alpha * beta / (alpha + beta)
    return lambda t: n * (math.exp(alpha * t) if t < 0 else math.exp(-beta * t))


def ikeda_carpenter(alpha, beta, kappa, lam):
    """Moderator of fast rate alpha and storage rate beta, with t^2 exp(-alpha t)
    replaced by its second difference over (1 -+ 0.05) alpha."""
    k = 0.05
    r = math.exp(-81.799 / (kappa * lam * lam))
    a = [(1 - k) * alpha, (1 + k) * alpha, alpha, beta]
    x1, x2, x3 = a[0] - beta, alpha - beta, a[1] - beta
    c = [1 - r * a[0] / x1, 1 - r * a[1] / x3, -2 * (1 - r * alpha / x2),
         2 * r * k * k * alpha * alpha * beta / (x1 * x2 * x3)]
    n = alpha * (1 - k * k) / 4 / (k * k)
    return lambda t: 0.0 if t < 0 else 2 * n * sum(ci * math.exp(-ai * t) for ci, ai in zip(c, a))


def pseudo_voigt(d, eta, h):
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / h * math.exp(-4.0 * math.log(2.0) * d * d / h / h)
    return (1.0 - eta) * g + eta * lorentz(d, h)


def fcj(eta, h, p1, p2, t0, x):
    """F = int W(delta) pV(x - delta) / int W(delta), delta from 2phi_min to t0.

    W = (A a - 1) / |cos delta| between 2phi_min and 2phi_infl and
    2 min(P1, P2) a / |cos delta| beyond, a = |cos t0| / sqrt(cos^2 delta -
    cos^2 t0), A = P1 + P2, cos 2phi_min = sqrt(1 + A^2) cos t0 and cos
    2phi_infl = sqrt(1 + (P1 - P2)^2) cos t0.
    """
    rad = math.pi / 180.0
    a_sum, smaller = p1 + p2, min(p1, p2)
    ct = math.cos(t0 * rad)
    phi_min = math.acos(math.sqrt(1.0 + a_sum * a_sum) * ct) / rad
    q = math.sqrt(1.0 + (p1 - p2) ** 2) * ct
    phi_infl = math.acos(q) / rad if abs(q) <= 1.0 and abs(p1 - p2) >= 1e-5 else t0
    sign = 1.0 if t0 > phi_min else -1.0
    inner = abs(phi_infl - phi_min)

    def weight(delta):
        cd = math.cos(delta * rad)
        gap = cd * cd - ct * ct
        a = abs(ct) / math.sqrt(gap) if gap > 0.0 else 0.0
        if abs(delta - phi_min) <= inner:
            return (a_sum * a - 1.0) / abs(cd)
        return 2.0 * smaller * a / abs(cd)

    top = math.sqrt(abs(t0 - phi_min))
    breaks = sorted({math.sqrt(abs(t0 - phi_infl))} |
                    ({math.sqrt(abs(t0 - x))} if sign * (t0 - x) > 0 and abs(t0 - x) < top ** 2
                     else set()))
    edges = [0.0] + [b for b in breaks if 0.0 < b < top] + [top]

    def integral(f):
        total = 0.0
        for lo, hi in zip(edges[:-1], edges[1:]):
            v, _ = integrate.quad(lambda u: f(t0 - sign * u * u) * 2.0 * u, lo, hi,
                                  epsabs=1e-9, epsrel=1e-7, limit=200)
            total += v
        return total

    return integral(lambda d: weight(d) * pseudo_voigt(x - d, eta, h)) / integral(weight)


def main():
    lines = ["# Generated by tools/reflections_patterns/make_peak_shape_reference.py"
             " (SciPy %s, NumPy %s); do not edit." % (__import__("scipy").__version__,
                                                       np.__version__)]
    for x in np.linspace(-5.0, 9.0, 57):
        lines.append("erfc %.17g %.17g" % (x, special.erfc(x)))
    zs = [0.1 + 0.2j, 1 + 1j, -2 + 0.5j, 5 - 3j, 9.5 + 2j, 0.01 + 7j, -12 + 3j, -19 + 0.5j,
          -5 + 0j, -15 + 0j, -25 + 0j, -40 + 1e-12j, 11 + 0j, 30 + 0j, 15 + 40j, -30 + 8j,
          3 + 30j, 0.5 + 100j, 20 + 0.1j]
    for z in zs:
        v = np.exp(z) * special.exp1(z)
        lines.append("expe1 %.17g %.17g %.17g %.17g" % (z.real, z.imag, v.real, v.imag))
    for n in ORDERS:
        x, w = np.polynomial.legendre.leggauss(n)
        for xi, wi in zip(x, w):
            if xi > 0:
                lines.append("gl %d %.17g %.17g" % (n, xi, wi))
    for delta, alpha, beta, s2 in [(0.0, 0.5, 0.05, 4.0), (-3.0, 0.5, 0.05, 4.0),
                                   (12.0, 0.3, 0.02, 9.0), (-25.0, 0.8, 0.1, 25.0),
                                   (40.0, 0.2, 0.03, 16.0), (0.0, 1.0, 0.05, 2000.0),
                                   (60.0, 1.0, 0.05, 2000.0)]:
        s = math.sqrt(s2)
        v = convolve(btb(alpha, beta), lambda x: gauss(x, s2), delta,
                     [(-60 * s - 60 / alpha, 0.0), (0.0, delta + 40 * s + 60 / beta)])
        lines.append("btbg %g %g %g %g %.17g" % (delta, alpha, beta, s2, v))
    for delta, alpha, beta, h in [(0.0, 0.5, 0.05, 3.0), (-6.0, 0.5, 0.05, 3.0),
                                  (15.0, 0.3, 0.02, 5.0), (-40.0, 0.8, 0.1, 8.0)]:
        v = convolve(btb(alpha, beta), lambda x: lorentz(x, h), delta,
                     [(-np.inf, -200.0), (-200.0, 0.0), (0.0, 2000.0), (2000.0, np.inf)])
        lines.append("btbl %g %g %g %g %.17g" % (delta, alpha, beta, h, v))
    ic_cases = [(0.0, 0.25, 0.03, 40.0, 1.5, 4.0), (6.0, 0.25, 0.03, 40.0, 1.5, 4.0),
                (-5.0, 0.4, 0.05, 20.0, 2.0, 3.0), (30.0, 0.2, 0.02, 60.0, 1.2, 6.0),
                (3.0, 0.1, 0.09, 50.0, 3.0, 5.0)]
    for delta, alpha, beta, kappa, lam, h in ic_cases:
        s2 = h * h / (8 * math.log(2))
        m = ikeda_carpenter(alpha, beta, kappa, lam)
        vg = convolve(m, lambda x: gauss(x, s2), delta, [(0.0, delta + 200.0), (delta + 200.0, 5000.0)])
        vl = convolve(m, lambda x: lorentz(x, h), delta,
                      [(0.0, abs(delta) + 100.0), (abs(delta) + 100.0, 20000.0), (20000.0, np.inf)])
        lines.append("icg %g %g %g %g %g %g %.17g" % (delta, alpha, beta, kappa, lam, h, vg))
        lines.append("icl %g %g %g %g %g %g %.17g" % (delta, alpha, beta, kappa, lam, h, vl))
        area, _ = integrate.quad(m, 0.0, np.inf, limit=500)
        lines.append("icarea %g %g %g %g %.17g" % (alpha, beta, kappa, lam, area))
    # Peaks on both sides of 90 degrees, the mirror pairs among them, and
    # the back-reflection angles where a fixed short rule fell short.
    for t0 in (20.0, 50.0, 15.0, 30.0, 130.0, 150.0, 165.0, 110.0, 160.0):
        for eta, h, p1, p2 in ((0.4, 0.12, 0.03, 0.02), (0.2, 0.25, 0.05, 0.01)):
            for step in range(-16, 5):
                # Steps of H/2 across the peak, on the side of its tail.
                side = -1.0 if t0 < 90.0 else 1.0
                x = t0 + side * step * h / 2.0
                lines.append("fcj %g %g %g %g %g %.9g %.17g" % (eta, h, p1, p2, t0, x,
                                                                 fcj(eta, h, p1, p2, t0, x)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
