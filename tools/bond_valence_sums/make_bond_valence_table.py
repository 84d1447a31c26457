#!/usr/bin/python3
"""The internal bond-valence parameter table: 246 cation rows against 14 anions.

Writes library/bond_valence_sums/orbx_bond_valence_parameters.cpp, the
constant table of the bond-valence module.  Each cell is d0 and B0 (both in
angstrom) and the number of the reference they come from.  Two sources:

- Cells transcribed from their references (TRANSCRIBED below; the reference
  number is the last field of each): the rows of AG+1, FE+2, FE+3, SI+4,
  NA+1, CU+2, U+6, H+1, NH+1 and AG+9 whole (their other cells stay empty),
  and the cells U+2/O-1 and PB+2/O-2.
- Every other cell of a cation whose element and anion element both have
  O'Keeffe and Brese's atom parameters (J. Am. Chem. Soc. 113 (1991) 3226,
  the file bvparam_1991.yaml of python3-pymatgen): their extrapolation
      d0 = r1 + r2 - r1 r2 (sqrt(c1) - sqrt(c2))^2 / (c1 r1 + c2 r2),
  B0 = 0.37, which is how the extrapolated compilation (reference 2) made
  the values its authors did not fit; the cells are tagged with reference 2.
  The element parameters do not tell oxidation states apart, so rows of one
  element share these cells.  Cation and anion of the same element, and the
  columns O-1 (oxygen(1-), none but U+2) and SE-1 (selenium(1-), only GA+1,
  MN+9, PR+3 and RH+9), are left empty otherwise.
Rows whose element lacks atom parameters stay empty (d0 0, B0 0.37,
reference 0).  The generated file names the source of every row.
Run: tools/bond_valence_sums/make_bond_valence_table.py
"""
import math
import os

import yaml

PARAMS = "/usr/lib/python3/dist-packages/pymatgen/analysis/bvparam_1991.yaml"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "library", "bond_valence_sums",
                   "orbx_bond_valence_parameters.cpp")

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3",
          "H-1", "O-1", "SE-1"]

ROWS = """AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9 B+3
BA+2 BE+2 BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9
CF+3 CF+4 CL+3 CL+5 CL+7 CM+3 CM+4 CO+1 CO+2 CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1
CU+1 CU+2 CU+3 DY+2 DY+3 DY+9 ER+2 ER+3 ER+9 ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1
GA+3 GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1 HF+3 HF+4 HF+9 HG+1 HG+2 HG+9 HO+3 HO+9 I+1 I+3 I+5 I+7
IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3 MG+2 MN+2 MN+3 MN+4 MN+6 MN+7 MN+9 MO+3
MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2 ND+3 NH+1 NI+2 NI+3 NI+4 NI+9 NP+3
NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2 PB+4 PB+9 PD+2 PD+4
PD+9 PM+3 PO+4 PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3 RE+4 RE+5 RE+6
RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9 SB+3 SB+5 SB+9
SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2 SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4
TE+6 TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 TL+1 TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4
V+5 V+9 W+5 W+6 W+9 XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4""".split()

# cation: {anion: (d0, B0, reference)}; whole rows unless marked partial.
TRANSCRIBED = {
    "AG+1": {"O-2": (1.842, 0.37, 1), "F-1": (1.80, 0.37, 2), "CL-1": (2.09, 0.37, 2),
             "S-2": (2.119, 0.37, 1)},
    "FE+2": {"O-2": (1.734, 0.37, 1), "F-1": (1.65, 0.37, 2), "CL-1": (2.06, 0.37, 2),
             "BR-1": (2.21, 0.35, 5), "I-1": (2.47, 0.35, 5), "S-2": (2.12, 0.37, 5),
             "N-3": (1.769, 0.37, 10)},
    "FE+3": {"O-2": (1.759, 0.37, 1), "F-1": (1.679, 0.37, 1), "CL-1": (2.09, 0.37, 2),
             "S-2": (2.149, 0.37, 1), "N-3": (1.815, 0.37, 10)},
    "SI+4": {"O-2": (1.624, 0.37, 2), "F-1": (1.58, 0.37, 2), "CL-1": (2.03, 0.37, 2),
             "BR-1": (2.20, 0.37, 2), "I-1": (2.41, 0.37, 2), "S-2": (2.126, 0.37, 1),
             "SE-2": (2.26, 0.37, 2), "TE-2": (2.49, 0.37, 2), "N-3": (1.724, 0.37, 1),
             "P-3": (2.23, 0.37, 2), "AS-3": (2.31, 0.37, 2), "H-1": (1.47, 0.37, 2)},
    "NA+1": {"O-2": (1.803, 0.37, 1), "F-1": (1.677, 0.37, 1), "CL-1": (2.15, 0.37, 2),
             "BR-1": (2.33, 0.37, 2), "I-1": (2.56, 0.37, 2), "S-2": (2.30, 0.37, 1),
             "SE-2": (2.41, 0.37, 2), "TE-2": (2.64, 0.37, 2), "N-3": (1.93, 0.37, 2),
             "P-3": (2.36, 0.37, 2), "AS-3": (2.53, 0.37, 2), "H-1": (1.68, 0.37, 2)},
    "CU+2": {"O-2": (1.679, 0.37, 1), "F-1": (1.594, 0.37, 1), "CL-1": (2.00, 0.37, 2),
             "BR-1": (1.99, 0.37, 2), "I-1": (2.16, 0.37, 2), "S-2": (2.054, 0.37, 1),
             "SE-2": (2.02, 0.37, 2), "TE-2": (2.27, 0.37, 2), "N-3": (1.751, 0.37, 10),
             "P-3": (1.97, 0.37, 2), "AS-3": (2.08, 0.37, 2), "H-1": (1.21, 0.37, 2)},
    "U+6": {"O-2": (2.051, 0.519, 18), "F-1": (1.98, 0.40, 16), "CL-1": (2.42, 0.40, 16),
            "N-3": (1.93, 0.35, 5)},
    "H+1": {"O-2": (0.569, 0.94, 5)},
    "NH+1": {"O-2": (2.226, 0.37, 19), "F-1": (2.129, 0.37, 19), "CL-1": (2.619, 0.37, 19)},
    "AG+9": {"BR-1": (2.22, 0.37, 2), "I-1": (2.38, 0.37, 2), "SE-2": (2.26, 0.37, 2),
             "TE-2": (2.51, 0.37, 2), "N-3": (1.85, 0.37, 2), "P-3": (2.22, 0.37, 2),
             "AS-3": (2.30, 0.37, 2), "H-1": (1.50, 0.37, 2)},
}
PARTIAL = {
    "U+2": {"O-1": (2.08, 0.37, 5)},
    "PB+2": {"O-2": (1.963, 0.49, 17)},
}
SE_MINUS_1_ROWS = {"GA+1", "MN+9", "PR+3", "RH+9"}


def element(species):
    """The element symbol of a species name in its usual case ("FE+3" -> "Fe")."""
    sym = species.split("+")[0].split("-")[0]
    return sym[0] + sym[1:].lower()


def main():
    atoms = yaml.safe_load(open(PARAMS))

    def extrapolated(cation, anion):
        a, b = element(cation), element(anion)
        if a == b or a not in atoms or b not in atoms:
            return None
        r1, c1, r2, c2 = atoms[a]["r"], atoms[a]["c"], atoms[b]["r"], atoms[b]["c"]
        d0 = r1 + r2 - r1 * r2 * (math.sqrt(c1) - math.sqrt(c2)) ** 2 / (c1 * r1 + c2 * r2)
        return (round(d0, 3), 0.37, 2)

    assert len(ROWS) == 246 and len(set(ROWS)) == 246
    out = ["// Generated by tools/bond_valence_sums/make_bond_valence_table.py: the internal",
           "// bond-valence parameters d0, B0 (angstrom) and reference number of every",
           "// filled cell, by cation row and anion column, with the source of each row.",
           "// Run the script again to regenerate; do not edit by hand.",
           '#include "orbx_bond_valence_internal.h"',
           "",
           "namespace ORBX_Bond_Valence::Internal {",
           "",
           "namespace {",
           "",
           "// clang-format off",
           "constexpr Bvs_Cell Cells[] = {"]
    filled = 0
    for number, name in enumerate(ROWS, start=1):
        if name in TRANSCRIBED:
            cells = dict(TRANSCRIBED[name])
            source = "transcribed from its references"
        else:
            cells = {}
            for col, anion in enumerate(ANIONS):
                if anion == "O-1" or (anion == "SE-1" and name not in SE_MINUS_1_ROWS):
                    continue
                v = extrapolated(name, "SE-2" if anion == "SE-1" else anion)
                if v is not None:
                    cells[anion] = v
            source = ("extrapolated from the atom parameters" if cells
                      else "no atom parameters: empty")
            if name in PARTIAL:
                cells.update(PARTIAL[name])
                source += "; " + ", ".join(PARTIAL[name]) + " transcribed"
        filled += len(cells)
        items = []
        for col, anion in enumerate(ANIONS):
            if anion in cells:
                d0, b0, ref = cells[anion]
                items.append("{%d, %d, %sf, %sf, %d}"
                             % (number, col + 1, repr(float(d0)), repr(float(b0)), ref))
        out.append("    // %d %s: %s" % (number, name, source))
        for i in range(0, len(items), 3):
            out.append("    " + ", ".join(items[i:i + 3]) + ",")
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const std::array<std::string_view, Bvs_Table_Rows> Bvs_Row_Cations = {")
    for i in range(0, len(ROWS), 10):
        out.append("    " + ", ".join('"%s"' % r for r in ROWS[i:i + 10]) + ",")
    out.append("};")
    out.append("")
    out.append("// %d filled cells." % filled)
    out.append("const std::span<const Bvs_Cell> Bvs_Cells = Cells;")
    out.append("")
    out.append("}  // namespace ORBX_Bond_Valence::Internal")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print("filled cells:", filled)


if __name__ == "__main__":
    main()
