// Tests of the atom records, cell atoms, symmetry expansion, peak merging,
// listing and binary block.
#include "atoms_files/orbx_atoms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>

#include "structure_files/tests/support/atoms_test_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

using namespace ORBX_Atoms;
namespace SG = ORBX_Space_Groups;

// The check is an EXPECT, so an unknown symbol marks the test failed but still returns g in
// whatever state the call left it. Symmetry_Error is shared by the whole symmetry module, so it is
// read straight after the call that sets it.
SG::SpaceGroup_Record Group(const char* symbol) {
  SG::SpaceGroup_Record g;
  SG::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(SG::Symmetry_Error) << symbol << ": " << SG::Symmetry_Error_Message;
  return g;
}

// The angles default to 90 degrees, so three lengths give a right-angled cell in which distances
// follow directly from coordinate differences times the edges. The peak tests lean on that for
// their distances.
ORBX_Cell::Cell_Type Cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// The chemical symbol is simply the first two characters of the label: "Fe1" gives "Fe", but "A1"
// or "O1" keeps its digit. Tests that compare chem_symbol expect exactly that. Everything not set
// here stays at the record's defaults.
Atom_Record Atom(const char* label, Vec3 x, float occ = 1.0f) {
  Atom_Record a;
  a.label = label;
  a.chem_symbol = std::string(label).substr(0, 2);
  a.x = x;
  a.occ = occ;
  return a;
}

Atom_Array List(std::vector<Atom_Record> atoms) {
  Atom_Array l;
  // The count is taken before the vector is moved from; after the move atoms would be empty and
  // natoms would come out as 0.
  l.natoms = static_cast<int>(atoms.size());
  l.atom = std::move(atoms);
  return l;
}

// ------------------------------------------------------------------ records and lists

TEST(AtomList, DefaultsAndReallocation) {
  Atom_Array list;
  // Starts at a nonzero value so that the 0 expected below can only have been written by the call.
  int err = 5;
  Allocate_Atom_List(0, list, &err);
  EXPECT_EQ(list.natoms, 0);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(list.atom.empty());

  Allocate_Atom_List(2, list);
  list.atom[1].label = "Fe1";
  list.atom[1].x = {0.1f, 0.2f, 0.3f};
  Allocate_Atom_List(2, list);  // a second allocation gives fresh records
  const Atom_Record& a = list.atom[1];
  EXPECT_EQ(a.label, "");
  EXPECT_EQ(a.x, (Vec3{}));
  EXPECT_EQ(a.thermal_type, "isotr");
  EXPECT_EQ(a.u_type, "none");
  EXPECT_EQ(a.info, "None");
  EXPECT_TRUE(a.active);
  EXPECT_EQ(a.mult, 1);
  EXPECT_EQ(a.mark, '.');

  // A negative count is stored as given while the record vector is empty, so natoms and
  // atom.size() can disagree and a loop must not take natoms for a valid size.
  Allocate_Atom_List(-3, list, &err);
  EXPECT_EQ(list.natoms, -3);
  EXPECT_TRUE(list.atom.empty());
}

TEST(AtomList, CopyIsIndependentAndSelfCopyKeepsRecords) {
  Atom_Array from = List({Atom("O1", {0.1f, 0.2f, 0.3f}), Atom("Fe1", {0.5f, 0.5f, 0.5f})});
  Atom_Array to;
  Copy_Atom_List(from, to);
  // Changing the source after the copy shows that the two lists share no records.
  from.atom[0].label = "changed";
  EXPECT_EQ(to.natoms, 2);
  EXPECT_EQ(to.atom[0].label, "O1");
  // With source and target the same object, emptying the target before copying would lose the
  // records; both must still be there.
  Copy_Atom_List(to, to);
  EXPECT_EQ(to.atom[1].label, "Fe1");
  Free_Atom_List(to);
  EXPECT_EQ(to.natoms, 2);  // the count stays for the caller
  EXPECT_TRUE(to.atom.empty());
}

TEST(AtomList, UequivFromAnisotropicValues) {
  Atom_Array list = List({Atom("O1", {})});
  // The first three values are the diagonal terms. In a right-angled cell the equivalent value is
  // their mean whatever the edges are: (0.01 + 0.02 + 0.03) / 3 = 0.02.
  list.atom[0].u = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  Set_Atom_List_Uequiv(Cell(4, 5, 6), list);
  EXPECT_NEAR(list.atom[0].u_equiv, 0.02f, 1e-6f);
}

// The part of a label in front of "_" is compared with the names as a whole, and each label must
// find its own name. "Oxyge" therefore does not match "Oxyg", although the first four characters
// agree.
TEST(AtomList, LabelPairs) {
  struct Case {
    const char* l1;
    const char* l2;
    std::array<std::string, 2> names;
    bool match;
  };
  const Case cases[] = {
      {"O_1", "Fe_2", {"Fe", "O"}, true},  // either order of the names
      {"Fe_2", "O_1", {"Fe", "O"}, true},
      {"F_1", "Fe_2", {"Fe", "Fe"}, false},  // F is not Fe: whole parts compared
      {"Fe1", "O_1", {"Fe", "O"}, false},    // no "_": never a match
      {"Ni_1", "O_1", {"Fe", "O"}, false},
      {"Oxyge_1", "O_1", {"Oxyg", "O"}, false},  // longer than a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Match_Label_Pair(c.l1, c.l2, c.names), c.match) << c.l1 << " " << c.l2;
  }
  // Each label loses its "_" suffix and is then cut or padded to four characters, so the pair text
  // is always eight long: "O1" and "Fe_3" give "O1  " and "Fe  ", while "Oxygen" shrinks to
  // "Oxyg".
  EXPECT_EQ(Label_Pair_Text("O1", "Fe_3"), "O1  Fe  ");
  EXPECT_EQ(Label_Pair_Text("Oxygen_1", "H"), "OxygH   ");
}

TEST(ExtendedAtomList, AllocatedAtDefaults) {
  Extended_Atom_List list;
  Allocate_Extended_Atom_List(3, list);
  ASSERT_EQ(list.atom.size(), 3u);
  // The info text starts empty here, unlike that of the plain atom record, which starts as "None".
  EXPECT_EQ(list.atom[2].info, "");
  EXPECT_EQ(list.atom[2].thermal_type, "isotr");
  // Indices 3 and 143 require room for at least four matrices of 144 values, all zero after
  // allocation.
  EXPECT_EQ(list.atom[2].extra_matrices[3][143], 0.0f);
  Free_Extended_Atom_List(list);
  EXPECT_TRUE(list.atom.empty());
}

// ------------------------------------------------------------------ cell atoms

TEST(CellAtoms, NeighbourCapacityAndResizing) {
  Cell_Atoms_Record rec;
  // The atom count is the product of the first two arguments, 1 x 4. The sphere-packing estimate
  // of 15.02 gives 15 neighbours for each atom, and the distances form one flat array of 4 x 15 =
  // 60 values.
  Allocate_Cell_Atoms(1, 4, 3.0f, rec);  // 0.74048 (3/1.1)^3 = 15.02
  EXPECT_EQ(rec.natoms, 4);
  EXPECT_EQ(rec.neighbour_capacity, 15);
  EXPECT_EQ(rec.distances.size(), 60u);
  Free_Cell_Atoms(rec);
  Allocate_Cell_Atoms(4, 8, 3.0f, rec);
  // The estimate for 3.0 is still 15, but 4 x 8 = 32 atoms are asked for and the capacity rises to
  // that number.
  EXPECT_EQ(rec.neighbour_capacity, 32);

  rec.labels[3] = "Fe1_1";
  rec.distances[100] = 2.5f;
  // The request is for 2 x 2 = 4 atoms, and natoms follows it, while the arrays keep their 32
  // entries. The size of labels is therefore not the number of atoms in use.
  Allocate_Cell_Atoms(2, 2, 3.0f, rec);  // smaller: shape kept, contents cleared
  EXPECT_EQ(rec.natoms, 4);
  EXPECT_EQ(rec.labels.size(), 32u);
  EXPECT_EQ(rec.labels[3], "");
  EXPECT_EQ(rec.distances[100], 0.0f);

  // For 4.0 the packing estimate is about 35, below the 80 atoms, so the neighbour arrays need 80
  // x 80 places. The checks use "at least" because growing may leave more room than needed.
  Allocate_Cell_Atoms(10, 8, 4.0f, rec);  // larger without a release: the arrays grow
  EXPECT_EQ(rec.natoms, 80);
  EXPECT_GE(rec.labels.size(), 80u);
  EXPECT_GE(rec.neighbour_index.size(), 80u * 80u);
  EXPECT_GE(rec.distance_labels.size(), 80u * 80u);
}

TEST(CellAtoms, ConversionsToAndFromAtomLists) {
  Cell_Atoms_Record rec;
  Allocate_Cell_Atoms(2, 1, 1.0f, rec);
  // These assignments replace whole arrays, so each must hold as many entries as the natoms of 2
  // set by the allocation.
  rec.labels = {"Fe12_3", "O1_2"};
  rec.xyz = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  rec.charge = {3.0f, -2.0f};
  rec.moment = {4.5f, 0.0f};
  Atom_Array atoms;  // an empty list grows to take the atoms
  Cell_Atoms_To_Atom_List(rec, atoms);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(atoms.atom[0].chem_symbol, "Fe");
  // The symbol is the first two characters of the label, digits included: "O1_2" gives "O1" and
  // not "O".
  EXPECT_EQ(atoms.atom[1].chem_symbol, "O1");
  EXPECT_EQ(atoms.atom[0].occ, 1.0f);
  EXPECT_EQ(atoms.atom[0].charge, 3.0f);
  EXPECT_EQ(atoms.atom[0].moment, 4.5f);

  // The target is left unallocated, so the conversion itself has to size the arrays.
  Cell_Atoms_Record back;
  atoms.atom[1].vars[9] = 7.0f;
  Atom_List_To_Cell_Atoms(atoms, back);
  EXPECT_EQ(back.natoms, 2);
  EXPECT_EQ(back.labels[1], "O1_2");
  EXPECT_EQ(back.xyz[1], (Vec3{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(back.vars[1][9], 7.0f);
}

// ------------------------------------------------------------------ expansion

TEST(Expansion, SpecialPositionGathersOccupancy) {
  // This group has 48 general positions, and all 48 operators leave the origin where it is. The
  // images merge into one site whose occupancy is the sum, 48 x 1.0.
  const auto g = Group("P m -3 m");
  Atom_Array atoms = List({Atom("Cs", {0, 0, 0}, 1.0f), Atom("Cl", {0.5f, 0.5f, 0.5f}, 0.5f)});
  atoms.atom[1].active = false;
  Atom_Array cell;
  Expand_Atoms_Numbered(g, atoms, cell, true);
  ASSERT_EQ(cell.natoms, 1);  // the inactive atom is left out
  // The first copy keeps the plain label; numbers are appended from the second copy on.
  EXPECT_EQ(cell.atom[0].label, "Cs");
  EXPECT_FLOAT_EQ(cell.atom[0].occ, 48.0f);
}

TEST(Expansion, NumberingAndCentring) {
  const auto g = Group("F m -3 m");
  // Reduced into the cell, the Cl position is (0, 0.5, 0.5), which is also a face-centring image
  // of Na. Both atoms still give four sites each, 8 in all, so images are merged within one atom
  // and never between atoms here.
  Atom_Array atoms = List({Atom("Na", {0, 0, 0}), Atom("Cl", {1.0f, -0.5f, 0.5f})});
  Atom_Array cell;
  Expand_Atoms_Numbered(g, atoms, cell, true);
  ASSERT_EQ(cell.natoms, 8);
  EXPECT_EQ(cell.atom[1].label, "Na_2");
  // Each atom's copies are stored together in input order: indices 0 to 3 belong to Na and 4 to 7
  // to Cl.
  EXPECT_EQ(cell.atom[4].label, "Cl");
  EXPECT_EQ(cell.atom[4].x, (Vec3{0.0f, 0.5f, 0.5f}));  // 1.0 -> 0.0 and -0.5 -> 0.5
  Expand_Atoms_Numbered(g, atoms, cell, false);         // primitive: no centring copies
  // The count falls from 8 to 2 in the same list, so an expansion replaces what the target held
  // instead of adding to it.
  EXPECT_EQ(cell.natoms, 2);
}

// A site at 5e-7 and its image at -5e-7 (reduced to 0.9999995) are one site:
// without the lattice wrap the atom would be listed twice with half weight each.
TEST(Expansion, PositionsAcrossTheCellFaceAreOneSite) {
  const auto g = Group("P -1");
  Atom_Array atoms = List({Atom("O1", {5e-7f, 0.0f, 0.0f})});
  Atom_Array cell;
  Expand_Atoms_Numbered(g, atoms, cell, true);
  ASSERT_EQ(cell.natoms, 1);
  // Identity and inversion each contribute the occupancy of 1.0 to the single site.
  EXPECT_FLOAT_EQ(cell.atom[0].occ, 2.0f);

  Atom_Equiv_List equiv;
  // The same position goes through the other two expansions as well, since each of them has to
  // recognise the two images as one site.
  List_Equivalent_Positions(g, Cell(5, 5, 5), atoms, equiv);
  EXPECT_EQ(equiv.atom[0].n_pos, 1);

  Cell_Atoms_Record rec;
  List_Cell_Atoms(6, false, true, g, atoms, rec);
  EXPECT_EQ(rec.natoms, 1);
  EXPECT_EQ(atoms.atom[0].mult, 1);
}

TEST(Expansion, CellListingNumbersAndLines) {
  const auto g = Group("P 4/m m m");
  Atom_Array atoms = List({Atom("Fe1", {0.1f, 0.2f, 0.3f})});
  atoms.atom[0].moment = 2.5f;
  Cell_Atoms_Record rec;  // sized for nothing: grows to the 16 positions
  const auto lines = Atoms_Test::Lines_Written(
      [&](int unit) { List_Cell_Atoms(unit, true, true, g, atoms, rec); });
  EXPECT_EQ(rec.natoms, 16);
  // The number of distinct positions is written back into the caller's input list, so atoms is
  // changed by the call. The point is a general one, with 16 images.
  EXPECT_EQ(atoms.atom[0].mult, 16);
  // Numbering starts at 1 on the first copy here, so index 9 carries "_10". This differs from
  // Expand_Atoms_Numbered, where the first copy has no number.
  EXPECT_EQ(rec.labels[9], "Fe1_10");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1], "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
  EXPECT_EQ(lines[5], " => Equivalent positions of atom: Fe1  ");
  // The position lines start here, so the entry at index k of the record appears in lines[6 + k].
  EXPECT_EQ(lines[6], "       Fe1_1     0.10000   0.20000   0.30000   M =  2.500 Q =  0.000");
  EXPECT_EQ(lines[15].substr(0, 12), "       Fe1_1");  // Fe1_10 shows its first five characters
  EXPECT_EQ(lines.back(), "");
}

TEST(Expansion, EquivalentPositionsWithCartesianCoordinates) {
  const auto g = Group("P 21/c");
  const auto cell = Cell(5, 6, 7, 90, 100, 90);
  Atom_Array atoms = List({Atom("C1", {0.1f, 0.2f, 0.3f}), Atom("O1", {0.0f, 0.0f, 0.0f})});
  Atom_Equiv_List equiv;
  const auto lines = Atoms_Test::Lines_Written(
      [&](int unit) { List_Equivalent_Positions(g, cell, atoms, equiv, unit); });
  ASSERT_EQ(equiv.natoms, 2);
  EXPECT_EQ(equiv.atom[0].n_pos, 4);
  // The origin is an inversion centre, so the four images of O1 coincide in pairs and leave two,
  // while C1 in a general position keeps all four.
  EXPECT_EQ(equiv.atom[1].n_pos, 2);
  EXPECT_EQ(equiv.atom[0].labels[3], "C1_4");
  // With beta at 100 degrees the Cartesian coordinates are not just fractions times edges, so the
  // expected text comes from the conversion routine. It is looked for in every line, which leaves
  // its column in the listing untested.
  const Vec3 xc = ORBX_Cell::Convert_Vector_Space("d", equiv.atom[0].xyz[1], cell);
  bool found = false;
  char expected[80];
  std::snprintf(expected, sizeof expected, "%10.5f%10.5f%10.5f", xc[0], xc[1], xc[2]);
  for (const auto& l : lines) found = found || l.find(expected) != std::string::npos;
  EXPECT_TRUE(found) << expected;
}

// ------------------------------------------------------------------ peaks

TEST(Peaks, MatchedAtomsFirstThenOthersThenNewPeaks) {
  // No symmetry and 10 A edges turn a coordinate difference of 0.01 into 0.1 A. Only the fifth
  // peak lies near an atom, 0.2 A from B1; the other five become new atoms, which gives 1 matched
  // + 2 unmatched + 5 new = 8.
  const auto g = Group("P 1");
  const auto cell = Cell(10, 10, 10);
  Atom_Array atoms = List({Atom("A1", {0.1f, 0.1f, 0.1f}), Atom("B1", {0.5f, 0.5f, 0.5f}),
                           Atom("C1", {0.8f, 0.8f, 0.8f})});
  std::vector<Map_Peak> peaks = {{0.3f, 0.3f, 0.3f, 10}, {0.35f, 0.3f, 0.3f, 9},
                                 {0.4f, 0.3f, 0.3f, 8},  {0.45f, 0.3f, 0.3f, 7},
                                 {0.52f, 0.5f, 0.5f, 6}, {0.6f, 0.1f, 0.3f, 5}};
  Atom_Array result;
  Merge_Atoms_With_Peaks(cell, atoms, peaks, g, result);
  ASSERT_EQ(result.natoms, 8);
  // New atoms are numbered by their place in the result and not by their peak: the first peak
  // becomes the fourth entry, "Pk_4", and the sixth becomes "Pk_8".
  const char* labels[] = {"B1", "A1", "C1", "Pk_4", "Pk_5", "Pk_6", "Pk_7", "Pk_8"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(result.atom[i].label, labels[i]) << i;
  // A matched atom has its chemical symbol overwritten by the number of its peak, right-aligned in
  // two characters; the unmatched A1 keeps its own.
  EXPECT_EQ(result.atom[0].chem_symbol, " 5");
  EXPECT_EQ(result.atom[1].chem_symbol, "A1");
  EXPECT_EQ(result.atom[7].chem_symbol, "**");
  EXPECT_EQ(result.atom[7].x, (Vec3{0.6f, 0.1f, 0.3f}));
  // The peak's fourth value is carried over as the occupancy of the new atom.
  EXPECT_FLOAT_EQ(result.atom[7].occ, 5.0f);

  Merge_Atoms_With_Peaks(cell, atoms, {}, g, result);  // no peaks: a copy
  ASSERT_EQ(result.natoms, 3);
  EXPECT_EQ(result.atom[2].label, "C1");
}

TEST(Peaks, DistanceLimitAndLatticeImages) {
  const auto g = Group("P 1");
  const auto cell = Cell(10, 10, 10);
  struct Case {
    Vec3 atom;
    Vec3 peak;
    bool match;
  };
  // The limit of 0.25 A is inclusive, and 0.53 against 0.5 is 0.3 A and too far. Differences are
  // taken to the nearest lattice image: 0.01 - 0.99 = -0.98 becomes 0.02, or 0.2 A. The last atom
  // lies outside the cell and is 0.15 A from its peak.
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f}, {0.525f, 0.5f, 0.5f}, true},  // exactly 0.25 A
      {{0.5f, 0.5f, 0.5f}, {0.53f, 0.5f, 0.5f}, false},
      {{0.01f, 0.5f, 0.5f}, {0.99f, 0.5f, 0.5f}, true},  // 0.2 A across the cell face
      {{-0.01f, 0.5f, 0.5f}, {0.005f, 0.5f, 0.5f}, true},
  };
  for (const Case& c : cases) {
    Atom_Array atoms = List({Atom("X1", c.atom)});
    std::vector<Map_Peak> peaks = {{c.peak[0], c.peak[1], c.peak[2], 1.0f}};
    Atom_Array result;
    Merge_Atoms_With_Peaks(cell, atoms, peaks, g, result);
    // A matched peak is absorbed by the atom and leaves one entry; an unmatched one adds a second.
    EXPECT_EQ(result.natoms, c.match ? 1 : 2) << c.peak[0];
  }
  // Without atoms every peak becomes an atom numbered by the peak, with the
  // multiplicity of its site.
  Atom_Array result;
  std::vector<Map_Peak> peaks = {{0, 0, 0, 3.0f}, {0.1f, 0.2f, 0.3f, 2.0f}};
  Merge_Atoms_With_Peaks(cell, Atom_Array{}, peaks, Group("P m -3 m"), result);
  ASSERT_EQ(result.natoms, 2);
  EXPECT_EQ(result.atom[1].label, "Pk_2");
  EXPECT_EQ(result.atom[0].mult, 1);
  // The origin is mapped onto itself by every operator and has multiplicity 1, while the general
  // point has all 48 images.
  EXPECT_EQ(result.atom[1].mult, 48);
}

// ------------------------------------------------------------------ listing

TEST(Listing, ShortAndLongLines) {
  Atom_Array atoms = List({Atom("Fe1", {0.125f, 0.25f, 0.5f}, 0.5f)});
  atoms.atom[0].biso = 0.75f;
  atoms.atom[0].mult = 4;
  atoms.atom[0].info = "";
  auto lines = Atoms_Test::Lines_Written([&](int unit) { Write_Atom_List_Info(atoms, 0, unit); });
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "        Atoms information:");
  EXPECT_EQ(lines[4],
            "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
  EXPECT_EQ(lines[5], "    " + std::string(75, '='));
  EXPECT_EQ(lines[6],
            "    Fe1        Fe       0.1250    0.2500    0.5000    0.7500    0.5000        4");

  atoms.atom[0].active = false;
  atoms.atom[0].info = "site A";
  lines = Atoms_Test::Lines_Written([&](int unit) { Write_Atom_List_Info(atoms, 1, unit); });
  ASSERT_EQ(lines.size(), 7u);
  // The fixed columns end at 105; the remark follows as two blanks and the six characters of "site
  // A".
  EXPECT_EQ(lines[6].size(), 105u + 8u);
  // The minus sign at index 95 goes with the active flag switched off above.
  EXPECT_EQ(lines[6][95], '-');
  EXPECT_EQ(lines[6].substr(105), "  site A");

  lines = Atoms_Test::Lines_Written([&](int unit) { Write_Atom_List_Info(Atom_Array{}, 0, unit); });
  // An empty list yields only this message between blank lines, without title or column heads.
  EXPECT_EQ(lines, (std::vector<std::string>{"", "  => No atoms provided!", ""}));
}

TEST(Listing, AnisotropicValuesAndPrincipalAxes) {
  Atom_Array atoms = List({Atom("O1", {0, 0, 0})});
  atoms.atom[0].thermal_type = "aniso";
  atoms.atom[0].u_type = "u_ij";
  atoms.atom[0].u = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  auto lines = Atoms_Test::Lines_Written([&](int unit) { Write_Atom_List_Info(atoms, 0, unit); });
  // Without a cell: the U line and the B line only.
  ASSERT_EQ(lines.size(), 7u + 6u);
  EXPECT_EQ(lines[9],
            "    Atom       Type      T_11        T_22        T_33        T_12        T_13       "
            " T_23");
  EXPECT_EQ(lines[11].substr(0, 31), "    O1         u_ij    0.010000");
  // B is 8 pi^2 U, about 78.9568 x 0.01 = 0.789568.
  EXPECT_EQ(lines[12].substr(0, 31), "               B_ij    0.789568");

  const auto cell = Cell(5, 5, 5);
  lines = Atoms_Test::Lines_Written([&](int unit) { Write_Atom_List_Info(atoms, 0, unit, &cell); });
  // The cell adds the Beta line, one heading, three lines for the principal axes and a closing
  // group of three that begins with the equivalent factors. These need the cell's metric, which is
  // why they are absent without one.
  ASSERT_EQ(lines.size(), 7u + 6u + 1u + 1u + 3u + 3u);
  EXPECT_EQ(lines[13].substr(0, 19), "               Beta");
  for (int i = 15; i < 18; ++i) {
    // Equal diagonal terms in a cubic cell make all three axes alike: a mean square displacement
    // of 0.01 in the first column and its root, 0.1, in the last.
    EXPECT_EQ(lines[i].substr(15, 10), "   0.01000") << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].size() - 14), "       0.10000") << lines[i];
  }
  EXPECT_EQ(lines[18], "               Isotropic temperature factor Uequiv(A**2):   0.0100");
  EXPECT_EQ(lines[19], "               Isotropic temperature factor Bequiv(A**2):   0.7896");

  atoms.atom[0].u_type = "b_ij";
  // The type is now B, and turning it into U divides by a positive constant, so the value of -2
  // stays negative and the matrix has a negative principal value.
  atoms.atom[0].u = {1, 1, -2, 0, 0, 0};  // not positive definite
  lines = Atoms_Test::Lines_Written([&](int unit) { Write_Atom_List_Info(atoms, 0, unit, &cell); });
  bool marked = false;
  for (const auto& l : lines)
    marked = marked || l.find("-> Matrix U non-positive definite!") != std::string::npos;
  EXPECT_TRUE(marked);
}

// ------------------------------------------------------------------ binary block

Atom_Array Filled_List() {
  // The fields are given values away from their defaults, so that one lost on the way through the
  // binary block shows up in the comparison. The two records differ in label, symbol, active flag
  // and tag, which would also reveal swapped records.
  Atom_Array atoms;
  Allocate_Atom_List(2, atoms);
  for (int i = 0; i < 2; ++i) {
    Atom_Record& a = atoms.atom[i];
    a.label = i == 0 ? "Fe1" : "O12345678901234567890";
    // The text has 21 characters, one more than the 20 bytes the block gives a label; an uncut
    // label could not come back equal.
    a.label = a.label.substr(0, Label_Width);
    a.chem_symbol = i == 0 ? "Fe" : "O";
    a.scatt_symbol = "FE3+";
    // Differs from the default '.' on purpose: the mark is not part of the block and must be back
    // at its default after reading.
    a.mark = '*';
    a.active = i == 0;
    a.int_tag = -7 + i;
    a.mult = 12;
    a.x = {0.1f, -0.2f, 1.5f};
    a.x_sigma = {1e-4f, 2e-4f, 3e-4f};
    a.x_mult = {1, 0.5f, -1};
    a.x_code = {11, 21, 0};
    a.occ = 0.75f;
    a.occ_code = 41;
    a.biso = 0.6f;
    a.u_type = "u_ij";
    a.thermal_type = "aniso";
    a.u = {0.01f, 0.02f, 0.03f, 0.001f, -0.002f, 0.003f};
    a.u_sigma[5] = 0.0001f;
    a.u_equiv = 0.02f;
    a.u_code[2] = 91;
    a.charge = 3;
    a.moment = 4.2f;
    a.indices = {1, 2, 3, 4, 5};
    a.n_vars = 2;
    a.vars[9] = 9.5f;
    a.info = "from test";
  }
  return atoms;
}

void Expect_Same_Atoms(const Atom_Array& a, const Atom_Array& b) {
  // A fatal check may only stand in a function returning void, and it leaves this function alone,
  // not the calling test. It has to come first because natoms bounds the indexing of both lists.
  ASSERT_EQ(a.natoms, b.natoms);
  for (int i = 0; i < a.natoms; ++i) {
    const Atom_Record& x = a.atom[i];
    // The second argument must be the list that was read back, since only its mark is expected to
    // be the default.
    const Atom_Record& y = b.atom[i];
    EXPECT_EQ(x.label, y.label);
    EXPECT_EQ(x.chem_symbol, y.chem_symbol);
    EXPECT_EQ(x.scatt_symbol, y.scatt_symbol);
    EXPECT_EQ(y.mark, '.');  // not stored
    EXPECT_EQ(x.active, y.active);
    EXPECT_EQ(x.int_tag, y.int_tag);
    EXPECT_EQ(x.mult, y.mult);
    // Floats are compared exactly, as the block holds their bits and no rounded text.
    EXPECT_EQ(x.x, y.x);
    EXPECT_EQ(x.x_sigma, y.x_sigma);
    EXPECT_EQ(x.x_mult, y.x_mult);
    EXPECT_EQ(x.x_code, y.x_code);
    EXPECT_EQ(x.occ, y.occ);
    EXPECT_EQ(x.occ_code, y.occ_code);
    EXPECT_EQ(x.biso, y.biso);
    EXPECT_EQ(x.u_type, y.u_type);
    EXPECT_EQ(x.thermal_type, y.thermal_type);
    EXPECT_EQ(x.u, y.u);
    EXPECT_EQ(x.u_sigma, y.u_sigma);
    EXPECT_EQ(x.u_equiv, y.u_equiv);
    EXPECT_EQ(x.u_code, y.u_code);
    EXPECT_EQ(x.charge, y.charge);
    EXPECT_EQ(x.moment, y.moment);
    EXPECT_EQ(x.indices, y.indices);
    EXPECT_EQ(x.n_vars, y.n_vars);
    EXPECT_EQ(x.vars, y.vars);
    EXPECT_EQ(x.info, y.info);
  }
}

TEST(BinaryBlock, SizesAndByteLayout) {
  // An empty list is just its four-byte count.
  EXPECT_EQ(Encode_Atom_List(Atom_Array{}).size(), 4u);
  const Atom_Array atoms = Filled_List();
  const auto bytes = Encode_Atom_List(atoms);
  ASSERT_EQ(bytes.size(), 4u + 2u * Atom_Binary_Size);
  // The count is stored with its low byte first.
  EXPECT_EQ(std::to_integer<int>(bytes[0]), 2);
  // After the count each record opens with its texts: 20 bytes of blank-padded label, 2 of
  // chemical symbol and 4 of scattering symbol, 26 together, with no separators.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 4, 26),
            "Fe1                 FeFE3+");
  // active: all bits set; the second atom's: none
  for (int k = 0; k < 4; ++k) EXPECT_EQ(std::to_integer<int>(bytes[30 + k]), 0xFF);
  // The offset passes the count (4), the whole first record (339) and the 26 bytes of text in the
  // second.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(std::to_integer<int>(bytes[4 + 339 + 26 + k]), 0);
  // The info text takes the last 40 bytes of a record, so the first atom's begins at 4 + 339 - 40
  // = 303.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 4 + 339 - 40, 9),
            "from test");
}

TEST(BinaryBlock, RoundTripThroughAStreamFile) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("atoms.bin");
  const Atom_Array atoms = Filled_List();
  const int unit = File_Units::Free_Unit(20, 99);
  // Unformatted stream access adds no record markers, so the file must equal the encoded bytes
  // exactly.
  const File_Units::Open_Options out{File_Units::Status::Replace, File_Units::Action::Write,
                                     File_Units::Form::Unformatted, File_Units::Access::Stream};
  ASSERT_EQ(File_Units::Open(unit, path, out), 0);
  Write_Atom_List_Binary(atoms, unit);
  File_Units::Close(unit);
  const std::string written = Atoms_Test::Read_File(path);
  const auto encoded = Encode_Atom_List(atoms);
  // The sizes must agree before the comparison below, which reads encoded.size() bytes from both
  // buffers.
  ASSERT_EQ(written.size(), encoded.size());
  EXPECT_EQ(0, std::memcmp(written.data(), encoded.data(), encoded.size()));

  const File_Units::Open_Options in{File_Units::Status::Old, File_Units::Action::Read,
                                    File_Units::Form::Unformatted, File_Units::Access::Stream};
  ASSERT_EQ(File_Units::Open(unit, path, in), 0);
  Atom_Array back;
  // Starts false, so success has to be reported by the call itself.
  bool ok = false;
  Read_Atom_List_Binary(back, unit, ok);
  File_Units::Close(unit);
  EXPECT_TRUE(ok);
  Expect_Same_Atoms(atoms, back);
  // Written again, the list gives the same bytes.
  EXPECT_EQ(Encode_Atom_List(back), encoded);
}

TEST(BinaryBlock, TruncatedAndDamagedBlocks) {
  const auto bytes = Encode_Atom_List(Filled_List());
  Atom_Array back;
  bool ok = true;
  // The cut leaves the count, one full record and 100 of the 339 bytes of the second. A record
  // that has begun counts, so two atoms are expected even though the block is reported as damaged.
  Decode_Atom_List(std::span(bytes).first(4 + 339 + 100), back, ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(back.natoms, 2);
  EXPECT_EQ(back.atom[0].info, "from test");  // the first atom is complete
  EXPECT_EQ(back.atom[1].u_type, "none");     // the second keeps its defaults beyond the cut

  Decode_Atom_List(std::span(bytes).first(4), back, ok);  // count 2, no atom
  EXPECT_FALSE(ok);
  // Low byte first this is 2147483647, the largest 32-bit signed count. No record follows, so the
  // list must end up empty and nothing may be sized from the count.
  const std::vector<std::byte> huge = {std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF},
                                       std::byte{0x7F}};
  Decode_Atom_List(huge, back, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(back.natoms, 0);
  // The same list and flag are used again: a complete block, even an empty one, must turn ok back
  // to true.
  Decode_Atom_List(Encode_Atom_List(Atom_Array{}), back, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.natoms, 0);
}

// A 35-byte block found by fuzzing declares 3 866 626 atoms (02 00 3B 00)
// and holds a tenth of one; the list was allocated from the count (1.8 GB).
// From memory and from a stream file alike, the block is damaged and the
// list holds no more than the bytes begin.
TEST(BinaryBlock, CountBeyondTheBytesClaimsNoMemory) {
  // The length of 35 is passed because the text contains zero bytes, and without it the string
  // would end at the second byte. The literal is split since a hex escape takes in every hex digit
  // that follows: joined up, "\x10" and "c" would be read as one escape.
  const std::string block(
      "\x02\x00\x3b\x00"
      "Fe1        "
      "\x7f\x08\xa7\x03\x10"
      "c\x00\x02\x00\x00\x00"
      "F\x00"
      "   $e1 ",
      35);
  const auto bytes = std::as_bytes(std::span(block));
  // Both ways of reading share these checks. A fatal one leaves only the lambda, and how tells in
  // the message which way failed.
  const auto check = [](const Atom_Array& atoms, bool ok, const char* how) {
    EXPECT_FALSE(ok) << how;
    EXPECT_EQ(atoms.natoms, 1) << how;  // the atom begun
    ASSERT_EQ(atoms.atom.size(), 1u) << how;
    // Only the first three characters are compared, because the 20-byte label field also takes in
    // the unprintable bytes that follow.
    EXPECT_EQ(atoms.atom[0].label.substr(0, 3), "Fe1") << how;
    // Capacity is checked as well as size: memory reserved from the declared count would not show
    // in a size of 1.
    EXPECT_LT(atoms.atom.capacity() * sizeof(Atom_Record), std::size_t{1} << 20) << how;
  };
  Atom_Array atoms;
  bool ok = true;
  Decode_Atom_List(bytes, atoms, ok);
  check(atoms, ok, "memory");

  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("damaged.bin");
  Atoms_Test::Write_File(path, block);
  const int unit = File_Units::Free_Unit(20, 99);
  ASSERT_EQ(File_Units::Open(unit, path,
                             {File_Units::Status::Old, File_Units::Action::Read,
                              File_Units::Form::Unformatted, File_Units::Access::Stream}),
            0);
  Atom_Array read;
  // Decoding from memory has left the flag false; it is set to true again so that the stream
  // reader must report the damage itself.
  ok = true;
  Read_Atom_List_Binary(read, unit, ok);
  File_Units::Close(unit);
  check(read, ok, "stream file");
}

}  // namespace
