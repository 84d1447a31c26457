#!/usr/bin/python3
"""Numors and references for the tests of console_tools/numbrel.

    tools/console_tools/make_numbrel_data.py [OUT_DIR]

OUT_DIR defaults to console_tools/numbrel/tests/data.  It writes, in the
numor block layouts of tools/raw_data/make_numors.py:

- qb3/000101 ... 000105: QB3 numors of one scan with sample temperatures
  10.0, 10.5, 12.4, 12.6, 20.0 K and set points 10.4, 10.4, 12.5, 12.5, 1.6;
- qc9/000201, 000202: QC9 numors of 128 x 128 cells and three frames, and
  qc9_integration.ref: the vertical integration of the two (50 percent of
  the cells, tubes 5 and 7 left out, no calibration), computed here with
  numpy in single precision;
- qh/000301, 000302: QH omega scans of 32 x 32 pixels, and qh_volume.ref:
  the box and divisions the test types and the HKL volume numpy bins from
  the same pixels (float64 geometry, tools/raw_data/four_circle_reference.py).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "raw_data"))
import make_numors as mn  # noqa: E402
import four_circle_reference as fc  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "console_tools/numbrel/tests/data")
rng = np.random.default_rng(20261227)
mn.rng = rng
f32 = np.float32


def write_numor(sub, numor, lines):
    d = os.path.join(OUT, sub)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, f"{numor:06d}"), "w") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# QB3: the first layout of make_numors, temperatures chosen
# ---------------------------------------------------------------------------

def qb3(numor, t_set, t_sample):
    n_pixels, n_angles = 40, 2
    i1 = [int(x) for x in rng.integers(0, 50, 31)]
    i1[3], i1[4], i1[8], i1[23] = 2, n_angles, 5, n_pixels
    f1 = mn.reals(50, 0.0, 300.0)
    f1[6] = 10.0      # start angle
    f1[17] = 1.594    # wavelength
    f1[45], f1[46], f1[47] = t_set, t_set, t_sample
    f2 = [61234.0, 1500.0 + 100 * (numor % 3), 98765.0, 12345.0, 2345.0]
    counts = [int(x) for x in rng.integers(100, 5000, n_pixels)]
    return (mn.block_r(numor) + mn.block_a(mn.header_a("QB3", "exp-b3", "date b3")) +
            mn.block_a(f"QB3 numor {numor}") + mn.block_s() + mn.block_f(f1) + mn.block_i(i1) +
            mn.block_f(f2) + mn.block_i(counts))


# ---------------------------------------------------------------------------
# QC9 and its vertical integration
# ---------------------------------------------------------------------------

QC9_FRAMES = 3


def qc9(numor, bank_start):
    n_pixels, n_angles, n_frames = 128 * 128, 3, QC9_FRAMES
    i1 = [int(x) for x in rng.integers(0, 50, 31)]
    i1[3], i1[4], i1[6], i1[8], i1[23] = 1, n_angles, n_frames, 4, n_pixels
    f1 = mn.reals(50, 0.0, 300.0)
    f1[17] = 1.594
    title2 = f"{'QC9 numor ' + str(numor):<72}{'omega':<8}"
    lines = (mn.block_r(numor) + mn.block_a(mn.header_a("QC9", "exp-c9", "date c9")) +
             mn.block_a(title2) + mn.block_s() + mn.block_i(i1) + mn.block_f(f1))
    frames = []
    for f in range(n_frames):
        bank = bank_start + 0.25 * f
        monitor = float(rng.integers(9000, 11000))
        # Peaks at fixed 2theta on a flat background, Poisson counts.
        tube_2t = bank - (128 - np.arange(1, 129)) * 1.25
        level = 50 + 400 * np.exp(-((tube_2t[None, :] % 20.0) - 10.0) ** 2 / 2.0)
        c = rng.poisson(np.broadcast_to(level, (128, 128))).T  # (tube, cell)
        ff = [1000.0, monitor, float(c.sum()), round(bank * 1000), 0.0, 0.0]
        lines += mn.block_f(ff) + mn.block_i([int(v) for v in c.flatten()])
        frames.append((monitor, float(f32(f32(round(bank * 1000)) * f32(0.001))), c.astype(np.float64)))
    return lines, frames


def nearest(x):
    return np.where(x >= 0, np.floor(x + 0.5), np.ceil(x - 0.5))


def vertical_integration(numors, excluded, percent):
    m0 = f32(numors[0][0][0])
    f_max = max(len(n) for n in numors)
    n_pts = f_max * 128
    A, TH = [], []
    for frames in numors:
        a = np.zeros((f_max, 128, 128), dtype=f32)  # frame, cell, tube
        th = np.zeros((f_max, 128), dtype=f32)
        for f, (monitor, bank, counts) in enumerate(frames):
            s = f32(m0 / f32(monitor))
            for d in range(128):
                raw = counts[d].astype(f32)
                cells = raw if (d + 1) % 2 == 1 else raw[::-1]
                a[f, :, d] = cells * s
            th[f] = f32(bank) - ((128 - np.arange(1, 129)) * f32(1.25)).astype(f32)
        A.append(a)
        TH.append(th)
    theta_max = max(float(t.max()) for t in TH)
    istep = int(nearest(f32(1000.0) * f32(theta_max) / f32(n_pts - 1)))
    step = f32(istep * f32(0.001))
    X = (f32(0.001) * (50 + np.arange(n_pts) * istep).astype(f32)).astype(f32)
    img = np.zeros((n_pts, 128), dtype=np.float64)
    hits = np.zeros(n_pts, dtype=np.int64)
    for a, th, frames in zip(A, TH, numors):
        for d in range(128):
            if d + 1 in excluded:
                continue
            for f in range(len(frames)):
                t = th[f, d]
                # X(j) <= t < X(j+1), 1-based j: an angle on a grid point is
                # that point's; 1 below the grid, n at or above its end
                j = int(np.searchsorted(X, t, side="right"))
                k = min(max(j, 1), n_pts) - 1
                fp = max(f - 1, 0)
                delta = f32(t - th[fp, d])
                v = a[f, :, d].astype(np.float64)
                if abs(delta) > 0.1:
                    v = a[fp, :, d] + (X[k] - th[fp, d]) / delta * (a[f, :, d] - a[fp, :, d])
                img[k] += v
                hits[k] += 128
    g = 16384.0 / np.maximum(hits, 1)
    img *= g[:, None]
    var = img * g[:, None]
    h = int(min(max(nearest(0.64 * percent), 1), 64))
    cells = np.arange(65 - h - 1, 64 + h)
    cos_nu = np.cos(np.arctan2(-150 + cells * 300 / 127, 1500))
    y = np.zeros(n_pts - 1)
    s2 = np.zeros(n_pts - 1)
    cnt = np.zeros(n_pts - 1)
    for k in range(n_pts - 1):
        t = np.degrees(np.arccos(cos_nu * np.cos(np.radians(X[k]))))
        j = nearest((t - 0.05) / step).astype(int)
        ok = (j >= 0) & (j < n_pts - 1)
        np.add.at(y, j[ok], img[k, cells[ok]])
        np.add.at(s2, j[ok], var[k, cells[ok]])
        np.add.at(cnt, j[ok], 1)
    q = np.maximum(cnt, 1)
    return X[:-1], y / q, s2 / q ** 2, cnt, img, step, theta_max, (65 - h, 64 + h)


# ---------------------------------------------------------------------------
# QH omega scans and their HKL volume
# ---------------------------------------------------------------------------

SIDE = 32
ANGLES = (10.0, 20.0, 30.0, 40.0)  # phi, chi, omega, gamma of the detector
WAVE = 1.1


def qh(numor, omega0, hkl_centre):
    n_angles, n_frames = 2, 4
    i1 = [int(x) for x in rng.integers(0, 50, 31)]
    i1[1], i1[3], i1[4], i1[6], i1[8], i1[23] = 2, 3, n_angles, n_frames, 2, SIDE ** 2
    f1 = [mn.r3(x) for x in rng.uniform(1.0, 300.0, 50)]
    f1[0:3] = hkl_centre
    f1[21:24] = hkl_centre
    f1[3:8] = [ANGLES[0], ANGLES[1], omega0, ANGLES[3], 0.0]
    f1[8:17] = [v for row in mn_default_ub() for v in row]
    f1[17] = WAVE
    title2 = f"{'QH crystal ' + str(numor):<72}{'omega':<8}"
    lines = (mn.block_r(numor) + mn.block_a(mn.header_a("QH", "exp-sx", "28-Dec-26 09:30")) +
             mn.block_a(title2) + mn.block_i(i1) + mn.block_f(f1) + mn.block_s())
    frames = []
    yy, xx = np.mgrid[0:SIDE, 0:SIDE]
    for f in range(n_frames):
        spot = 400.0 * np.exp(-((xx - 10 - 3 * f) ** 2 + (yy - 14) ** 2) / 6.0) + 3.0
        c = [int(x) for x in rng.poisson(spot).flatten()]
        omega = omega0 + 0.5 * f
        ff = [1000.0, 10000.0, float(sum(c)), round(omega * 1000), 7000.0]
        lines += mn.block_s() + mn.block_f(ff) + mn.block_i(c)
        frames.append((float(f32(f32(round(omega * 1000)) * f32(0.001))), np.array(c, dtype=np.float64)))
    return lines, frames


def mn_default_ub():
    # The numor holds three decimals of each element.
    return [[-0.099, 0.005, -0.159],
            [0.067, -0.149, -0.046],
            [-0.101, -0.064, 0.061]]


def pixel_hkl(ubinv, omega, p, q):
    fc.WINDOW = dict(distance=488.0, h_step=2.0, v_step=2.0, n=SIDE, offsets=(0.0, 0.0, 0.0))
    fc.SCAN_WAVE = WAVE
    z = fc.scan_vector("omega", list(ANGLES), [omega], 2, p - 1, q - 1)
    return ubinv @ z


def main():
    # QB3
    temps = [(10.4, 10.0), (10.4, 10.5), (12.5, 12.4), (12.5, 12.6), (1.6, 20.0)]
    for k, (t_set, t_sample) in enumerate(temps):
        write_numor("qb3", 101 + k, qb3(101 + k, t_set, t_sample))

    # QC9
    numors = []
    for k, bank in enumerate((160.0, 160.5)):
        lines, frames = qc9(201 + k, bank)
        write_numor("qc9", 201 + k, lines)
        numors.append(frames)
    x, y, s2, cnt, img, step, theta_max, band = vertical_integration(numors, {5, 7}, 50.0)
    with open(os.path.join(OUT, "qc9_integration.ref"), "w") as f:
        f.write(f"# percent 50, tubes 5 and 7 excluded; band {band[0]} {band[1]}; step {float(step)!r};"
                f" theta_max {theta_max!r}; image sum {img.sum()!r}\n")
        f.write(f"{len(x)}\n")
        for v in zip(x, y, s2, cnt):
            f.write(f"{float(v[0])!r} {v[1]!r} {v[2]!r} {int(v[3])}\n")

    # QH
    ub = np.array(mn_default_ub())
    ubinv = np.linalg.inv(ub)
    centre = [mn.r3(v) for v in pixel_hkl(ubinv, 30.0, 16, 16)]
    scans = []
    for k, omega0 in enumerate((30.0, 32.0)):
        lines, frames = qh(301 + k, omega0, centre)
        write_numor("qh", 301 + k, lines)
        scans.append(frames)
    pix = []
    for frames in scans:
        for omega, counts in frames:
            for q in range(1, SIDE + 1):
                for p in range(1, SIDE + 1):
                    pix.append((*pixel_hkl(ubinv, omega, p, q), np.trunc(counts[(q - 1) * SIDE + p - 1])))
    pix = np.array(pix)
    lo, hi = pix[:, :3].min(axis=0), pix[:, :3].max(axis=0)
    u_lo = np.round(lo + 0.1 * (hi - lo), 3)
    u_hi = np.round(hi - 0.1 * (hi - lo), 3)
    m = np.array([7, 6, 5])
    step = (u_hi - u_lo) / m
    idx = nearest((pix[:, :3] - u_lo) / step).astype(int)
    ok = np.all((idx >= 1) & (idx <= m), axis=1)
    bins = [np.arange(0.5, mi + 1.0) for mi in m]  # cells 1..m, centred on the indices
    S, _ = np.histogramdd(idx[ok], bins=bins, weights=pix[ok, 3])
    C, _ = np.histogramdd(idx[ok], bins=bins)
    V = np.where(C > 0, S / np.maximum(C, 1), 0.0)
    Vc = V.copy()
    for i in range(1, m[0] - 1):
        for j in range(1, m[1] - 1):
            for k in range(1, m[2] - 1):
                if Vc[i, j, k] < 0.001:
                    V[i, j, k] = (Vc[i - 1, j, k] + Vc[i + 1, j, k] + Vc[i, j - 1, k] + Vc[i, j + 1, k] +
                                  Vc[i, j, k - 1] + Vc[i, j, k + 1]) / 6.0
    with open(os.path.join(OUT, "qh_volume.ref"), "w") as f:
        f.write("# answers: (h,k,l)min, (h,k,l)max, divisions; then the volume, h fastest\n")
        f.write(" ".join(f"{v:.3f}" for v in u_lo) + "\n")
        f.write(" ".join(f"{v:.3f}" for v in u_hi) + "\n")
        f.write(" ".join(str(v) for v in m) + "\n")
        f.write(f"{int(ok.sum())} pixels in the box\n")
        for v in V.transpose(2, 1, 0).flatten():
            f.write(f"{v!r}\n")


if __name__ == "__main__":
    main()
