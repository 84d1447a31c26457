#!/usr/bin/python3
"""Numor files, calibration files and rebinning references for the tests
of library/raw_data.

    tools/raw_data/make_numors.py [OUT_DIR]

OUT_DIR defaults to library/raw_data/tests/data.  From seeded random values
it writes:

- one numor file in every block layout of the powder instruments: QA7,
  QB3-a, QB3-b, QB3-c, QC9, QF and QN5 (<name>.num), with the values put
  in each field listed in <name>.expected (what a reader must give back);
- the single-crystal numors qh, qj2, qj2_phi, ql4, qm8, qm8_phi and
  qm8_qscan (32 x 32 pixel frames of a moving spot; omega, phi and q
  scans), with their .expected;
- the four calibration files (cal_<instrument>.txt, .expected);
- the rebinned sums of QA7 and QF numors, computed here with numpy and
  scipy: per detector strip (QA7) or bank (QF) a cubic spline whose end
  slopes are those of its end intervals, read on the common grid and
  averaged, with the propagated variances (rebin_<case>.ref).

The .expected files hold one item a line, "key: value value ...", texts
as "key|text".  Reals are written with few digits, so that the value the
file holds is the value expected.
"""
import math
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "library/raw_data/tests/data")
rng = np.random.default_rng(20261227)
f32 = np.float32


# ---------------------------------------------------------------------------
# Blocks
# ---------------------------------------------------------------------------

def ints(values, width=8):
    return "".join(f"{v:{width}d}" for v in values)


def chunks(values, n):
    return [values[i:i + n] for i in range(0, len(values), n)]


def block_r(numor, texts=()):
    return ["R" * 10, ints([numor, len(texts), 0])] + list(texts)


def block_a(text, texts=()):
    data = [text[i:i + 80] for i in range(0, len(text), 80)] or []
    return ["A" * 10, ints([len(text), len(texts)])] + list(texts) + data


def block_s():
    return ["S" * 10, ints([0, 0, 0, 0, 0, 0])]


def real_text(v):
    # Three decimals, written with their point (no implied decimals).
    return f"{v:16.3f}"


def block_f(values, texts=()):
    lines = ["F" * 10, ints([len(values), len(texts)])] + list(texts)
    lines += ["".join(real_text(v) for v in c) for c in chunks(values, 5)]
    return lines


def block_i(values, texts=()):
    lines = ["I" * 10, ints([len(values), len(texts)])] + list(texts)
    return lines + [ints(c) for c in chunks(values, 10)]


def block_j(values, texts=()):
    lines = ["J" * 10, ints([len(values), len(texts)])] + list(texts)
    return lines + [ints(c, 10) for c in chunks(values, 8)]


def r3(v):
    """A real of three decimals, as the file writes it."""
    return float(f"{v:.3f}")


def reals(n, lo, hi):
    return [r3(x) for x in rng.uniform(lo, hi, n)]


def write(name, lines, expected):
    with open(os.path.join(OUT, name + ".num"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(OUT, name + ".expected"), "w") as f:
        for key, value in expected:
            if isinstance(value, str):
                f.write(f"{key}|{value}\n")
            else:
                vals = value if isinstance(value, (list, tuple, np.ndarray)) else [value]
                f.write(key + ":" + "".join(f" {float(v):.9g}" for v in vals) + "\n")


def header_a(instrument, exp, date):
    # Columns 1-4 the instrument, 5-14 and 15-32 the experiment texts.
    return f"{instrument:<4}{exp:<10}{date:<18}"


def header_expected(instrument, exp, date):
    return [("instrument", instrument.rstrip()), ("header", (f"{exp:<10}" + "   " + date).rstrip())]


def f32s(values):
    return [float(f32(v)) for v in values]


def f32_sum(values):
    """The sum a single-precision loop gives, term after term."""
    t = f32(0.0)
    for v in values:
        t = f32(t + f32(v))
    return float(t)


def thousandths(values):
    """Integers in thousandths read back as real * 0.001 in single precision."""
    return [float(f32(f32(v) * f32(0.001))) for v in values]


# ---------------------------------------------------------------------------
# QA7
# ---------------------------------------------------------------------------

QA7_CELLS, QA7_ANGLES = 25, 2


def qa7_numor(numor, n_frames, start, step, seed_counts):
    monitors = [int(x) for x in rng.integers(90000, 110000, n_frames)]
    times = [int(x) for x in rng.integers(59000, 61000, n_frames)]
    angles = [int(round((start + step * f) * 1000)) for f in range(n_frames)]
    counts = rng.poisson(seed_counts, (n_frames, QA7_CELLS)).astype(int)
    i1 = [0] * 31
    i1[3], i1[4], i1[6], i1[23] = 3, QA7_ANGLES, n_frames, QA7_CELLS
    f1 = reals(50, 0.0, 300.0)
    i2 = []
    for f in range(n_frames):
        i2 += [monitors[f], times[f], angles[f], 0] + [int(c) for c in counts[f]]
    title = f"QA7 test run {numor}"
    lines = (block_r(numor) + block_a(header_a("QA7", "exp-7", "27-Dec-26 10:00")) +
             block_a(title) + block_s() + block_f(f1) + block_i(i1) + block_i(i2))
    frame_params = np.zeros((QA7_ANGLES + 2, n_frames))
    frame_params[0] = thousandths(times)
    frame_params[1] = monitors
    frame_params[2] = thousandths(angles)
    expected = [("numor", numor)] + header_expected("QA7", "exp-7", "27-Dec-26 10:00") + [
        ("title", title), ("scan_type", "2theta"), ("wavelength", f32(f1[17])),
        ("environment", f32s(f1[45:50])), ("n_pixels", QA7_CELLS), ("n_frames", n_frames),
        ("n_angles", QA7_ANGLES), ("principal_angle", 3),
        ("time", f32_sum(frame_params[0])),
        ("monitor", float(f32(f32_sum(frame_params[1]) / f32(n_frames)))),
        ("frame_params", frame_params.flatten()), ("counts", counts.flatten())]
    return lines, expected, dict(frame_params=frame_params, counts=counts.T.astype(float))


# ---------------------------------------------------------------------------
# QB3, three layouts
# ---------------------------------------------------------------------------

def qb3_a(numor):
    n_pixels, n_angles = 40, 2
    i1 = [int(x) for x in rng.integers(0, 50, 31)]
    i1[3], i1[4], i1[8], i1[23] = 2, n_angles, 5, n_pixels
    f1 = reals(50, 0.0, 300.0)
    f2 = [61234.0, 1500.0, 98765.0, 12345.0, 2345.0]
    counts = [int(x) for x in rng.integers(0, 5000, n_pixels)]
    lines = (block_r(numor) + block_a(header_a("QB3", "exp-b3", "date b3")) +
             block_a("QB3 layout a") + block_s() + block_f(f1) + block_i(i1) + block_f(f2) +
             block_i(counts))
    fp = thousandths([f2[0]]) + [f2[1], f2[2]] + thousandths(f2[3:]) + [0.0]
    return lines, [("numor", numor)] + header_expected("QB3", "exp-b3", "date b3") + [
        ("title", "QB3 layout a"), ("scan_type", "2theta"), ("n_frames", 1),
        ("scan", [f32(f1[6]), f32(0.2 if numor < 102577 else 0.1), 0.0]),
        ("principal_angle", 2), ("n_angles", n_angles), ("calc_angle_type", 5),
        ("n_pixels", n_pixels), ("header_ints", i1[24:31] + [0] * 4),
        ("wavelength", f32(f1[17])), ("environment", f32s(f1[45:50])),
        ("monitor", 1500.0), ("time", fp[0]), ("frame_params", fp), ("counts", counts)]


def qb3_b(numor):
    n_pixels = 30
    i1 = [int(x) for x in rng.integers(0, 50, 10)]
    f1 = reals(50, 0.0, 300.0)
    counts = [int(x) for x in rng.integers(0, 5000, n_pixels)]
    i2 = [2000, 30500, 12345] + counts
    lines = (block_r(numor) + block_a(header_a("QB3", "exp-b", "date b")) +
             block_a("QB3 layout b") + block_s() + block_f(f1) + block_i(i1) + block_i(i2))
    return lines, [("numor", numor)] + header_expected("QB3", "exp-b", "date b") + [
        ("title", "QB3 layout b"), ("n_frames", 1),
        ("scan", thousandths([12345]) + [f32(0.2 if numor < 102577 else 0.1), 0.0]),
        ("n_pixels", n_pixels), ("header_ints", [i1[7]] + [0] * 10),
        ("wavelength", f32(f1[17])), ("environment", f32s(f1[45:48]) + [0.0, 0.0]),
        ("monitor", 2000.0), ("time", thousandths([30500])[0]), ("counts", counts)]


def qb3_c(numor):
    n_pixels = 23
    i1 = [int(x) for x in rng.integers(0, 50, 10)]
    f1 = reals(20, 0.0, 300.0)
    counts = reals(n_pixels, 0.0, 900.0)
    lines = (block_r(numor) + block_a(header_a("QB3", "exp-c", "date c")) +
             block_a("QB3 layout c") + block_s() + block_f(f1) + block_i(i1) + block_f(counts))
    return lines, [("numor", numor)] + header_expected("QB3", "exp-c", "date c") + [
        ("title", "QB3 layout c"), ("n_frames", 1),
        ("scan", [f32(f1[2]), f32(0.2 if numor < 102577 else 0.1), 0.0]),
        ("n_pixels", n_pixels), ("header_ints", [i1[7]] + [0] * 10),
        ("wavelength", f32(f1[17])), ("environment", f32s(f1[14:17]) + [0.0, 0.0]),
        ("monitor", f32(f1[0])), ("time", f32(f1[1])), ("counts", f32s(counts))]


# ---------------------------------------------------------------------------
# QC9
# ---------------------------------------------------------------------------

def qc9(numor):
    n_pixels, n_angles, n_frames = 36, 3, 3
    i1 = [int(x) for x in rng.integers(0, 50, 31)]
    i1[3], i1[4], i1[6], i1[8], i1[23] = 1, n_angles, n_frames, 4, n_pixels
    f1 = reals(50, 0.0, 300.0)
    title2 = f"{'QC9 frames title':<72}{'omega':<8}"
    lines = (block_r(numor) + block_a(header_a("QC9", "exp-c9", "date c9")) + block_a(title2) +
             block_s() + block_i(i1) + block_f(f1))
    fp = np.zeros((n_angles + 3, n_frames))
    counts = np.zeros((n_pixels, n_frames))
    for f in range(n_frames):
        ff = [float(rng.integers(59000, 61000)), float(rng.integers(9000, 11000)),
              float(rng.integers(0, 10 ** 6))] + [float(rng.integers(0, 90000)) for _ in range(n_angles)]
        c = [int(x) for x in rng.integers(0, 999, n_pixels)]
        lines += block_f(ff) + block_i(c)
        fp[:, f] = thousandths([ff[0]]) + [ff[1], ff[2]] + thousandths(ff[3:])
        counts[:, f] = c
    return lines, [("numor", numor)] + header_expected("QC9", "exp-c9", "date c9") + [
        ("title", "QC9 frames title"), ("scan_type", "omega"), ("n_frames", n_frames),
        ("n_pixels", n_pixels), ("n_angles", n_angles), ("principal_angle", 1),
        ("calc_angle_type", 4), ("header_ints", i1[24:31] + [0] * 4),
        ("scan", f32s(f1[35:38])), ("wavelength", f32(f1[17])), ("environment", f32s(f1[45:50])),
        ("monitor", float(f32(f32_sum(fp[1]) / f32(n_frames)))),
        ("time", f32_sum(fp[0])),
        ("frame_params", fp.flatten()), ("counts", counts.T.flatten())]


# ---------------------------------------------------------------------------
# QF
# ---------------------------------------------------------------------------

def qf_numor(numor, base, monitor, level):
    f1 = reals(40, 0.0, 100.0)
    f1[0], f1[1], f1[10], f1[11] = monitor, 120.5, base, base
    f2 = reals(5, 1.5, 300.0)
    banks = []
    lines = (block_r(numor) + block_a(header_a("qf", "exp-qf", "date qf")) +
             block_a("Title : QF sample at 5 K Subtitle: none") + block_s() + block_f(f1) +
             block_f(f2))
    profile = lambda x: level * (1.0 + 0.5 * math.sin(x / 3.0)) + 40.0 * math.exp(-((x - 60.0) / 1.5) ** 2)
    for b in range(9):
        c = [int(rng.poisson(profile(base + 15.0 * b + 0.125 * j))) for j in range(64)]
        banks.append(c)
        lines += block_i(c)
    fp = np.zeros((9, 9))
    fp[0, 0], fp[1, 0], fp[2, 0] = f32(f1[1]), f32(f1[0]), f32(f1[10])
    fp[3:9, 0] = f32s(f1[30:36])
    counts = np.array(banks, dtype=float).T  # (cell, bank)
    expected = [("numor", numor), ("instrument", "QF"), ("header", "exp-qf       date qf"),
                ("title", " QF sample at 5 K"), ("scan_type", "2Theta"), ("n_frames", 9),
                ("n_pixels", 64), ("wavelength", f32(f1[4])), ("scan", [f32(base), 0.0, 0.0]),
                ("monitor", f32(monitor)), ("time", f32(120.5)),
                ("environment", [f32(f2[2]), f32(f2[1]), f32(f2[0]), 0.0, 0.0]),
                ("frame_params", fp.flatten()), ("counts", counts.T.flatten())]
    return lines, expected, dict(monitor=monitor, base=base, counts=counts, frame_params=fp)


# ---------------------------------------------------------------------------
# QN5
# ---------------------------------------------------------------------------

def qn5(numor):
    # The second data line starts inside the last item.
    items = ["Title : QN5 run", "Local: X", "SAMPLE             : LaB6", "Experimentalist: B",
             "Proposal Number: 5-31-2600 plus some words"]
    text = "\t".join(items) + "\t"
    fs = []
    lines = (block_r(numor) + block_a(header_a("QN5", "exp-n5", "27-Dec-26")) + block_a(text) +
             block_s())
    expected_tables = []
    for b in range(6):
        n = 12 if b != 4 else 55
        vals = reals(n, 0.0, 500.0)
        if b == 0:
            vals[3] = 1.594
        if b == 4:
            vals[50], vals[51] = 100000.0, 300.0
        if b == 5:
            vals[4] = 5.0
        names = [f"par{b + 1}_{k + 1}" for k in range(n)]
        texts = ["free text line"] + ["  ".join(c) for c in chunks(names, 5)]
        lines += block_f(vals, texts)
        fs.append(vals)
        expected_tables.append((f"block_f{b + 1}", f32s(vals)))
        expected_tables.append((f"names_f{b + 1}", " ".join(names)))
    counts = [int(x) for x in rng.integers(0, 30000, 1600)]
    lines += block_j(counts)
    expected = [("numor", numor)] + header_expected("QN5", "exp-n5", "27-Dec-26") + [
        ("title", " LaB6-- QN5 run"), ("scan_type", "2theta"), ("n_frames", 1),
        ("n_pixels", 1600), ("scan", [5.0, f32(0.1), 0.0]), ("wavelength", f32(1.594)),
        ("monitor", 100000.0), ("time", 300.0),
        ("environment", [f32(fs[5][1]), f32(fs[5][2]), f32(fs[5][3]), 0.0, 0.0]),
        ("counts", counts)] + expected_tables + [
        ("item_names", "Title|Local|SAMPLE|Experimentalist|Proposal Number"),
        ("item_values", " QN5 run| X| LaB6| B| 5-31-2600 plus some words")]
    return lines, expected


# ---------------------------------------------------------------------------
# Single-crystal numors: QH, QJ2, QL4 (read whole) and QM8 (frame by frame)
# ---------------------------------------------------------------------------

# Own generator, so that the powder fixtures above stay as they are.
sx_rng = np.random.default_rng(20261228)
SX_SIDE = 32  # 32 x 32 pixels a frame


def sx_header(instrument, numor, scan_type, n_angles, n_frames, detector=2):
    i1 = [int(x) for x in sx_rng.integers(0, 50, 31)]
    i1[1], i1[3], i1[4], i1[6], i1[8], i1[23] = detector, 3, n_angles, n_frames, 2, SX_SIDE ** 2
    f1 = [r3(x) for x in sx_rng.uniform(-2.0, 300.0, 50)]
    f1[8:17] = [r3(x) for x in sx_rng.uniform(-0.2, 0.2, 9)]
    title2 = f"{instrument + ' crystal ' + str(numor):<72}{scan_type:<8}"
    lines = (block_r(numor) + block_a(header_a(instrument, "exp-sx", "28-Dec-26 09:30")) +
             block_a(title2) + block_i(i1) + block_f(f1))
    expected = [("numor", numor)] + header_expected(instrument, "exp-sx", "28-Dec-26 09:30") + [
        ("title", f"{instrument} crystal {numor}"), ("principal_angle", 3),
        ("n_angles", n_angles), ("n_frames", n_frames), ("calc_angle_type", 2),
        ("n_pixels", SX_SIDE ** 2), ("header_ints", i1[24:31] + [0] * 4),
        ("hkl_min", f32s(f1[0:3])), ("angles", f32s(f1[3:8])), ("ub", f32s(f1[8:17])),
        ("wavelength", f32(f1[17])), ("hkl_max", f32s(f1[21:24])),
        ("delta_hkl", f32s(f1[24:27])), ("aux_value", f32(f1[29])), ("scan", f32s(f1[35:38])),
        ("preset", f32(f1[38])), ("coupling_factor", f32(f1[42])),
        ("environment", f32s(f1[45:50]))]
    return lines, expected


def sx_frames(n_angles, n_frames, marker):
    """Frames of a scan: a spot that moves across the detector."""
    lines = []
    fp = np.zeros((n_angles + 3, n_frames))
    counts = np.zeros((SX_SIDE ** 2, n_frames))
    yy, xx = np.mgrid[0:SX_SIDE, 0:SX_SIDE]
    for f in range(n_frames):
        cx, cy = 8 + 2 * f, 12 + f
        spot = 400.0 * np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / 6.0) + 3.0
        c = [int(x) for x in sx_rng.poisson(spot).flatten()]  # horizontal position fastest
        ff = [float(sx_rng.integers(900, 1100)), float(sx_rng.integers(9000, 11000)),
              float(sum(c))] + [float(10000 + 250 * f + 7000 * a) for a in range(n_angles)]
        if marker:
            lines += block_s()
        lines += block_f(ff) + block_i(c)
        fp[:, f] = thousandths([ff[0]]) + [ff[1], ff[2]] + thousandths(ff[3:])
        counts[:, f] = c
    return lines, [("frame_params", fp.flatten()), ("counts", counts.T.flatten())]


def sx_numor(instrument, numor, scan_type, n_angles, n_frames, expected_scan):
    head, expected = sx_header(instrument, numor, scan_type, n_angles, n_frames)
    frames, values = sx_frames(n_angles, n_frames, True)
    if instrument != "QM8":
        head = head + block_s()  # an S block the readers pass over
    return head + frames, expected + [("scan_type", expected_scan)] + values


# ---------------------------------------------------------------------------
# Calibration files
# ---------------------------------------------------------------------------

def calibrations():
    # QA7: positions relative to detector 1, efficiencies; detector 5
    # negative (inactive), detector 9 zero.
    pos = [0.0] + [r3(-6.0 * d + rng.uniform(-0.05, 0.05)) for d in range(1, 25)]
    eff = reals(25, 0.8, 1.2)
    eff[4], eff[8] = -1.0, 0.0
    with open(os.path.join(OUT, "cal_qa7.txt"), "w") as f:
        f.write("QA7 calibration\n" + " ".join(f"{v:.3f}" for v in pos) + "\n" +
                " ".join(f"{v:.3f}" for v in eff) + "\n")
    qa7 = dict(det_pos=pos, effic=eff)
    # QF: nine bank angles with comments and blank lines, efficiencies of
    # every cell; cells 5 of bank 2 and 60 of bank 7 negative.
    qf_pos = [r3(rng.uniform(-0.05, 0.05)) for _ in range(9)]
    qf_eff = np.array([reals(64, 0.85, 1.15) for _ in range(9)]).T  # (cell, bank)
    qf_eff[4, 1], qf_eff[59, 6] = -1.0, -0.5
    with open(os.path.join(OUT, "cal_qf.txt"), "w") as f:
        f.write("# QF calibration\nangles\n")
        for b in range(9):
            f.write(f"{b + 1} {qf_pos[b]:.3f}\n" + ("# comment\n\n" if b == 3 else ""))
        f.write("efficiencies\n")
        for b in range(9):
            for j in range(64):
                f.write(f"{b + 1} {j + 1} {qf_eff[j, b]:.3f}\n")
    qf = dict(det_pos=qf_pos, effic=qf_eff)
    # QN5: 1600 positions and efficiencies, several values a line.
    n5_pos = [r3(5.0 + 0.1 * i) for i in range(1600)]
    n5_eff = reals(1600, 0.9, 1.1)
    with open(os.path.join(OUT, "cal_qn5.txt"), "w") as f:
        f.write("QN5 calibration\n")
        vals = n5_pos + n5_eff
        for c in chunks(vals, 7):
            f.write(" ".join(f"{v:.3f}" for v in c) + "\n")
    # QC9: 128 angles six a line, zones, 22 efficiency lines a tube.
    c9_pos = [r3(0.5 + 1.25 * t) for t in range(128)]
    zones = []
    c9_eff = np.ones((128, 128))
    with open(os.path.join(OUT, "cal_qc9.txt"), "w") as f:
        f.write("QC9 calibration: angles\n")
        for c in chunks(c9_pos, 6):
            f.write(" ".join(f"{v:.3f}" for v in c) + "\n")
        f.write("active zones\n")
        for p in range(64):
            a, b = int(rng.integers(1, 10)), int(rng.integers(118, 129))
            c, d = int(rng.integers(129, 140)), int(rng.integers(246, 257))
            zones.append((a, b, c, d))
            f.write(f"{a} {b} {c} {d}\n")
        f.write("efficiencies\n")
        for t in range(128):
            vals = reals(128, 0.7, 1.3)
            for c in chunks(vals, 6):
                f.write(" ".join(f"{v:.3f}" for v in c) + "\n")
            for i in range(128):
                c9_eff[i, t] = vals[i] if t % 2 == 0 else vals[127 - i]
    active = np.zeros((128, 128), dtype=bool)
    for p, (a, b, c, d) in enumerate(zones):
        active[a - 1:b, 2 * p] = True
        active[257 - d - 1:257 - c, 2 * p + 1] = True
    for name, det_pos, effic, act in (
            ("qa7", pos, np.array([eff]), np.array([[e >= 0 for e in eff]])),
            ("qf", qf_pos, qf_eff, qf_eff >= 0),
            ("qn5", n5_pos, np.array([n5_eff]), np.ones((1, 1600), dtype=bool)),
            ("qc9", c9_pos, c9_eff, active & (c9_eff >= 0))):
        with open(os.path.join(OUT, f"cal_{name}.expected"), "w") as f:
            f.write("det_pos:" + "".join(f" {float(f32(v)):.9g}" for v in det_pos) + "\n")
            f.write("effic:" + "".join(f" {float(f32(v)):.9g}" for v in np.asarray(effic).T.flatten()) + "\n")
            f.write("active:" + "".join(f" {int(v)}" for v in np.asarray(act).T.flatten()) + "\n")
    return qa7, qf


# ---------------------------------------------------------------------------
# The rebinning reference
# ---------------------------------------------------------------------------

def end_slope_spline(x, y):
    x = np.asarray(x, dtype=np.float64)
    y = np.asarray(y, dtype=np.float64)
    s0 = (y[1] - y[0]) / (x[1] - x[0])
    sn = (y[-1] - y[-2]) / (x[-1] - x[-2])
    return CubicSpline(x, y, bc_type=((1, s0), (1, sn)))


def lower_frame(a, x):
    """1-based j with a(j) < x <= a(j + 1), for each x: 1 at or below a(1), n at
    or above a(n)."""
    j = np.searchsorted(a, x, side="left")
    j = np.where(x <= a[0], 1, j)
    return np.where(x >= a[-1], len(a), j)


def rebin(strips, x_min, x_max, step, bank=None):
    """strips: (x, y, weight(xs), bank, usable(xs) or None), weight and usable
    taking an array of grid abscissae.  Each spline is read on the grid
    points of its range; the points average the splines that cover them."""
    n_points = int(math.floor(abs((x_max - x_min) / step) + 0.5)) + 1
    xs = (x_min + np.arange(n_points, dtype=f32) * f32(step)).astype(f32)
    y, v, n = np.zeros(n_points), np.zeros(n_points), np.zeros(n_points, dtype=int)
    for sx, sy, weight, b, usable in strips:
        if bank is not None and b != bank:
            continue
        lo, hi = np.searchsorted(xs, min(sx), "left"), np.searchsorted(xs, max(sx), "right")
        if hi <= lo:
            continue
        idx = np.arange(lo, hi)
        if usable is not None:
            idx = idx[usable(xs[idx])]
        if len(idx) == 0:
            continue
        yi = end_slope_spline(sx, sy)(xs[idx].astype(np.float64))
        y[idx] += yi
        v[idx] += weight(xs[idx]) * yi
        n[idx] += 1
    covered = n > 0
    ys = np.where(covered, y / np.maximum(n, 1), 0.0)
    vs = np.where(covered, np.abs(v) / np.maximum(n, 1) ** 2, 1.0)
    return xs, ys, vs, n


def qa7_strips(numors, cal, norm=None):
    """norm: the monitor the counts are normalised to (without it, the first
    frame's monitor, and counts without a calibration stay as they are)."""
    strips = []
    m = numors[0]["frame_params"][1, 0] if norm is None else norm
    for num in numors:
        fp, counts = num["frame_params"], num["counts"]  # counts (cell, frame)
        nf = fp.shape[1]
        frame = fp[2].astype(f32)
        for d in range(counts.shape[0], 0, -1):  # positions in increasing angle
            if cal is not None and (cal["effic"][d - 1] < 0 or cal["effic"][d - 1] == 0):
                continue
            if cal:
                top = (frame + f32(cal["det_pos"][0])).astype(f32)
                angles = top if d == 1 else (top + f32(cal["det_pos"][d - 1])).astype(f32)
            else:
                angles = frame.copy()
                for _ in range(d - 1):  # 6 degrees subtracted once a step down
                    angles = (angles - f32(6.0)).astype(f32)
            if cal:
                e = f32(cal["effic"][d - 1])
                vals = f32(m) * counts[d - 1].astype(f32) / (e * fp[1].astype(f32))
                w_frame = f32(m) / (abs(e) * fp[1].astype(f32))
                weight = lambda x, a=angles, w=w_frame: w[lower_frame(a, x) - 1].astype(np.float64)
            elif norm is not None:
                vals = f32(m) * counts[d - 1].astype(f32) / fp[1].astype(f32)
                w_frame = f32(m) / fp[1].astype(f32)
                weight = lambda x, a=angles, w=w_frame: w[lower_frame(a, x) - 1].astype(np.float64)
            else:
                vals = counts[d - 1].astype(f32)
                weight = lambda x: np.ones(len(x))
            strips.append((angles, np.asarray(vals, dtype=f32), weight, 0, None))
    return strips, m


def qf_strips(numors, cal, norm=None):
    strips = []
    m = f32(numors[0]["monitor"])
    cells = f32(0.125) * np.arange(64, dtype=f32)
    for num in numors:
        mon = f32(num["monitor"])
        for b in range(1, 10):
            start = f32(f32(num["base"]) + f32(15.0) * f32(b - 1))
            if cal:
                start = f32(start + f32(cal["det_pos"][b - 1]))
            full = (start + cells).astype(f32)
            use = np.ones(64, dtype=bool)
            if cal:
                use = (cal["effic"][:, b - 1] >= 0) & (cal["effic"][:, b - 1] != 0)
            vals = (num["counts"][:, b - 1].astype(f32) * m / mon).astype(f32)
            weights = np.full(64, m / mon, dtype=f32)
            if cal:
                e = np.abs(cal["effic"][:, b - 1]).astype(f32)
                vals = (vals / e).astype(f32)
                weights = (m / mon / e).astype(f32)
            usable = lambda x, a=full, u=use: u[lower_frame(a, x) - 1]
            weight = lambda x, a=full, w=weights: w[lower_frame(a, x) - 1].astype(np.float64)
            strips.append((full[use], vals[use], weight, b, usable))
    return strips, m


def write_reference(name, xs, ys, vs, ns):
    with open(os.path.join(OUT, f"rebin_{name}.ref"), "w") as f:
        f.write(f"# x y variance contributions: {len(xs)} points\n")
        for x, y, v, n in zip(xs, ys, vs, ns):
            f.write(f"{float(x)!r} {y!r} {v!r} {n}\n")


def range_of(strips):
    return min(float(min(s[0])) for s in strips), max(float(max(s[0])) for s in strips)


def main():
    os.makedirs(OUT, exist_ok=True)
    qa7_data = []
    for k, numor in enumerate((70001, 70002)):
        lines, expected, data = qa7_numor(numor, 12, 150.0, 0.5, 200 + 100 * k)
        write(f"qa7_{k + 1}", lines, expected)
        qa7_data.append(data)
    write("qb3_a", *qb3_a(102576))
    write("qb3_b", *qb3_b(102577))
    write("qb3_c", *qb3_c(90001))
    write("qc9", *qc9(4567))
    qf_data = []
    for k, (numor, base, monitor) in enumerate(((80001, 2.0, 1000.0), (80002, 2.06, 2000.0))):
        lines, expected, data = qf_numor(numor, base, monitor, 50.0 * (k + 1))
        write(f"qf_{k + 1}", lines, expected)
        qf_data.append(data)
    write("qn5", *qn5(55555))
    # omega, phi and q scans; QL4 with four angles and a blank scan type
    # ("q-scan"), QJ2 with four angles a frame (six or more values turn
    # the scan into a q-scan).
    write("qh", *sx_numor("QH", 12345, "omega", 2, 4, "omega"))
    write("qj2", *sx_numor("QJ2", 23456, "phi", 4, 3, "q-scan"))
    write("qj2_phi", *sx_numor("QJ2", 23457, "phi", 1, 3, "phi"))
    write("ql4", *sx_numor("QL4", 34567, "", 4, 3, "q-scan"))
    write("qm8", *sx_numor("QM8", 45678, "omega", 2, 10, "omega"))
    qa7_cal, qf_cal = calibrations()
    for name, strips_of, data, cal, step, bank, norm in (
            ("qa7", qa7_strips, qa7_data, None, 0.5, None, None),
            ("qa7_cal", qa7_strips, qa7_data, qa7_cal, 0.5, None, None),
            ("qa7_norm", qa7_strips, qa7_data, None, 0.5, None, 1000.0),
            ("qf", qf_strips, qf_data, None, 0.125, None, None),
            ("qf_cal", qf_strips, qf_data, qf_cal, 0.125, None, None),
            ("qf_bank3", qf_strips, qf_data, None, 0.125, 3, None)):
        strips, _ = strips_of(data, cal, norm)
        x_min, x_max = range_of(strips)
        write_reference(name, *rebin(strips, f32(x_min), f32(x_max), f32(step), bank))
    # QM8 phi and q scans, whose frames the detector's scan positions read
    # (after everything above, whose random values they leave as they were).
    write("qm8_phi", *sx_numor("QM8", 45679, "phi", 1, 10, "phi"))
    write("qm8_qscan", *sx_numor("QM8", 45680, "q-scan", 4, 10, "q-scan"))


if __name__ == "__main__":
    main()
