#!/usr/bin/python3
"""Reference values and areas of the calculator's peak shapes.

    tools/calculators/profile_reference.py > calculators/grenalt/tests/data/profile_reference.txt

Each shape is written again here in double precision from its definition,
integrated over x by scipy.integrate.quad, and evaluated at a few points.
Output lines:  name  area  nparams p...  x value  (one line per point).
"""
import math
import numpy as np
from scipy.integrate import quad

CG = 2.0 * math.sqrt(math.log(2.0) / math.pi)
KG = 4.0 * math.log(2.0)
CL = 2.0 / math.pi
SG = math.sqrt(math.pi / math.log(2.0))
SL = math.pi - SG


def gauss(x, H):
    return CG / H * math.exp(-KG * x * x / (H * H))


def lorentz(x, H):
    return CL / H / (1.0 + 4.0 * x * x / (H * H))


def pv(x, H, eta):
    return (1 - eta) * gauss(x, H) + eta * lorentz(x, H)


def b2b(x, a, b):
    n = 0.5 * a * b / (a + b)
    return n * math.exp(a * x) if x < 0 else n * math.exp(-b * x)


def expo(x, a):
    return 0.0 if x < 0 else a * math.exp(-a * x)


def hat(x, H):
    return 1.0 / H if -H / 2 <= x <= H / 2 else 0.0


def ikeda(x, a, b, R):
    if x < 0:
        return 0.0
    d = a - b
    A = 1 + d * x + d * d * x * x / 2
    B = 2 * R * b / d ** 3
    return 0.5 * a ** 3 * ((1 - R) * x * x * math.exp(-a * x)
                           + B * (math.exp(-b * x) - A * math.exp(-a * x)))


def split_pv(x, H1, H2, e1, e2):
    area = 0.25 * (H1 * (SL * e1 + SG) + H2 * (SL * e2 + SG))
    H, e = (H1, e1) if x < 0 else (H2, e2)
    return ((1 - e) * math.exp(-KG * x * x / (H * H)) + e / (1 + 4 * x * x / (H * H))) / area


def tch(x, HG, HL):
    H = abs(HG ** 5 + 2.69269 * HG ** 4 * HL + 2.42843 * HG ** 3 * HL ** 2
            + 4.47163 * HG ** 2 * HL ** 3 + 0.07842 * HG * HL ** 4 + HL ** 5) ** 0.2
    q = HL / H
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
    return pv(x, H, eta)


CASES = [
    ("BackToBack_Exp", b2b, (0.8, 0.3)),
    ("Exponential", expo, (0.7,)),
    ("Gaussian", gauss, (0.4,)),
    ("Hat", hat, (0.6,)),
    ("Ikeda_Carpenter", ikeda, (1.3, 0.4, 0.3)),
    ("Lorentzian", lorentz, (0.4,)),
    ("Pseudo_Voigt", pv, (0.5, 0.35)),
    ("Split_Pseudo_Voigt", split_pv, (0.3, 0.6, 0.2, 0.7)),
    ("TCH_Pseudo_Voigt", tch, (0.25, 0.15)),
    ("TCH_Pseudo_Voigt", tch, (0.0, 0.3)),
]
POINTS = [-1.3, -0.25, -0.05, 0.0, 0.1, 0.29, 0.8, 2.5]


def area(f, p):
    # Split at 0 and at the edges of the hat so that quad sees the kinks.
    brk = sorted({0.0, -p[0] / 2, p[0] / 2})
    total = 0.0
    edges = [-np.inf] + brk + [np.inf]
    for lo, hi in zip(edges[:-1], edges[1:]):
        total += quad(lambda x: f(x, *p), lo, hi, limit=400, epsabs=1e-12, epsrel=1e-12)[0]
    return total


def main():
    for name, f, p in CASES:
        a = area(f, p)
        print(name, f"{a:.10f}", len(p), " ".join(f"{v:.6g}" for v in p), len(POINTS))
        for x in POINTS:
            print(f"  {x:.6g} {f(x, *p):.10e}")


if __name__ == "__main__":
    main()
