#!/usr/bin/python3
"""Agreement factors of a refinement evaluated with numpy from the columns of
its profile file (the tabbed layout: x, Yobs, Ycal, Yobs-Ycal, Backg), as a
reference for the values that the listing and the summary print.

Definitions (sums over the points outside the excluded regions, weights
w = 1/sigma^2 with sigma^2 = Yobs, the variance of counts read without
their own deviations; a point of no positive variance has no weight):
    Rp   = 100 sum|Yobs - Ycal| / sum Yobs
    Rwp  = 100 sqrt(sum w (Yobs - Ycal)^2 / sum w Yobs^2)
    Rexp = 100 sqrt((N - P) / sum w Yobs^2)
    Chi2 = (Rwp / Rexp)^2
and the conventional ones, with the net counts Ynet = Yobs - Backg in the
denominators:
    Rp_c   = 100 sum|Yobs - Ycal| / sum Ynet
    Rwp_c  = 100 sqrt(sum w (Yobs - Ycal)^2 / sum w Ynet^2)
    Rexp_c = 100 sqrt((N - P) / sum w Ynet^2)
    Chi2_c = (Rwp_c / Rexp_c)^2
N is the number of points used and P the number of refined parameters,
read from the starting control file ("!Number of refined parameters").

The Backg column is the background less a quarter of its smallest value
(the plotter's offset), so the background is Backg + min(Backg) / 3.

Run after `make demo` (or any run of the bundled example):
  tools/refinement_examples/agreement_from_profile_file.py \
      build/default/demo/nacl.prf refinement/console/examples/nacl/nacl.pcr \
      refinement/console/tests/data/nacl_agreement_reference.txt
"""
import sys

import numpy as np


def read_profile(path):
    with open(path) as f:
        lines = f.read().splitlines()
    npts = int(lines[1][3:10])
    head = next(i for i, l in enumerate(lines) if l.startswith(" 2Theta"))
    # Excluded regions: the lines of two numbers between the count lines and
    # the heading.
    excluded = []
    for l in lines[3:head]:
        words = l.split()
        if len(words) == 2:
            excluded.append((float(words[0]), float(words[1])))
    rows = [l.split("\t")[:5] for l in lines[head + 1:head + 1 + npts]]
    cols = np.array(rows, dtype=np.float64)
    return cols, excluded


def refined_parameters(pcr_path):
    with open(pcr_path) as f:
        for l in f:
            if "!Number of refined parameters" in l:
                return int(l.split()[0])
    raise SystemExit(pcr_path + ": no line with the number of refined parameters")


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    cols, excluded = read_profile(sys.argv[1])
    p = refined_parameters(sys.argv[2])
    x, yobs, ycal, backg = cols[:, 0], cols[:, 1], cols[:, 2], cols[:, 4]
    used = np.ones(len(x), dtype=bool)
    for lo, hi in excluded:
        used &= ~((x >= lo) & (x <= hi))
    bk = backg + backg.min() / 3.0
    yo, yc, bk = yobs[used], ycal[used], bk[used]
    w = np.where(yo > 0.0, 1.0 / np.where(yo > 0.0, yo, 1.0), 0.0)
    r = yo - yc
    ynet = yo - bk
    n_p = len(yo) - p
    residual = np.sum(w * r * r)
    values = {}
    values["Rp"] = 100.0 * np.sum(np.abs(r)) / np.sum(yo)
    values["Rwp"] = 100.0 * np.sqrt(residual / np.sum(w * yo * yo))
    values["Rexp"] = 100.0 * np.sqrt(n_p / np.sum(w * yo * yo))
    values["Chi2"] = (values["Rwp"] / values["Rexp"]) ** 2
    values["Rp_c"] = 100.0 * np.sum(np.abs(r)) / np.sum(ynet)
    values["Rwp_c"] = 100.0 * np.sqrt(residual / np.sum(w * ynet * ynet))
    values["Rexp_c"] = 100.0 * np.sqrt(n_p / np.sum(w * ynet * ynet))
    values["Chi2_c"] = (values["Rwp_c"] / values["Rexp_c"]) ** 2
    with open(sys.argv[3], "w") as out:
        out.write("# Agreement factors of the bundled example from its profile file, by\n")
        out.write("# tools/refinement_examples/agreement_from_profile_file.py (numpy)\n")
        out.write("N-P %d\n" % n_p)
        for name, v in values.items():
            out.write("%s %.9g\n" % (name, v))


if __name__ == "__main__":
    main()
