#!/usr/bin/python3
"""Directories of powder numors for Dravelin's numor commands.

    tools/plotter/numor_fixtures.py OUT_DIR

Writes, in the numor block layouts of tools/raw_data/make_numors.py (whose
seeded values they are):

- plain/data/qb3/085544, 085545, 085546: QB3 numors (layout a, 40 cells);
- plain/data/qa7/070001, 070002: QA7 numors of 12 frames;
- plain/data/qf/080001, 080002: QF numors of nine banks;
- plain/data/qn5/055555: a QN5 numor of 1600 cells;
- plain/data/qc9/004567: a QC9 numor (no adding scheme for a pattern);
- plain/data/qh/012345: a single-crystal QH numor (for the header viewer);
- packed/data/qb3/085544.Z ... 085546.Z: the QB3 numors packed by the
  compress of ncompress (LZW, the ".Z" format);
- nomark/qb3set/085544 ... 085546: the QB3 numors again, in a directory
  whose components name no instrument;
- broken/data/qb3/085544.Z: a ".Z" file that is not packed.

The plotter must give, for each numor, the profile that the raw-data
library's own reading and adding of that numor give; the tests compute
that reference with the library from the plain files.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "raw_data"))
import make_numors as mn  # noqa: E402


def write_numor(directory, numor, lines):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, f"{numor:06d}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def main():
    out = sys.argv[1]
    plain = os.path.join(out, "plain", "data")
    qb3 = []
    for numor in (85544, 85545, 85546):
        lines, _ = mn.qb3_a(numor)
        qb3.append(write_numor(os.path.join(plain, "qb3"), numor, lines))
    for k, numor in enumerate((70001, 70002)):
        lines, _, _ = mn.qa7_numor(numor, 12, 150.0, 0.5, 200 + 100 * k)
        write_numor(os.path.join(plain, "qa7"), numor, lines)
    for k, (numor, base, monitor) in enumerate(((80001, 2.0, 1000.0), (80002, 2.06, 2000.0))):
        lines, _, _ = mn.qf_numor(numor, base, monitor, 50.0 * (k + 1))
        write_numor(os.path.join(plain, "qf"), numor, lines)
    lines, _ = mn.qn5(55555)
    write_numor(os.path.join(plain, "qn5"), 55555, lines)
    lines, _ = mn.qc9(4567)
    write_numor(os.path.join(plain, "qc9"), 4567, lines)
    lines, _ = mn.sx_numor("QH", 12345, "omega", 2, 4, "omega")
    write_numor(os.path.join(plain, "qh"), 12345, lines)

    packed = os.path.join(out, "packed", "data", "qb3")
    nomark = os.path.join(out, "nomark", "qb3set")
    os.makedirs(packed, exist_ok=True)
    os.makedirs(nomark, exist_ok=True)
    for path in qb3:
        name = os.path.basename(path)
        with open(os.path.join(packed, name + ".Z"), "wb") as z:
            subprocess.run(["compress", "-c", path], stdout=z, check=True)
        shutil.copy(path, os.path.join(nomark, name))

    broken = os.path.join(out, "broken", "data", "qb3")
    os.makedirs(broken, exist_ok=True)
    with open(os.path.join(broken, "085544.Z"), "w") as f:
        f.write("not a packed numor\n")


if __name__ == "__main__":
    main()
