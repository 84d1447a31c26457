#!/usr/bin/python3
"""Times numpy's vectorised sum of a powder pattern's pseudo-Voigt peaks,
the yardstick of bench_grenalt.

Usage: grenalt_profile_sum_numpy.py JOB OUTPUT
JOB: "grid tmin step tmax lambda U V W X Ls Gs rvolume" and "peaks FILE",
FILE holding float32 triplets (sin(theta)/lambda, multiplicity, |F|) of
the reflections in list order.  The widths, mixing, range factors and
intensities are those of the calculator (Thompson-Cox-Hastings widths,
25 to 90 widths each side); the peaks are summed in blocks of reflections,
every point of a block's ranges at once, in single precision.
Writes "SECONDS COUNT SUM CPU_SECONDS": the time of the widths and the sum,
the reflection count and the sum of the pattern.
"""
import sys
import time

import numpy as np


def main():
    job, output = sys.argv[1], sys.argv[2]
    for line in open(job):
        w = line.split()
        if w[0] == "grid":
            tmin, step, tmax, lam, U, V, W, X, Ls, Gs, rv = (float(v) for v in w[1:])
        elif w[0] == "peaks":
            peaks = np.fromfile(w[1], dtype=np.float32).reshape(-1, 3)
    f32 = np.float32
    c0, w0 = time.process_time(), time.perf_counter()
    s, mult, fc = peaks[:, 0], peaks[:, 1], peaks[:, 2]
    sn = s * f32(lam)
    cs = np.sqrt(np.abs(1 - sn * sn))
    tn = sn / cs
    tth = 2 * np.degrees(np.arcsin(sn))
    g = f32(lam * 57.29577951308232 / Gs)
    l = f32(lam * 57.29577951308232 / Ls)
    hg = np.sqrt(g * g / (cs * cs) + f32(W) + (f32(U) * tn + f32(V)) * tn)
    hl = l / cs + f32(X) * tn
    H = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5).astype(f32) ** f32(0.2)
    q = hl / H
    eta = np.maximum(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6).astype(f32)
    k = np.floor(10 * eta + 0.5)
    fr = np.where(k <= 2, 25.0, np.where(k <= 5, 45.0, np.where(k <= 7, 60.0, 90.0))).astype(f32)
    inten = mult * f32(rv) * fc * fc * f32(0.5) / (cs * sn * sn)
    n = int((tmax - tmin) / step + 1.02)
    x = (tmin + step * np.arange(n)).astype(f32)
    i1 = np.maximum(np.searchsorted(x, tth - fr * H) - 1, 0)
    i2 = np.minimum(np.searchsorted(x, tth + fr * H), n)
    y = np.zeros(n)
    block = 4096
    for b in range(0, len(tth), block):
        e = slice(b, b + block)
        lo, hi = i1[e], i2[e]
        width = int((hi - lo).max(initial=0))
        if width <= 0:
            continue
        idx = lo[:, None] + np.arange(width)[None, :]
        inside = idx < hi[:, None]
        idx = np.minimum(idx, n - 1)
        d = x[idx] - tth[e, None]
        h = H[e, None]
        u = d * d / (h * h)
        G = f32(0.93943727) / h * np.exp(f32(-2.7725887) * u)
        L = f32(0.63661975) / h / (1 + 4 * u)
        et = eta[e, None]
        v = inten[e, None] * ((1 - et) * G + et * L)
        y += np.bincount(idx[inside], weights=v[inside], minlength=n)
    seconds, cpu = time.perf_counter() - w0, time.process_time() - c0
    with open(output, "w") as out:
        out.write(f"{seconds} {len(tth)} {y.sum()} {cpu}\n")


if __name__ == "__main__":
    main()
