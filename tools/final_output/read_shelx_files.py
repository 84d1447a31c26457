#!/usr/bin/python3
"""What shelxfile reads of the golden SHELX instruction files of the
final-output tests (refinement/engine/final_output/tests/data/golden):
per file the cell, the LATT code, the SFAC elements and UNIT counts, and
each atom's label, coordinates and U values.  The output is
tests/data/shelxfile_reading.txt."""
import os
import sys
import warnings

warnings.simplefilter("ignore")
from shelxfile import Shelxfile  # noqa: E402

directory = sys.argv[1]
for name in sys.argv[2:]:
    s = Shelxfile()
    s.read_file(os.path.join(directory, name))
    print("file", name)
    print("cell", " ".join("%.4f" % v for v in list(s.cell)))
    print("latt", str(s.latt).split()[1])
    print("sfac", " ".join(str(s.sfac_table).split()[1:]))
    print("unit", " ".join(str(s.unit).split()[1:]))
    for a in s.atoms:
        print("atom", a.name, "%.5f %.5f %.5f" % (a.x, a.y, a.z), " ".join("%.5f" % u for u in a.uvals))
