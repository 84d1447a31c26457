#!/usr/bin/python3
"""Reference low-pass filtering of residuals by numpy's FFT, for the tests
of the background's Fourier filter.

Run from the repository root:
    /usr/bin/python3 tools/fourier_filter/make_filter_reference.py

For each case it writes refinement/engine/fourier_filter/tests/data/<name>.txt:
a first line "count window n", then n lines "residual filtered", where
filtered is one half of the inverse transform of the residual's transform
(length L, the half of the smallest power of two m not below
int(count + 2 window)) weighted by w_0 = 1, w_k = max(0, 1 - k^2 (window/m)^2)
for 1 <= k < L/2 and w_{L/2} = max(0, 1 - window^2/4).
"""
import numpy as np

OUT = "refinement/engine/fourier_filter/tests/data/"


def filtered(residual, count, window):
    m = 2
    while m < int(np.float32(count) + np.float32(2.0) * np.float32(window)):
        m *= 2
    L = m // 2
    x = np.zeros(L)
    n = min(len(residual), L)
    x[:n] = residual[:n]
    X = np.fft.rfft(x)  # k = 0 .. L/2
    k = np.arange(L // 2 + 1, dtype=float)
    w = np.maximum(0.0, 1.0 - k * k * (window / m) ** 2)
    w[0] = 1.0
    w[L // 2] = max(0.0, 1.0 - 0.25 * window * window)
    return 0.5 * np.fft.irfft(X * w, n=L)


def case(name, npts, window, seed):
    rng = np.random.default_rng(seed)
    x = np.arange(npts)
    # A slow wave (what the background should take) on counting noise.
    residual = (25.0 * np.sin(2 * np.pi * x / 400.0) + 10.0 * np.cos(2 * np.pi * x / 170.0)
                + rng.normal(0.0, 8.0, npts)).astype(np.float32)
    count = 2 * npts
    f = filtered(residual.astype(float), count, window)
    with open(OUT + name + ".txt", "w") as out:
        out.write(f"{count} {window} {npts}\n")
        for r, v in zip(residual, f[:npts]):
            out.write(f"{float(r):.9g} {v:.9g}\n")


if __name__ == "__main__":
    case("window0_200", 200, 0.0, 1)
    case("window30_1000", 1000, 30.0, 2)
