#!/usr/bin/python3
"""Reference values of the plotter's two smoothing filters, by scipy/numpy.

A synthetic pattern of N points (two pseudo-Voigt peaks on a curved
background, Poisson noise, fixed seed) is written as single-precision
values, followed by
  - scipy.signal.savgol_filter(y, 5, 2) (interior points 3..N-2 are the
    filter's own; the first and last two points are the raw values),
  - for each window w of WINDOWS: the Fourier low-pass by numpy.fft on the
    series zero-padded to L (the smallest power of two with
    2L >= int(2N + 2w)), each frequency j weighted by max(0, 1 - (j w/2L)^2)
    (cut to zero from the first weight/L <= 1e-8 on), the Nyquist term by
    max(0, 1 - w^2/4); the end points take their neighbours' values.

Output lines: "N <n>", "WINDOWS <w...>", then one line per point:
x y savgol fourier(w1) fourier(w2) ...

Usage: smoothing_reference.py OUTPUT
"""
import sys

import numpy as np
from scipy.signal import savgol_filter

N = 1000
WINDOWS = (1.0, 5.0, 37.0)


def pattern():
    rng = np.random.default_rng(61)
    x = np.linspace(10.0, 60.0, N)
    bg = 200.0 + 40.0 * np.cos(x / 15.0)
    def pv(x0, h, fw, eta):
        g = np.exp(-4.0 * np.log(2.0) * ((x - x0) / fw) ** 2)
        l = 1.0 / (1.0 + 4.0 * ((x - x0) / fw) ** 2)
        return h * (eta * l + (1.0 - eta) * g)
    model = bg + pv(28.4, 3000.0, 0.25, 0.4) + pv(47.3, 1500.0, 0.4, 0.6)
    y = rng.poisson(model).astype(np.float64)
    return np.float32(x), np.float32(y)


def fourier(y, w):
    n = len(y)
    m = 2
    while m < int(np.float32(2.0 * n) + np.float32(2.0 * w)):
        m *= 2
    length = m // 2
    half = length // 2
    g = np.zeros(length)
    g[0] = 1.0
    for j in range(1, half):
        g[j] = max(0.0, 1.0 - (j * w / m) ** 2)
        if g[j] / length <= 1e-8:
            break
    g[half] = max(0.0, 1.0 - w * w / 4.0)
    g[half + 1:] = g[1:half][::-1]
    padded = np.zeros(length)
    padded[:n] = y
    s = np.real(np.fft.ifft(np.fft.fft(padded) * g))[:n]
    s[0] = s[1]
    s[-1] = s[-2]
    return s


def main(out_name):
    x, y = pattern()
    y64 = np.float64(y)
    sg = savgol_filter(y64, 5, 2)
    sg[:2] = y64[:2]
    sg[-2:] = y64[-2:]
    cols = [fourier(y64, w) for w in WINDOWS]
    with open(out_name, "w") as f:
        f.write(f"N {N}\n")
        f.write("WINDOWS " + " ".join(f"{w:g}" for w in WINDOWS) + "\n")
        for i in range(N):
            f.write(f"{x[i]:.9g} {y[i]:.9g} {sg[i]:.9g} " +
                    " ".join(f"{c[i]:.9g}" for c in cols) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
