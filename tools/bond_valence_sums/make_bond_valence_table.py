#!/usr/bin/python3
"""The internal bond-valence parameter table: 246 cation rows against 14 anions.

Writes library/bond_valence_sums/orbx_bond_valence_parameters.cpp, the
constant table of the bond-valence module, from I. D. Brown's accumulated
table of published bond-valence parameters, bvparm2009.cif (the folder
shared/data/bond_valence/ beside the repository, or the folder given as the
first argument).  Each cell is d0 and B0 (angstrom) and the number of the
text of Bvs_References its values come from.

How a cell is chosen:
- The file's parameter loop is read in file order.  An entry belongs to the
  cell of its cation (element in upper case, "+", valence: FE+3, NH+1 for
  ammonium, 9 for parameters given without an oxidation state) and its anion
  (O-2 ... SE-1); entries of other cations or anions are not part of the
  table.
- Only entries of the papers that Bvs_References cites are used: the file's
  reference letters a to ac, ae and af are the texts 1 to 31 in that order.
  Later papers (ag onwards) are not cited by the table.
- The file lists the values of a pair "in decreasing order of reliability":
  the first usable entry of a cell is the cell.
- One cell is tagged otherwise: H+1 with O-2, 0.569 and 0.94, which the file
  gives under Brown's book (bc); the table cites it, as I. D. Brown's value,
  under his private communication (text 5).
Cells without a usable entry are empty (d0 0.0, B0 0.37, reference 0).

The 2009 file is the source: the 2011 one moved U(2)-O from O-1 to O-2 and
changed Sn(2)-Cl to 2.22/0.40, and the table keeps the former (column O-1
holds U+2 alone; B0 is 0.40 in 56 cells).

The generated file carries the copyright notice of the data, as the notice
asks, and says what was changed (one value per pair selected, the H-O tag).
Run: tools/bond_valence_sums/make_bond_valence_table.py [DATA_FOLDER]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(REPO, "library", "bond_valence_sums", "orbx_bond_valence_parameters.cpp")
SOURCE = "bvparm2009.cif"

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

# The file's reference letters of the texts 1 to 31 of Bvs_References.
LETTERS = ("a b c d e f g h i j k l m n o p q r s t u v w x y z aa ab ac ae af").split()
REFERENCE = {letter: number for number, letter in enumerate(LETTERS, start=1)}

# (cell): (the file's letter of the entry to take, the reference number to tag).
RETAGGED = {("H+1", "O-2"): ("bc", 5)}


def data_folder():
    if len(sys.argv) > 1:
        return sys.argv[1]
    d = REPO
    while True:
        candidate = os.path.join(d, "shared", "data", "bond_valence")
        if os.path.isfile(os.path.join(candidate, SOURCE)):
            return candidate
        if os.path.dirname(d) == d:
            sys.exit("no shared/data/bond_valence/%s above %s: give its folder" % (SOURCE, REPO))
        d = os.path.dirname(d)


def number(text, where):
    # The file writes a decimal comma in a few entries.
    try:
        return float(text.replace(",", "."))
    except ValueError:
        sys.exit("%s: %r is not a number" % (where, text))


def read_entries(path):
    """The entries of the parameter loop, in file order, and the copyright notice."""
    lines = open(path, encoding="latin-1").read().split("\n")
    notice, in_notice = [], False
    for line in lines:
        if "COPYRIGHT NOTICE" in line:
            in_notice = True
        if in_notice:
            if line.startswith("#*") and "DISCLAIMER" not in line and notice:
                break
            notice.append(line.lstrip("#").rstrip())
    while notice and not notice[-1]:
        notice.pop()
    start = next(i for i, line in enumerate(lines) if line.strip() == "_valence_param_details")
    entries = []
    for i in range(start + 1, len(lines)):
        line = lines[i]
        if line.startswith("#"):
            break
        t = line.split()
        if not t:
            continue
        if len(t) < 7:
            sys.exit("%s line %d: an entry of fewer than 7 fields" % (path, i + 1))
        where = "%s line %d" % (path, i + 1)
        entries.append({"line": i + 1, "cation": species(t[0], int(t[1])),
                        "anion": species(t[2], int(t[3])), "d0": t[4], "B0": t[5], "ref": t[6],
                        "where": where})
    return entries, notice


def species(element, valence):
    return element.upper() + ("+" if valence > 0 else "-") + str(abs(valence))


def choose(entries):
    cells = {}
    for e in entries:
        cell = (e["cation"], e["anion"])
        if e["cation"] not in ROWS or e["anion"] not in ANIONS or cell in cells:
            continue
        if cell in RETAGGED:
            letter, ref = RETAGGED[cell]
            if e["ref"] != letter:
                continue
        elif e["ref"] in REFERENCE:
            ref = REFERENCE[e["ref"]]
        else:
            continue
        cells[cell] = (e["d0"], e["B0"], ref, e)
    for cell in RETAGGED:
        if cell not in cells:
            sys.exit("no entry of %s with %s under %s" % (cell + (RETAGGED[cell][0],)))
    return cells


def main():
    path = os.path.join(data_folder(), SOURCE)
    entries, notice = read_entries(path)
    cells = choose(entries)
    assert len(ROWS) == 246 and len(set(ROWS)) == 246
    out = ["// Generated by tools/bond_valence_sums/make_bond_valence_table.py from the",
           "// accumulated table of bond-valence parameters, " + SOURCE + " (I. D. Brown):",
           "// d0, B0 (angstrom) and the reference number of every filled cell, by cation",
           "// row and anion column, with the line of the entry each cell comes from.",
           "// Run the script again to regenerate; do not edit by hand.",
           "//",
           "// The table's copyright notice, as the data carry it:"]
    out += [("// " + n).rstrip() for n in notice]
    out += ["//",
            "// Changes: one entry per cation-anion pair is kept, the first of the",
            "// references that Bvs_References cites; H(1)-O(-2) 0.569/0.94 (ref. bc) is",
            "// cited as I. D. Brown's private communication (ref. e).",
            '#include "orbx_bond_valence_internal.h"',
            "",
            "namespace ORBX_Bond_Valence::Internal {",
            "",
            "namespace {",
            "",
            "// clang-format off",
            "constexpr Bvs_Cell Cells[] = {"]
    for row, name in enumerate(ROWS, start=1):
        items = []
        for col, anion in enumerate(ANIONS, start=1):
            if (name, anion) not in cells:
                continue
            d0, b0, ref, e = cells[(name, anion)]
            items.append(("{%d, %d, %sf, %sf, %d}," % (row, col, repr(number(d0, e["where"])),
                                                      repr(number(b0, e["where"])), ref),
                          "%s line %d" % (anion, e["line"])))
        if not items:
            out.append("    // %d %s: no entry" % (row, name))
            continue
        out.append("    // %d %s" % (row, name))
        for text, source in items:
            out.append("    %-36s // %s" % (text, source))
    out += ["};",
            "// clang-format on",
            "",
            "}  // namespace",
            "",
            "const std::array<std::string_view, Bvs_Table_Rows> Bvs_Row_Cations = {"]
    for i in range(0, len(ROWS), 10):
        out.append("    " + ", ".join('"%s"' % r for r in ROWS[i:i + 10]) + ",")
    out += ["};",
            "",
            "// %d filled cells." % len(cells),
            "const std::span<const Bvs_Cell> Bvs_Cells = Cells;",
            "",
            "}  // namespace ORBX_Bond_Valence::Internal"]
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print("filled cells:", len(cells))


if __name__ == "__main__":
    main()
