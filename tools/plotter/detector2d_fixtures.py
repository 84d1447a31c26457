#!/usr/bin/python3
"""Numors of 2D detectors and their references for Dravelin's 2D mode.

    tools/plotter/detector2d_fixtures.py [OUT_DIR]

OUT_DIR defaults to plotter/dravelin/tests/data/detector2d.  It writes a
raw-data tree (the test's VKRDATA) in the numor block layouts of
tools/raw_data/make_numors.py:

- data/QH/000101, 000102, 000104 and a file "readme": QH omega scans of
  32 x 32 pixels and 5 frames (a moving spot on a Poisson background);
  000101 has hot pixels of 5000 counts at frame 3 pixels (20, 9) and
  (25, 20) and at frame 4 pixel (5, 2), so that the strongest pixel is the
  first of the ties;
- 261/qh/qh_0/000104: the same numor, found by a search for year 2026, cycle 1;
- 262/qh/qh_0/000301: a QH omega scan of the 128 x 128 detector ("QHnew"), 3
  frames, hot pixel 9000 at frame 2 pixel (70, 40);
- data/QM8/000401: a QM8 omega scan of 640 x 256 pixels, 2 frames, hot
  pixel 7000 at frame 1 pixel (300, 100);
- data/QC9/000001: a placeholder in the QC9 directory;
- instruments/qhnew.inst: an instrument file of the 128 x 128 detector
  (named QH, whose reader its numors take);
- refs/<numor>.ref: for each numor, computed here with numpy in float64:
  the strongest pixel; the h, k, l of sample pixels (detector window of the
  instrument, the numor's UB and wavelength, tools/raw_data/
  four_circle_reference.py for the geometry); the reciprocal grid (box
  from the numor's hkl as minimum and its scan end as maximum, widened by
  the eight corners; again, as far_*, for an hkl (1, 0, 2) outside the
  pixels' box), natural steps at
  the centre pixel, scaled so that the grid has as many cells as the numor
  has pixel measurements, n = nint(range/step) + 1 cells centred on
  min + (i - 1) step) and the volume that numpy.histogramdd bins from the
  h, k, l of every pixel (averaged, isolated empty cells filled from their
  six neighbours; not for the 640 x 256 detector), numpy slices of it
  (cuts) and sums along each axis (projections); the per-frame sums; the frame-3 (or -1) image with its
  logarithmic and square-root scales and the sum of all frames;
- refs/section.ref: cross sections along lines drawn over the frame image
  of 000101 (pixel axes) and over a small image with axes spaced 0.25
  (reciprocal axes), from scipy.ndimage.map_coordinates of order 1.

Pixels are (column, row), the column running along the detector's width
fastest in the counts; the geometry takes them from 0 (column c is the
library's col c - 1, row r its row r - 1).
"""
import os
import sys

import numpy as np
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "raw_data"))
import make_numors as mn  # noqa: E402
import four_circle_reference as fc  # noqa: E402

OUT = sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1 else os.path.join(ROOT, "plotter/dravelin/tests/data/detector2d")
rng = np.random.default_rng(20261228)

UB = [[-0.099, 0.005, -0.159],
      [0.067, -0.149, -0.046],
      [-0.101, -0.064, 0.061]]
WAVE = 1.1
ANGLES = (10.0, 20.0, 30.0, 40.0)  # phi, chi, omega, gamma of the detector

# distance, pixel width, pixel height, pixels across, pixels up, kind
DETECTORS = {"QH": (488.0, 2.0, 2.0, 32, 32, 2),
             "QHnew": (488.0, 1.0, 1.0, 128, 128, 2),
             "QM8": (760.0, 2.5, 1.56, 640, 256, 3)}


def nearest(x):
    return np.where(x >= 0, np.floor(x + 0.5), np.ceil(x - 0.5))


def pixel_z(det, omega, col, row):
    """Scattering vectors (3, n) of 0-based pixels (col, row) at omega."""
    distance, hw, vw, nx, ny, kind = DETECTORS[det]
    phi, chi, _, gamma_det = ANGLES
    c0, r0 = 0.5 * (nx - 1), 0.5 * (ny - 1)
    x = (c0 - col) * hw
    y = np.full_like(x, distance)
    z = -(r0 - row) * vw if kind == 2 else (r0 - row) * vw
    if kind == 3:
        gamma = gamma_det + np.degrees(x / y)
        nu = np.degrees(np.arctan2(z, y))
    else:
        gamma = gamma_det + np.degrees(np.arctan2(x, y))
        nu = np.degrees(np.arctan2(z, np.hypot(x, y)))
    h = fc.lab_vector(WAVE, gamma, nu)
    return (fc.phi_m(omega) @ fc.chi_m(chi) @ fc.phi_m(phi)).T @ h


def pixel_hkl(det, omega, c, r):
    """h, k, l (3, n) of 1-based pixels (c, r)."""
    return np.linalg.inv(np.array(UB)) @ pixel_z(det, omega, np.asarray(c, float) - 1,
                                                 np.asarray(r, float) - 1)


def header(det, numor, n_frames, hkl):
    nx, ny = DETECTORS[det][3], DETECTORS[det][4]
    inst = "QM8" if det == "QM8" else "QH"
    i1 = [int(x) for x in rng.integers(0, 50, 31)]
    i1[1], i1[3], i1[4], i1[6], i1[8], i1[23] = DETECTORS[det][5], 3, 2, n_frames, 2, nx * ny
    f1 = [0.0] * 50
    f1[0:3] = hkl
    f1[3:8] = [ANGLES[0], ANGLES[1], ANGLES[2], ANGLES[3], 0.0]
    f1[8:17] = [v for row in UB for v in row]
    f1[17] = WAVE
    title2 = f"{det + ' crystal ' + str(numor):<72}{'omega':<8}"
    return (mn.block_r(numor) + mn.block_a(mn.header_a(inst, "exp-2d", "28-Dec-26 09:30")) +
            mn.block_a(title2) + mn.block_i(i1) + mn.block_f(f1))


def int_lines(values):
    """I block of counts; a line of ten zeros is left blank (read as zeros)."""
    lines = ["I" * 10, mn.ints([len(values), 0])]
    for c in mn.chunks(values, 10):
        lines.append("" if not any(c) else mn.ints(c))
    return lines


def numor(det, number, n_frames, hot, sparse, omega0=30.0):
    nx, ny = DETECTORS[det][3], DETECTORS[det][4]
    centre = [mn.r3(v) for v in pixel_hkl(det, omega0, [nx // 2], [ny // 2])[:, 0]]
    lines = header(det, number, n_frames, centre)
    if det != "QM8":
        lines += mn.block_s()
    rr, cc = np.mgrid[1:ny + 1, 1:nx + 1]
    counts = np.zeros((n_frames, ny, nx))
    omegas = []
    for f in range(n_frames):
        cx, cy = nx * 0.3 + 2 * f, ny * 0.4 + f
        width = max(nx, ny) / 10.0
        spot = 400.0 * np.exp(-((cc - cx) ** 2 + (rr - cy) ** 2) / (2 * width))
        level = np.where(spot > 1.0, spot + 3.0, 0.0) if sparse else spot + 3.0
        c = rng.poisson(level).astype(float)
        for (hf, hc, hr, v) in hot:
            if hf == f + 1:
                c[hr - 1, hc - 1] = v
        counts[f] = c
        omega = omega0 + 0.5 * f
        omegas.append(float(np.float32(np.float32(round(omega * 1000)) * np.float32(0.001))))
        ff = [1000.0, 10000.0, float(c.sum()), round(omega * 1000), 7000.0]
        lines += mn.block_s() + mn.block_f(ff) + int_lines([int(v) for v in c.flatten()])
    return lines, counts, omegas, centre


def write_numor(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def box(det, n_frames, nx, ny, omegas, hkl_field, scan_end=(0.0, 0.0, 0.0)):
    """The grid's box and its initial divisions: from the numor's hkl
    (minimum) and scan end (maximum), widened by the eight corners."""
    lo = np.array(hkl_field, float)
    hi = np.array(scan_end, float)
    for f in (0, n_frames - 1):
        for c in (1, nx):
            for r in (1, ny):
                h = pixel_hkl(det, omegas[f], [c], [r])[:, 0]
                lo, hi = np.minimum(lo, h), np.maximum(hi, h)
    return lo, hi


def volume(det, counts, omegas, hkl_field, return_divisions=False):
    """Grid and volume of one numor, as numpy bins it."""
    n_frames, ny, nx = counts.shape
    lo, hi = box(det, n_frames, nx, ny, omegas, hkl_field)
    fc_, cc, rc = n_frames // 2, nx // 2, ny // 2
    fc_ = max(fc_, 1)
    h0 = pixel_hkl(det, omegas[fc_ - 1], [cc], [rc])[:, 0]
    steps = [np.abs(pixel_hkl(det, omegas[fc_ - 1], [cc + 1], [rc])[:, 0] - h0),
             np.abs(pixel_hkl(det, omegas[fc_ - 1], [cc], [rc + 1])[:, 0] - h0)]
    if fc_ < n_frames:
        steps.append(np.abs(pixel_hkl(det, omegas[fc_], [cc], [rc])[:, 0] - h0))
    step = np.max(steps, axis=0)
    rng_ = hi - lo
    div = nearest(rng_ / step)
    if return_divisions:
        return lo, hi, div
    f = np.cbrt(np.prod(div) / (n_frames * nx * ny))
    step = step * f
    n = nearest(rng_ / step).astype(int) + 1
    rr, cc2 = np.mgrid[1:ny + 1, 1:nx + 1]
    H, W = [], []
    for k in range(n_frames):
        H.append(pixel_hkl(det, omegas[k], cc2.flatten(), rr.flatten()).T)
        W.append(counts[k].flatten())
    H, W = np.vstack(H), np.concatenate(W)
    edges = [lo[a] + (np.arange(n[a] + 1) - 0.5) * step[a] for a in range(3)]
    S, _ = np.histogramdd(H, bins=edges, weights=W)
    C, _ = np.histogramdd(H, bins=edges)
    V = fill_gaps(np.where(C > 0, S / np.maximum(C, 1), 0.0))
    return lo, step, n, V


def fill_gaps(V):
    """Inner cells below 0.001 take the mean of their six neighbours, all
    read before any is filled."""
    Vc = V.copy()
    inner = Vc[1:-1, 1:-1, 1:-1]
    around = (Vc[:-2, 1:-1, 1:-1] + Vc[2:, 1:-1, 1:-1] + Vc[1:-1, :-2, 1:-1] + Vc[1:-1, 2:, 1:-1] +
              Vc[1:-1, 1:-1, :-2] + Vc[1:-1, 1:-1, 2:]) / 6.0
    V[1:-1, 1:-1, 1:-1] = np.where(inner < 0.001, around, inner)
    return V


def values_line(key, values):
    return key + " " + " ".join(repr(float(v)) for v in np.ravel(values))


def reference(name, det, counts, omegas, hkl_field, samples, image_frame):
    n_frames, ny, nx = counts.shape
    flat = counts.reshape(n_frames, -1)
    best = (0, 0)
    top = flat[0, 0]
    for f in range(n_frames):
        p = int(np.argmax(flat[f]))
        if flat[f, p] > top:
            top, best = flat[f, p], (f, p)
    lines = [f"pixels {nx} {ny} frames {n_frames}",
             f"strongest {best[1] + 1} {best[0] + 1}",
             values_line("omega_sums", flat.sum(axis=1))]
    for (c, r, f) in samples:
        h = pixel_hkl(det, omegas[f - 1], [c], [r])[:, 0]
        lines.append(f"hkl {c} {r} {f} " + " ".join(repr(float(v)) for v in h))
    lo, step, n, V = volume(det, counts, omegas, hkl_field)
    lines.append(values_line("grid_min", lo))
    lines.append(values_line("grid_step", step))
    lines.append("grid_n " + " ".join(str(int(v)) for v in n))
    # The box of the same pixels for a reflection hkl (1, 0, 2) away from
    # them: the hkl bounds the box below, the scan end (0, 0, 0) above.
    far_lo, far_hi, far_div = volume(det, counts, omegas, (1.0, 0.0, 2.0), return_divisions=True)
    lines.append(values_line("far_min", far_lo))
    lines.append(values_line("far_max", far_hi))
    lines.append("far_divisions " + " ".join(str(int(v)) for v in far_div))
    # h fastest, then k, then l (left out for the large detector)
    if n_frames * nx * ny <= 100000:
        lines.append(values_line("volume", V.transpose(2, 1, 0)))
        # Cuts (slice from 1) and projections, x fastest: L view (H, K),
        # K view (H, L), H view (K, L).
        lines.append(values_line("cut_L_5", V[:, :, 4].T))
        lines.append(values_line("cut_K_3", V[:, 2, :].T))
        lines.append(values_line("cut_H_7", V[6, :, :].T))
        lines.append(values_line("projection_L", V.sum(axis=2).T))
        lines.append(values_line("projection_K", V.sum(axis=1).T))
        lines.append(values_line("projection_H", V.sum(axis=0).T))
    if nx * ny <= 4096:
        img = counts[image_frame - 1].T  # (column, row)
        lines.append(f"image_frame {image_frame}")
        lines.append(values_line("image", img.T))  # column fastest
        lines.append(values_line("image_log", np.where(img >= 1, np.log(np.maximum(img, 1)), 0).T))
        lines.append(values_line("image_sqrt", np.where(img > 0, np.sqrt(np.maximum(img, 0)), 0).T))
        lines.append(values_line("image_all", counts.sum(axis=0)))
    os.makedirs(os.path.join(OUT, "refs"), exist_ok=True)
    with open(os.path.join(OUT, "refs", name + ".ref"), "w") as f:
        f.write("\n".join(lines) + "\n")


def section_reference(counts_101):
    lines = []
    img = counts_101[2].T  # frame 3, (column, row)
    for (x0, y0, x1, y1) in ((3.0, 4.0, 28.5, 25.25), (30.0, 2.0, 2.0, 31.0), (10.0, 16.0, 22.0, 16.0)):
        x, y = np.linspace(x0, x1, 50), np.linspace(y0, y1, 50)
        v = ndimage.map_coordinates(img, [x - 1, y - 1], order=1)
        lines.append(f"pixel_line {x0!r} {y0!r} {x1!r} {y1!r} " + " ".join(repr(float(t)) for t in v))
    small = rng.uniform(0.0, 100.0, (5, 4))  # (x index, y index)
    ax, ay = 0.5 + 0.25 * np.arange(5), -1.0 + 0.25 * np.arange(4)
    lines.append(values_line("small_image", small.T))  # x fastest
    lines.append(values_line("small_x", ax))
    lines.append(values_line("small_y", ay))
    for (x0, y0, x1, y1) in ((0.55, -0.95, 1.45, -0.30), (1.40, -0.5, 0.6, -0.9)):
        x, y = np.linspace(x0, x1, 50), np.linspace(y0, y1, 50)
        v = ndimage.map_coordinates(small, [(x - 0.5) / 0.25, (y + 1.0) / 0.25], order=1)
        lines.append(f"axis_line {x0!r} {y0!r} {x1!r} {y1!r} " + " ".join(repr(float(t)) for t in v))
    with open(os.path.join(OUT, "refs", "section.ref"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    hot_101 = [(3, 20, 9, 5000), (3, 25, 20, 5000), (4, 5, 2, 5000)]
    made = {}
    for number, hot in ((101, hot_101), (102, []), (104, [])):
        lines, counts, omegas, centre = numor("QH", number, 5, hot, False)
        write_numor(os.path.join(OUT, "data", "QH", f"{number:06d}"), lines)
        made[number] = (lines, counts, omegas, centre)
    write_numor(os.path.join(OUT, "261", "qh", "qh_0", "000104"), made[104][0])
    with open(os.path.join(OUT, "data", "QH", "readme"), "w") as f:
        f.write("QH numors of the 2D-mode tests\n")
    lines, counts, omegas, centre = numor("QHnew", 301, 3, [(2, 70, 40, 9000)], True)
    write_numor(os.path.join(OUT, "262", "qh", "qh_0", "000301"), lines)
    made[301] = (lines, counts, omegas, centre)
    lines, counts, omegas, centre = numor("QM8", 401, 2, [(1, 300, 100, 7000)], True)
    write_numor(os.path.join(OUT, "data", "QM8", "000401"), lines)
    made[401] = (lines, counts, omegas, centre)
    # A QC9 directory: its numors are powder data, which the mode refuses.
    write_numor(os.path.join(OUT, "data", "QC9", "000001"), ["QC9 numor placeholder"])
    os.makedirs(os.path.join(OUT, "instruments"), exist_ok=True)
    with open(os.path.join(OUT, "instruments", "qhnew.inst"), "w") as f:
        f.write("INFO  The 128 x 128 detector of the QH diffractometer\nNAME  QH\n"
                "GEOM  2 Normal Beam\nDIST_UNITS mm\nANGL_UNITS deg\nDET_TYPE Flat ipsd 2\n"
                "DIST_DET 488.0\nDIM_XY 128.0 128.0 128 128\nGAPS_DET 1.0 1.0\nWAVE 1.1\n")
    reference("000101", "QH", made[101][1], made[101][2], made[101][3],
              [(1, 1, 1), (20, 9, 3), (32, 32, 5), (7, 26, 2)], 3)
    reference("000301", "QHnew", made[301][1], made[301][2], made[301][3],
              [(1, 1, 1), (70, 40, 2), (128, 128, 3)], 2)
    reference("000401", "QM8", made[401][1], made[401][2], made[401][3],
              [(1, 1, 1), (300, 100, 1), (640, 256, 2), (17, 200, 2)], 1)
    section_reference(made[101][1])


if __name__ == "__main__":
    main()
