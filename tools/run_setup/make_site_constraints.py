#!/usr/bin/python3
"""Site-symmetry constraints of positions and displacement parameters, by cctbx.

Writes refinement/engine/setup_base/tests/data/site_constraints.txt: for every
special Wyckoff position of the space groups below (the standard setting of
each of the 230 groups, the rhombohedral-axes settings of the R groups and the
monoclinic groups with unique axis c; the general position of P 1), a point on
the position and its images by the first operator of the group that moves
it and by the first cyclic permutation of the axes (the same site written
other ways, such as z,x,x beside x,x,z), with the constraints that cctbx's site symmetry (sgtbx.site_symmetry)
puts on them:

  <H-M symbol> | <letter> | x y z | p  <3 x p numbers> | q  <6 x q numbers>

p and q are the numbers of independent parameters of the position and of the
displacement tensor; the numbers that follow are, parameter after parameter,
the change of the three coordinates (x, y, z) and of the six tensor
components (11, 22, 33, 12, 13, 23 of the tensor in fractional coordinates,
cctbx's u_star, proportional to the betas) when that parameter alone moves
by 1.  The columns span the shifts the site allows; any basis of the same
span is the same constraint.

Run from the repository root:
    /usr/bin/python3 tools/run_setup/make_site_constraints.py
"""
import os

from cctbx import crystal, sgtbx

OUT = "refinement/engine/setup_base/tests/data/site_constraints.txt"

# A generic point: no two of its coordinates nor their simple combinations
# coincide, and no special operation brings it near a more special site.
GENERIC = (0.3137, 0.0712, 0.4127)


def unique_axis_c_settings():
    """The first unique-axis-c setting of each monoclinic group."""
    found = {}
    it = sgtbx.space_group_symbol_iterator()
    while True:
        try:
            s = it.next()
        except StopIteration:
            break
        if 3 <= s.number() <= 15 and s.qualifier().startswith("c") and s.number() not in found:
            found[s.number()] = s.universal_hermann_mauguin()
    return [found[n] for n in sorted(found)]


def settings():
    """(symbol, group) of each setting, the symbol in the form the suite's
    library reads: origin choice 2 and hexagonal axes unmarked ("P n n n",
    "R -3 m"), rhombohedral axes ":R", "P 1 1 21/b"."""
    def named(symbol):
        text = symbol.replace(" :2", "").replace(" :H", "").replace(" :", ":")
        return text, sgtbx.space_group_info(symbol)
    for n in range(1, 231):
        yield named(sgtbx.space_group_info(n).type().lookup_symbol())
    for n in (146, 148, 155, 160, 161, 166, 167):
        yield named(sgtbx.space_group_info(n).type().lookup_symbol().replace(":H", ":R"))
    for symbol in unique_axis_c_settings():
        yield named(symbol)


def numbers(values, digits=6):
    return " ".join("%.*g" % (digits, 0.0 if abs(v) < 5e-7 else v) for v in values)


def line(symbol, letter, site, ss):
    sc = ss.site_constraints()
    p = sc.n_independent_params()
    zero = sc.all_params([0.0] * p) if p else site
    pos = []
    for i in range(p):
        e = [0.0] * p
        e[i] = 1.0
        moved = sc.all_params(e)
        pos += [moved[k] - zero[k] for k in range(3)]
    ac = ss.adp_constraints()
    q = ac.n_independent_params()
    adp = []
    for i in range(q):
        e = [0.0] * q
        e[i] = 1.0
        adp += list(ac.all_params(e))
    return "%s | %s | %s | %d %s | %d %s" % (symbol, letter, " ".join("%.6f" % x for x in site), p,
                                            numbers(pos), q, numbers(adp))


def main():
    seen = set()
    rows = []
    for symbol, info in settings():
        if symbol in seen:
            continue
        seen.add(symbol)
        cs = crystal.symmetry(space_group_info=info,
                              unit_cell=info.any_compatible_unit_cell(volume=500))
        sps = cs.special_position_settings(min_distance_sym_equiv=0.01)
        group = info.group()
        wt = info.wyckoff_table()
        # The general position (the last of the table) constrains nothing;
        # that of P 1 stands for all.
        last = wt.size() if symbol == "P 1" else wt.size() - 1
        for i in range(last):
            w = wt.position(i)
            site = w.special_op() * GENERIC
            site = tuple(x % 1.0 for x in site)
            ss = sps.site_symmetry(site)
            if ss.multiplicity() != w.multiplicity():
                raise SystemExit("%s %s: the generic point lands on another site" % (symbol, w.letter()))
            rows.append(line(symbol, w.letter(), site, ss))
            # The site written other ways: its image by the first operator
            # that moves it, and by the first cyclic permutation of the axes
            # (x,x,z becomes z,x,x: a site of the form x,y,y).
            images = []
            for op in group.smx():
                image = tuple(x % 1.0 for x in op * site)
                if max(abs(a - b) for a, b in zip(image, site)) > 1e-4:
                    images.append(image)
                    break
            for op in group.smx():
                if op.r().as_xyz() in ("z,x,y", "y,z,x"):
                    image = tuple(x % 1.0 for x in op * site)
                    if all(max(abs(a - b) for a, b in zip(image, other)) > 1e-4
                           for other in [site] + images):
                        images.append(image)
                    break
            for image in images:
                rows.append(line(symbol, w.letter(), image, sps.site_symmetry(image)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("# Written by tools/run_setup/make_site_constraints.py (cctbx sgtbx.site_symmetry);\n")
        f.write("# run it again from the repository root to regenerate.\n")
        for r in rows:
            f.write(r + "\n")
    print(len(rows), "sites of", len(seen), "settings")


if __name__ == "__main__":
    main()
