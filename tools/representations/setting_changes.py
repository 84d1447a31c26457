#!/usr/bin/python3
"""The same structure in two settings of a space group, from gemmi's change
of basis (SpaceGroup.basisop, x_setting = B x_reference): the group text of
each setting as the suite reads it (a symbol, or generators separated by
";"), a propagation vector and an atom in both, and the map of coordinates

    x_reference = Q x_setting + q,   Q = B^-1, q = -B^-1 b,

which also carries the components of a vector (m_reference = Q m_setting);
k_setting = B^-T k_reference.  The script checks that B carries gemmi's
operators of the reference setting onto those of the other one.

    /usr/bin/python3 tools/representations/setting_changes.py > \
        representations/gquendal/tests/data/setting_changes.txt

Output, one line per case:
"<setting text>|<reference text>|k_ref|k_set|x_ref|x_set|Q (9, row by row)|q".
"""
import numpy as np
import gemmi

# (setting as typed, gemmi name of the setting, reference as typed, gemmi
# name of the reference, k in the reference, atom in the reference)
CASES = [
    ("P 21/n", "P 1 21/n 1", "P 21/c", "P 1 21/c 1", (0, 0, 0), (0.1, 0.2, 0.3)),
    ("P 1 21/n 1", "P 1 21/n 1", "P 21/c", "P 1 21/c 1", (0.5, 0, 0.5), (0.1, 0.2, 0.3)),
    ("p 21/c", "P 1 21/c 1", "P 21/c", "P 1 21/c 1", (0, 0.5, 0), (0.1, 0.2, 0.3)),
    (None, "P 1 21/n 1", "P 21/c", "P 1 21/c 1", (0, 0, 0.5), (0.1, 0.2, 0.3)),
    ("I 1 2/a 1", "I 1 2/a 1", "C 1 2/c 1", "C 1 2/c 1", (0, 0, 0), (0.1, 0.2, 0.3)),
    ("I 1 2/a 1", "I 1 2/a 1", "C 1 2/c 1", "C 1 2/c 1", (0, 1, 0), (0.1, 0.2, 0.3)),
    ("F d -3 m:1", "F d -3 m:1", "F d -3 m", "F d -3 m:2", (0, 0, 0), (0.1, 0.2, 0.3)),
    ("R -3 m:R", "R -3 m:R", "R -3 m", "R -3 m:H", (0, 0, 0), (0.1, 0.2, 0.3)),
]


def seitz(op):
    return np.array(op.rot) / 24.0, np.array(op.tran) / 24.0


def key(R, t):
    return (tuple(np.round(R).astype(int).ravel()), tuple(np.round((t % 1.0) * 24).astype(int) % 24))


def main():
    for typed, name, ref_typed, ref_name, k_ref, x_ref in CASES:
        g, ref = gemmi.find_spacegroup_by_name(name), gemmi.find_spacegroup_by_name(ref_name)
        # B relative to gemmi's reference setting of each.
        Bg, bg = seitz(g.basisop)
        Br, br = seitz(ref.basisop)
        # x_setting = Bg x_std, x_reference = Br x_std.
        B = Bg @ np.linalg.inv(Br)
        b = bg - B @ br
        Binv = np.linalg.inv(B)
        carried = {key(B @ R @ Binv, B @ t + b - B @ R @ Binv @ b) for R, t in map(seitz, ref.operations())}
        assert carried == {key(*seitz(op)) for op in g.operations()}, name
        if typed is None:
            typed = ";".join(op.triplet() for op in list(g.operations())[:len(g.operations().sym_ops)][1:])
        k_set = np.linalg.inv(B).T @ np.array(k_ref, dtype=float)
        x_set = B @ np.array(x_ref) + b
        Q, q = Binv, -Binv @ b

        def f(v):
            return " ".join("%.10f" % x for x in np.ravel(v))

        print("|".join([typed, ref_typed, f(k_ref), f(k_set), f(x_ref), f(x_set), f(Q), f(q)]))


if __name__ == "__main__":
    main()
