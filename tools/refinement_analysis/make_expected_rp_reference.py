#!/usr/bin/python3
"""The spread of the expected Rp of a pattern by numpy's Poisson draws, for
the tests of the refinement analysis.

Run from the repository root:
    /usr/bin/python3 tools/refinement_analysis/make_expected_rp_reference.py

The pattern (the test builds the same one): 2000 points i = 1 .. 2000 with
Y = 100 + 900 exp(-((i - 1000)/40)^2) counts and variance Y, so that each
point's simulated count is Poisson(Y).  Expected Rp = 100 sum|Y - n| / sum Y.
Writes "mean sd" of 4000 simulations to
refinement/engine/results/tests/data/expected_rp_reference.txt.
"""
import numpy as np

i = np.arange(1, 2001, dtype=np.float32)
y = (np.float32(100.0) + np.float32(900.0) * np.exp(-((i - 1000) / 40) ** 2).astype(np.float32)).astype(np.float32)
rng = np.random.default_rng(11)
draws = rng.poisson(y.astype(float), size=(4000, y.size))
rp = 100.0 * np.abs(y - draws).sum(axis=1) / y.astype(float).sum()
with open("refinement/engine/results/tests/data/expected_rp_reference.txt", "w") as f:
    f.write(f"{rp.mean():.9g} {rp.std():.9g}\n")
