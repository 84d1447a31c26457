#!/usr/bin/python3
"""gemmi's operators (x,y,z triplets, one a line) of the groups whose
Superflip, EDMA and SHELX inputs the final-output tests check:
refinement/engine/final_output/tests/data/group_operators.txt, one block per
group headed by "group <symbol> <count>"."""
import gemmi

for symbol in ("F m -3 m", "I 4/m m m", "P -1", "P 1"):
    ops = [op.triplet() for op in gemmi.find_spacegroup_by_name(symbol).operations()]
    print("group %s %d" % (symbol, len(ops)))
    for t in ops:
        print(t)
