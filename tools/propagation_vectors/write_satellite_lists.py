#!/usr/bin/python3
"""Writes satellite-peak lists of known propagation vectors for Lumbrest's
tests, in every list kind and as the plotter's .sat file, and the result of
a numpy brute-force search of the same k grid (best k and R-factor, R on d*
as the program defines it) beside them.

Usage: write_satellite_lists.py <output directory>
"""
import math
import sys
from pathlib import Path

import numpy as np

CASES = [
    # name, cell, centring, k, harmonic, k range (x0 x1 y0 y1 z0 z1), divisions
    ("ortho", (5.4, 7.6, 5.5, 90, 90, 90), "P", (0.0, 0.37, 0.0), 0, (0, 0, 0, 1, 0, 0), (200, 200, 200)),
    ("mono", (9.8, 5.6, 7.1, 90, 110, 90), "C", (0.5, 0.0, 0.5), 0, (0, 1, 0, 0, 0, 1), (20, 20, 20)),
    ("hexa", (5.2, 5.2, 8.4, 90, 90, 120), "P", (0.185, 0.0, 0.32), 0, (0, 0.5, 0, 0, 0, 0.5), (100, 100, 100)),
    ("harmonic", (4.1, 4.1, 6.3, 90, 90, 90), "P", (0.0, 0.0, 0.29), 3, (0, 0, 0, 0, 0, 0.5), (100, 100, 100)),
    # Cells at the edges: triclinic near 60 degrees, and rhombohedral
    # centring on hexagonal axes.
    ("triclinic60", (5.1, 5.3, 5.2, 60.3, 59.8, 60.1), "P", (0.0, 0.24, 0.32), 0, (0, 0, 0, 0.5, 0, 0.5),
     (50, 50, 50)),
    ("rhombohedral", (5.0, 5.0, 13.5, 90, 90, 120), "R", (0.0, 0.0, 0.22), 0, (0, 0, 0, 0, 0, 0.5), (100, 100, 100)),
]
N_PEAKS = 12
WAVELENGTH = 1.5406
TOLERANCE = 0.3
DTT1 = 5000.0
TOF_TOLERANCE = 20.0


def metric(cell):
    a, b, c = cell[:3]
    al, be, ga = (math.radians(x) for x in cell[3:])
    g = np.array([[a * a, a * b * math.cos(ga), a * c * math.cos(be)],
                  [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
                  [a * c * math.cos(be), b * c * math.cos(al), c * c]])
    return np.linalg.inv(g)


def allowed(code, h, k, l):
    return {"P": True, "R": (-h + k + l) % 3 == 0, "F": (h + k) % 2 == 0 and (k + l) % 2 == 0,
            "I": (h + k + l) % 2 == 0, "C": (h + k) % 2 == 0, "A": (k + l) % 2 == 0,
            "B": (h + l) % 2 == 0}[code]


def parents(code, n=12):
    return np.array([(h, k, l) for h in range(-n, n + 1) for k in range(-n, n + 1) for l in range(-n, n + 1)
                     if allowed(code, h, k, l)], dtype=float)


def dstar(H, G, k):
    u = H - np.asarray(k)
    return np.sqrt(np.einsum("ij,jk,ik->i", u, G, u))


def satellites(cell, code, k, harmonic):
    G = metric(cell)
    H = parents(code)
    d = dstar(H, G, k)
    if harmonic:
        d = np.concatenate([d, dstar(H, G, harmonic * np.asarray(k))])
    d = np.unique(np.round(d[d > 1e-6], 6))
    keep = [d[0]]
    for v in d[1:]:
        if v - keep[-1] > 2e-3:
            keep.append(v)
    return np.array(keep[:N_PEAKS])


def windows(ds):
    # The window of a 2-theta tolerance carried over to d*.
    return TOLERANCE * 0.008726646 * np.sqrt(4 - (WAVELENGTH * ds) ** 2) / WAVELENGTH


def brute_force(cell, code, harmonic, ds, err, krange, div):
    G = metric(cell)
    H = parents(code)
    axes = []
    for a in range(3):
        lo, hi = krange[2 * a], krange[2 * a + 1]
        n = 0 if hi - lo < 1e-6 else div[a]
        axes.append(lo + np.arange(n + 1) * (hi - lo) / div[a] if n else np.array([float(lo)]))
    best = (1e30, None)
    for kx in axes[0]:
        for ky in axes[1]:
            ks = np.stack([np.full_like(axes[2], kx), np.full_like(axes[2], ky), axes[2]], 1)
            u = H[None, :, :] - ks[:, None, :]
            d = np.sqrt(np.einsum("pij,jk,pik->pi", u, G, u))
            if harmonic:
                u = H[None, :, :] - harmonic * ks[:, None, :]
                d = np.concatenate([d, np.sqrt(np.einsum("pij,jk,pik->pi", u, G, u))], 1)
            diff = np.abs(d[:, :, None] - ds[None, None, :])
            m = diff.min(1)
            ok = np.all(m <= err[None, :], 1)
            r = np.where(ok, 100 * (m / ds[None, :]).sum(1), 1e30)
            i = int(np.argmin(r))
            if r[i] < best[0]:
                best = (float(r[i]), ks[i])
    return best


def head(name, cell, code, harmonic, krange, div, lines, tof=False):
    out = [f"TITLE satellites of {name}", f"SPGR {code}", "CELL " + " ".join(f"{v:.4f}" for v in cell),
           "NO-OUTPUT", "NSOL 5"]
    out.append(f"TOFTOL {DTT1:.3f} {TOF_TOLERANCE:.3f}" if tof else f"CWTOL {WAVELENGTH:.5f} {TOLERANCE:.3f}")
    if harmonic:
        out.append(f"HARMONIC {harmonic}")
    out.append("K_RANGE " + " ".join(f"{v:.4f}" for v in krange))
    out.append("K_DIV " + " ".join(str(v) for v in div))
    return out + lines


def parent_positions(cell, code):
    d = dstar(parents(code), metric(cell), (0, 0, 0))
    return np.unique(np.round(d[d > 1e-6], 6))


def at_parent_positions(cell, code, ds, err):
    """The satellites that lie within their windows of a parent position."""
    d = parent_positions(cell, code)
    return [v for v, e in zip(ds, err) if np.any(np.abs(d - v) <= e)]


def nuclear_peaks(cell, code, ds, err, most=8):
    """The first distinct positions of parent reflections (k = 0) below the
    last satellite, clear of the satellites by three windows."""
    d = parent_positions(cell, code)
    clear = [v for v in d if v < ds[-1] and np.all(np.abs(ds - v) > 3 * err)]
    keep = []
    for v in clear:
        if not keep or v - keep[-1] > 2e-3:
            keep.append(v)
    return np.array(keep[:most])


def main(outdir):
    outdir = Path(outdir)
    ref = []
    nuclear_lines = []
    for name, cell, code, k, harmonic, krange, div in CASES:
        ds = satellites(cell, code, k, harmonic)
        tth = 2 * np.degrees(np.arcsin(WAVELENGTH * ds / 2))
        kinds = {
            "2theta": ("2THETA_LIST", [f"{v:.5f}" for v in tth[::-1]]),  # descending: reversed on reading
            "dstar": ("D*_LIST", [f"{v:.6f}" for v in ds]),
            "q": ("Q_LIST", [f"{2 * math.pi * v:.6f}" for v in ds]),
            "d": ("D_LIST", [f"{1 / v:.6f}" for v in ds[::-1]]),  # ascending d: reversed
        }
        for kind, (kw, vals) in kinds.items():
            (outdir / f"{name}_{kind}.cfl").write_text(
                "\n".join(head(name, cell, code, harmonic, krange, div, [f"{kw} {len(vals)}"] + vals)) + "\n")
        tof = [f"{DTT1 / v:.3f}" for v in ds[::-1]]
        (outdir / f"{name}_tof.cfl").write_text(
            "\n".join(head(name, cell, code, harmonic, krange, div, [f"TOF_LIST {len(tof)}"] + tof, True)) + "\n")
        # The plotter's .sat: comments, keywords, a comment and the list with
        # intensity and background on each line.
        sat = ["! Satellite peaks written by the plotter", "! position intensity background"]
        sat += head(name, cell, code, harmonic, krange, div,
                    ["! 2theta list", f"2THETA_LIST {len(tth)}"] +
                    [f"{v:10.4f} {100 + 10 * i:10.2f} {12.5:8.2f}" for i, v in enumerate(tth)])
        (outdir / f"{name}.sat").write_text("\n".join(sat) + "\n")
        err = windows(ds)
        # The same satellites among the structure's own peaks (k = 0), as
        # users' lists hold them: a .sat of both, and the nuclear peaks the
        # program is to set aside.
        nuclear = nuclear_peaks(cell, code, ds, err)
        both = np.sort(np.concatenate([ds, nuclear]))
        tth_both = 2 * np.degrees(np.arcsin(WAVELENGTH * both / 2))
        mixed = ["! Satellite and nuclear peaks written by the plotter"]
        mixed += head(name, cell, code, harmonic, krange, div,
                      ["! 2theta list", f"2THETA_LIST {len(tth_both)}"] +
                      [f"{v:10.4f} {100 + 10 * i:10.2f} {12.5:8.2f}" for i, v in enumerate(tth_both)])
        (outdir / f"{name}_mixed.sat").write_text("\n".join(mixed) + "\n")
        # Set aside are the nuclear peaks and the satellites that lie at
        # a parent position as well.
        aside = np.sort(np.concatenate([nuclear, at_parent_positions(cell, code, ds, err)]))
        nuclear_lines.append(f"{name} {len(aside)} " +
                             " ".join(f"{2 * math.degrees(math.asin(WAVELENGTH * v / 2)):.4f}"
                                      for v in aside))
        r, kb = brute_force(cell, code, harmonic, ds, err, krange, div)
        ref.append(f"{name} {k[0]:.6f} {k[1]:.6f} {k[2]:.6f} {harmonic} {code} {r:.6f} "
                   f"{kb[0]:.6f} {kb[1]:.6f} {kb[2]:.6f}")
    (outdir / "brute_force.txt").write_text(
        "# case k_generating harmonic centring R_best(numpy) k_best(numpy)\n" + "\n".join(ref) + "\n")
    (outdir / "nuclear_peaks.txt").write_text(
        "# case count 2theta of the peaks of <case>_mixed.sat at parent positions: the nuclear\n"
        "# peaks and the satellites that lie at one as well\n" +
        "\n".join(nuclear_lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
