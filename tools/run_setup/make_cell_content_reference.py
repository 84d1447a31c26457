#!/usr/bin/python3
"""Reference data for the cell content and density of a phase (NaCl,
corundum and gypsum, a hydrate): the cell volume and the site
multiplicities from gemmi, the molar mass of the cell from gemmi's
element weights, and the density 1.66058 W / V (g/cm3).

Run from the top of the tree:
    /usr/bin/python3 tools/run_setup/make_cell_content_reference.py \
        > refinement/engine/run_setup/tests/data/cell_content_reference.txt

Output: one block per phase, "phase <name> <H-M symbol>", "cell a b c alpha
beta gamma", then "atom <label> <type> x y z <multiplicity>" lines and
"volume", "mass" and "density" lines.
"""
import gemmi

PHASES = [
    ("NaCl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90),
     [("Na", "Na+", 0.0, 0.0, 0.0), ("Cl", "Cl-", 0.5, 0.5, 0.5)]),
    ("corundum", "R -3 c:H", (4.7589, 4.7589, 12.991, 90, 90, 120),
     [("Al", "Al", 0.0, 0.0, 0.35216), ("O", "O", 0.30624, 0.0, 0.25)]),
    ("gypsum", "C 1 2/c 1", (6.284, 15.200, 6.523, 90, 127.41, 90),
     [("Ca", "Ca", 0.0, 0.17056, 0.25), ("S", "S", 0.0, 0.67271, 0.25),
      ("O1", "O", 0.0833, 0.2722, 0.5910), ("O2", "O", 0.2004, 0.6180, 0.4170),
      ("Ow", "O", 0.3790, 0.0811, 0.5133), ("H1", "H", 0.2480, 0.0885, 0.3430),
      ("H2", "H", 0.4020, 0.0210, 0.5480)]),
]


def multiplicity(ops, cell, xyz):
    """Distinct images of xyz in the cell under the group (with centring)."""
    images = []
    for op in ops:
        p = gemmi.Fractional(*op.apply_to_xyz(list(xyz)))
        p = gemmi.Fractional(p.x % 1.0, p.y % 1.0, p.z % 1.0)
        new = True
        for q in images:
            d = gemmi.Fractional(p.x - q.x, p.y - q.y, p.z - q.z)
            d = gemmi.Fractional(d.x - round(d.x), d.y - round(d.y), d.z - round(d.z))
            if abs(d.x) + abs(d.y) + abs(d.z) < 1e-4:
                new = False
                break
        if new:
            images.append(p)
    return len(images)


def element_of(type_text):
    letters = "".join(c for c in type_text if c.isalpha())
    return gemmi.Element(letters)


for name, symbol, cell_values, atoms in PHASES:
    cell = gemmi.UnitCell(*cell_values)
    ops = list(gemmi.SpaceGroup(symbol).operations())
    print("phase", name, symbol.replace(" ", "_"))
    print("cell", *cell_values)
    mass = 0.0
    for label, typ, x, y, z in atoms:
        m = multiplicity(ops, cell, (x, y, z))
        mass += m * element_of(typ).weight
        print("atom", label, typ, x, y, z, m)
    print("volume %.4f" % cell.volume)
    print("mass %.4f" % mass)
    print("density %.5f" % (1.66058 * mass / cell.volume))
