// The CIF files of whole KestranoC runs: the bundled example and a
// two-phase control file (a hexagonal phase with an anisotropic atom, a
// refined Biso and an excluded region).  The reference data are what gemmi
// and PyCifRW read of the same files (tools/final_output/read_cif_files.py):
// the cell with its uncertainties, the group (its operators equal gemmi's),
// the atom sites with Uiso, Uani and occupancies, the profile points and
// the reflections.  The files of the run are read again here by the
// library's CIF reader and by their loops, and compared with the reference
// and with the run's own listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "bond_valence_sums/orbx_bond_valence.h"
#include "engine/tests/support/engine_test_support.h"
#include "geometry_maps/orbx_geometry.h"
#include "os/os.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/orbx_numerics.h"

namespace {

namespace fs = std::filesystem;

const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests/data";
const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";
constexpr double Eight_Pi2 = 78.95683520871486;

std::vector<std::string> Lines(const fs::path& p) { return Engine_Test::Read_Lines(p); }
std::vector<std::string> Words(const std::string& s) {
  std::istringstream w(s);
  std::vector<std::string> v;
  for (std::string t; w >> t;) v.push_back(t);
  return v;
}
// "5.64021(3)" -> 5.64021; "?" -> NaN.
double Number(const std::string& s) {
  const std::string v = s.substr(0, s.find('('));
  return v == "?" ? std::nan("") : std::stod(v);
}

// What the reference says of one file.
struct Ref_Block {
  std::string name;
  std::vector<double> cell;  // value, s.u. pairs
  int operators = 0;
  bool equal_gemmi = false;
  std::vector<std::vector<std::string>> atoms;
};
struct Reference {
  std::vector<Ref_Block> blocks;
  std::vector<std::string> pycifrw_structure, pycifrw_powder;
  int points = 0, reflections = 0;
  std::vector<std::vector<std::string>> point_rows, refl_rows;
};
Reference Read_Reference(const std::string& name) {
  Reference r;
  int file = 0;
  for (const std::string& l : Lines(Data / name)) {
    const auto w = Words(l);
    if (w.empty()) continue;
    if (w[0] == "file") ++file;
    if (w[0] == "block") r.blocks.push_back({.name = w[1]});
    if (w[0] == "cell")
      for (std::size_t i = 1; i < w.size(); ++i) r.blocks.back().cell.push_back(std::stod(w[i]));
    if (w[0] == "group") {
      const auto op = std::find(w.begin(), w.end(), "operators");
      r.blocks.back().operators = std::stoi(*(op + 1));
      r.blocks.back().equal_gemmi = *(op + 3) == "1";
    }
    if (w[0] == "atom") r.blocks.back().atoms.push_back(w);
    if (w[0] == "pycifrw")
      (file == 1 ? r.pycifrw_structure : r.pycifrw_powder).assign(w.begin() + 1, w.end());
    if (w[0] == "points") r.points = std::stoi(w[1]);
    if (w[0] == "point") r.point_rows.push_back(w);
    if (w[0] == "reflections") r.reflections = std::stoi(w[1]);
    if (w[0] == "refl") r.refl_rows.push_back(w);
  }
  return r;
}

// The rows of a loop whose first data name is `first` (in file order).
std::vector<std::vector<std::string>> Loop_Rows(const std::vector<std::string>& lines,
                                                const std::string& first) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = 0;
  while (i < lines.size() && Words(lines[i]) != std::vector<std::string>{first}) ++i;
  while (i < lines.size() &&
         (lines[i].find_first_not_of(' ') == std::string::npos || Words(lines[i])[0][0] == '_'))
    ++i;
  for (; i < lines.size(); ++i) {
    const auto w = Words(lines[i]);
    if (w.empty() || w[0][0] == '_' || w[0][0] == '#' || w[0] == "loop_") break;
    rows.push_back(w);
  }
  return rows;
}

// The cell of the listing's last " => Cell parameters" block.
std::vector<std::pair<double, double>> Listing_Cell(const fs::path& sum) {
  const auto l = Lines(sum);
  std::vector<std::vector<std::pair<double, double>>> cells;
  for (std::size_t i = 0; i + 6 < l.size(); ++i)
    if (l[i].find(" => Cell parameters      :") != std::string::npos) {
      std::vector<std::pair<double, double>> c;
      for (std::size_t k = 1; k <= 6; ++k) {
        const auto w = Words(l[i + k]);
        c.emplace_back(std::stod(w[0]), std::stod(w[1]));
      }
      cells.push_back(c);
    }
  return cells.at(cells.size() - 1);
}

class Cif_Files_Run : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;

  // The library's reading of structure block `block` of the file agrees
  // with the reference block.
  static void Expect_Library_Reading(const fs::path& cif, int block, const Ref_Block& ref) {
    using namespace ORBX_Structure_Input;
    const auto lines = Lines(cif);
    ORBX_Cell::Cell_Type cell;
    ORBX_Space_Groups::SpaceGroup_Record group;
    ORBX_Atoms::Atom_Array atoms;
    Structure_Input_Error = false;
    Cif_Get_Structure(lines, static_cast<int>(lines.size()), cell, group, atoms, std::nullopt,
                      block);
    ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(cell.lengths[k], ref.cell[2 * k], 1e-5) << ref.name << " " << k;
      EXPECT_NEAR(cell.length_sigmas[k], ref.cell[2 * k + 1], 1e-7) << ref.name << " " << k;
      EXPECT_NEAR(cell.angles[k], ref.cell[6 + 2 * k], 1e-5) << ref.name << " " << k;
    }
    EXPECT_EQ(group.Multiplicity, ref.operators) << ref.name;
    EXPECT_TRUE(ref.equal_gemmi) << ref.name;
    ASSERT_EQ(atoms.natoms, static_cast<int>(ref.atoms.size())) << ref.name;
    for (int a = 0; a < atoms.natoms; ++a) {
      const auto& at = atoms.atom[static_cast<std::size_t>(a)];
      const auto& w = ref.atoms[static_cast<std::size_t>(a)];
      EXPECT_EQ(at.label, w[1]);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(at.x[k], std::stod(w[3 + k]), 1e-5) << w[1];
      const auto occ = std::find(w.begin(), w.end(), "occ");
      const auto uiso = std::find(w.begin(), w.end(), "uiso");
      const auto uani = std::find(w.begin(), w.end(), "uani");
      // The reader holds the chemical occupancy, the site's share of it.
      ASSERT_GT(at.mult, 0);
      EXPECT_NEAR(at.occ * group.Multiplicity / at.mult, std::stod(*(occ + 1)), 1e-5) << w[1];
      if (uani == w.end()) {
        EXPECT_NEAR(at.biso / Eight_Pi2, std::stod(*(uiso + 1)), 1e-5) << w[1];
      } else {
        // The reader holds betas.
        EXPECT_EQ(at.u_type, "beta") << w[1];
        const ORBX_Cell::Aniso6 u = ORBX_Cell::Aniso_Beta_to_U(at.u, cell);
        for (std::size_t k = 0; k < 6; ++k)
          EXPECT_NEAR(u[k], std::stod(*(uani + 1 + static_cast<long>(k))), 1e-5) << w[1] << k;
      }
    }
  }

  // The powder CIF's loops against the reference: every point the
  // reference lists, every reflection, and the excluded points absent.
  static void Expect_Powder(const fs::path& prof, const Reference& ref, double low, double high) {
    const auto lines = Lines(prof);
    const auto points = Loop_Rows(lines, "_pd_proc_point_id");
    ASSERT_EQ(static_cast<int>(points.size()), ref.points);
    for (const auto& r : ref.point_rows) {
      const auto it =
          std::find_if(points.begin(), points.end(), [&](const auto& p) { return p[0] == r[1]; });
      ASSERT_NE(it, points.end()) << r[1];
      for (std::size_t k = 1; k < 5; ++k)
        EXPECT_NEAR(Number((*it)[k]), Number(r[k + 1]), 1e-3 * std::max(1.0, Number(r[k + 1])));
    }
    // Point i of the example's scan lies at 10 + 0.02 (i - 1) degrees.
    if (low < high)
      for (const auto& p : points) {
        const double x = 10.0 + 0.02 * (std::stoi(p[0]) - 1);
        EXPECT_FALSE(x >= low - 1e-4 && x <= high + 1e-4) << p[0];
      }
    const auto refl = Loop_Rows(lines, "_refln_index_h");
    ASSERT_EQ(static_cast<int>(refl.size()), ref.reflections);
    for (std::size_t i = 0; i < refl.size(); ++i) {
      const auto& r = ref.refl_rows[i];
      for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(refl[i][k], r[1 + k]);
      EXPECT_NEAR(Number(refl[i][6]), Number(r[4]), 1e-3 * std::max(1.0, Number(r[4])));
      EXPECT_NEAR(Number(refl[i][7]), Number(r[5]), 1e-3 * std::max(1.0, Number(r[5])));
      EXPECT_NEAR(Number(refl[i][9]), Number(r[6]), 2e-5);
    }
  }
};

TEST_F(Cif_Files_Run, TheBundledExampleWritesAStructureAndAPowderCif) {
  const fs::path dir = "nacl";
  fs::create_directories(dir);
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
  // The output line with Rpa -1.
  std::vector<std::string> l = Lines(Example / "nacl.pcr");
  std::ofstream out(dir / "nacl.pcr");
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i > 0 && l[i - 1].rfind("!Ipr", 0) == 0)
      l[i] = "   0   0   1   1   1   0  -4   0   0   3   0  -1   0   0   0   0   0";
    out << l[i] << "\n";
  }
  out.close();
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "nacl"), 0);
  const Reference ref = Read_Reference("cif_reference_nacl.txt");
  ASSERT_EQ(ref.blocks.size(), 1u);
  EXPECT_EQ(ref.pycifrw_structure, (std::vector<std::string>{"global", "nacl"}));
  EXPECT_EQ(ref.pycifrw_powder, (std::vector<std::string>{"nacl"}));
  Expect_Library_Reading(dir / "nacl.cif", 1, ref.blocks[0]);
  // The reference cell is the run's own, as its summary lists it.
  const auto cell = Listing_Cell(dir / "nacl.sum");
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(ref.blocks[0].cell[2 * k], cell[k].first, 1e-5);
    EXPECT_NEAR(ref.blocks[0].cell[2 * k + 1], cell[k].second, 0.5 * cell[k].second + 1e-5);
  }
  Expect_Powder(dir / "nacl_prof.cif", ref, 0.0, 0.0);
  // xyconv (xylib's pdCIF reader) gives the points of the profile loop.
  ASSERT_EQ(OS::Run_Program({"xyconv", "-t", "pdcif", (dir / "nacl_prof.cif").string(),
                             (dir / "prof.xy").string()},
                            true),
            0);
  std::vector<std::vector<std::string>> xy;
  for (const std::string& l : Lines(dir / "prof.xy"))
    if (!l.empty() && l[0] != '#' && !Words(l).empty()) xy.push_back(Words(l));
  ASSERT_EQ(static_cast<int>(xy.size()), ref.points);
  EXPECT_NEAR(std::stod(xy.front()[0]), Number(ref.point_rows.front()[2]), 1e-4);
  EXPECT_NEAR(std::stod(xy.back()[0]), Number(ref.point_rows.back()[2]), 1e-4);
  // Its columns: x, the measured x, the corrected x, Yobs, its s.u., Ycalc, Ybkg.
  ASSERT_EQ(xy.back().size(), 7u);
  EXPECT_NEAR(std::stod(xy.back()[3]), Number(ref.point_rows.back()[3]), 1e-3);
  EXPECT_NEAR(std::stod(xy.back()[5]), Number(ref.point_rows.back()[4]), 1e-3);
  // The fill-in template of the powder file: 90 records of 92 columns, its
  // blank records included, from its rule of "=" to the specimen shape.
  const auto prof = Lines(dir / "nacl_prof.cif");
  ASSERT_GT(prof.size(), 98u);
  EXPECT_EQ(prof[8].substr(0, 10), "#=========");
  EXPECT_EQ(prof[97].substr(0, 5), "     ");
  EXPECT_EQ(prof[98], "     ");
  for (std::size_t i = 8; i < 98; ++i) EXPECT_EQ(prof[i].size(), 92u) << i + 1 << ": " << prof[i];
  // The contact line names no one; the file is complete (no temporary
  // file is left beside it).
  const auto cif = Lines(dir / "nacl.cif");
  EXPECT_EQ(cif.at(14), "#           the maintainers of this Kestrano installation");
  EXPECT_EQ(cif.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Cif_Files_Run, TwoPhasesWithAHexagonalAnisotropicPhaseAndAnExcludedRegion) {
  const fs::path dir = "two";
  fs::create_directories(dir);
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
  fs::copy_file(Data / "two_phase_cif.pcr", dir / "nacl.pcr");
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "nacl"), 0);
  const Reference ref = Read_Reference("cif_reference_two_phase.txt");
  ASSERT_EQ(ref.blocks.size(), 2u);
  EXPECT_EQ(ref.pycifrw_structure,
            (std::vector<std::string>{"global", "hexagonal_test_phase", "nacl"}));
  for (int b = 1; b <= 2; ++b)
    Expect_Library_Reading(dir / "nacl.cif", b, ref.blocks[static_cast<std::size_t>(b - 1)]);
  Expect_Powder(dir / "nacl_prof.cif", ref, 10.0, 12.0);

  const auto cif = Lines(dir / "nacl.cif");
  const auto line_of = [&](const std::string& start, std::size_t from = 0) {
    for (std::size_t i = from; i < cif.size(); ++i)
      if (cif[i].rfind(start, 0) == 0) return i;
    return cif.size();
  };
  // The hexagonal block: b as a, the angles exact.
  const std::size_t hex = line_of("data_Hexagonal_test_phase");
  ASSERT_LT(hex, cif.size());
  EXPECT_EQ(cif[line_of("_cell_length_b", hex)].substr(37),
            cif[line_of("_cell_length_a", hex)].substr(37));
  EXPECT_EQ(cif[line_of("_cell_angle_gamma", hex)].substr(37), "120.00000");
  // Its species were listed by the first block: its loop holds one row of
  // "?" only.
  const auto species =
      Loop_Rows(std::vector<std::string>(cif.begin() + static_cast<long>(hex), cif.end()),
                "_atom_type_symbol");
  ASSERT_EQ(species.size(), 1u);
  EXPECT_EQ(species[0].front(), "?");
  // The refined Biso of Na1 becomes Uiso with its deviation; the fixed
  // Biso of Na2 (0.5) reads 0.00633.
  const auto na1 = Words(cif[line_of(" Na1 ")]);
  EXPECT_NE(na1[4].find('('), std::string::npos) << cif[line_of(" Na1 ")];
  EXPECT_EQ(na1[6], "Uiso");
  const auto na2 = Words(cif[line_of(" Na2 ")]);
  EXPECT_EQ(na2[4], "0.00633");
  EXPECT_EQ(Words(cif[line_of(" Cl2 ")])[6], "Uani");
}

// Jdi 3 with "BVS": the phase's CFL file read back by the library's CFL
// reader gives the final structure; the distance listing, the restraints
// file and the bond-valence summary are the golden files, and the summary
// is what the library's bond-valence routines give on the same CFL file.
TEST_F(Cif_Files_Run, TheCflFileAndTheBondValenceRunOfAPhase) {
  const fs::path dir = "bvs";
  fs::create_directories(dir);
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
  fs::copy_file(Data / "nacl_bvs.pcr", dir / "nacl.pcr");
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "nacl"), 0);
  for (const char* f : {"nacl_1.cfl", "nacl_1.dis", "nacl_1_sum.bvs", "ORBX_Restraints_1.tpcr"}) {
    const auto got = Lines(dir / f), want = Lines(Data / "golden/bvs" / f);
    ASSERT_EQ(got.size(), want.size()) << f;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << f << ":" << i + 1;
  }
  using namespace ORBX_Structure_Input;
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  Structure_Input_Error = false;
  Read_Structure_File((dir / "nacl_1.cfl").string(), cell, group, atoms, "CFL");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  const auto listed = Listing_Cell(dir / "nacl.sum");
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.lengths[k], listed[k].first, 1e-5);
    EXPECT_NEAR(cell.length_sigmas[k], listed[k].second, 0.5 * listed[k].second + 1e-5);
  }
  EXPECT_EQ(group.Multiplicity, 192);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(atoms.atom[0].label, "Na1");
  EXPECT_NEAR(atoms.atom[1].x[0], 0.5f, 1e-6);

  // The geometry CIF (Rpa -1) as gemmi and PyCifRW read it: one block, the
  // twelve Na-Cl bonds at a/2 with their deviations whole.
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../../tools/final_output/read_cif_files.py";
  ASSERT_EQ(OS::Run_Program_To_File({"/usr/bin/python3", script, dir.string(), "nacl_1_dis.cif"},
                                    "geometry.txt"),
            0);
  const auto geometry = Lines("geometry.txt");
  EXPECT_NE(std::find(geometry.begin(), geometry.end(), "geometry nacl_1"), geometry.end());
  EXPECT_EQ(geometry.back(), "pycifrw nacl_1");
  int bonds = 0;
  for (const std::string& l : geometry) {
    const auto w = Words(l);
    if (w.empty() || w[0] != "bond") continue;
    ++bonds;
    ASSERT_EQ(w.size(), 6u) << l;
    EXPECT_TRUE((w[1] == "Na1" && w[2] == "Cl1") || (w[1] == "Cl1" && w[2] == "Na1")) << l;
    ASSERT_NE(w[3], "None") << l;
    EXPECT_NEAR(std::stod(w[3]), listed[0].first / 2.0, 2e-6) << l;
    EXPECT_NEAR(std::stod(w[4]), listed[0].second / 2.0, 0.5 * listed[0].second + 2e-6) << l;
  }
  EXPECT_EQ(bonds, 12);

  // The library's own bond-valence sums on the same file.
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  ORBX_Bond_Valence::Bvs_Atom_List species;
  ORBX_Bond_Valence::Allocate_Bvs_Atom_List(atoms.natoms, species);
  for (int i = 0; i < atoms.natoms; ++i)
    species.Atom[static_cast<std::size_t>(i)] = atoms.atom[static_cast<std::size_t>(i)];
  ORBX_Bond_Valence::Set_Species_Charges(species, group.Multiplicity, 0.0f);
  ORBX_Bond_Valence::Set_Bond_Valence_Table(species);
  ASSERT_FALSE(ORBX_Bond_Valence::Err_Bvs) << ORBX_Bond_Valence::Err_Bvs_Mess;
  ORBX_Geometry::Write_Restraints_File(3.2f, 0.0f, cell, group, atoms);
  const int unit = File_Units::Free_Unit();
  File_Units::Open(unit, "own.dis",
                   {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  ORBX_Bond_Valence::Calc_BVS(species, unit, {.File_Code = std::string("own")});
  File_Units::Close(unit);
  ORBX_Numerics::Reset_Comparison_Tolerance();
  auto own = Lines("own_sum.bvs"), run = Lines(dir / "nacl_1_sum.bvs");
  ASSERT_EQ(own.size(), run.size());
  // The title names the file; every other line is the same.
  for (std::size_t i = 0; i < own.size(); ++i)
    if (own[i].find("Title:") == std::string::npos) {
      EXPECT_EQ(own[i], run[i]) << i + 1;
    }
}

// The bond-valence sums of a phase do not depend on the order of its atoms:
// a partly inverted spinel (its reference made with gemmi and numpy for
// valtren's runs, tools/bond_valence/make_spinel_reference.py) in three
// orders, partly occupied sites first in two of them, gives the reference
// sums and effective coordinations, the same four indices, and trans
// O-Al-O angles of 180.00000 in the distance listing.
TEST_F(Cif_Files_Run, BondValenceSumsOfAPhaseInAnyAtomOrder) {
  std::map<std::string, std::vector<std::string>> ref;  // tag label -> fields
  for (const auto& l :
       Lines(Data / "../../../../../bond_valence/valtren/tests/data/spinel_reference.txt")) {
    const auto w = Words(l);
    if (w.size() > 2 && (w[0] == "atom" || w[0] == "bvsum" || w[0] == "gii"))
      ref[w[0] + " " + w[1]] = std::vector<std::string>(w.begin() + 2, w.end());
  }
  ASSERT_EQ(ref.size(), 14u);
  const std::map<std::string, int> spc = {{"MG+2", 1}, {"AL+3", 2}, {"O-2", 3}};
  auto atom_lines = [&](const std::string& label) {
    const auto& a = ref.at("atom " + label);
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %-4s %9s%9s%9s  0.50000  %9.7f   0   0   0    %d",
                  label.c_str(), a[0].substr(0, a[0].find_first_of("+-")).c_str(), a[1].c_str(),
                  a[2].c_str(), a[3].c_str(), std::stod(a[4]) * std::stod(a[5]) / 192.0,
                  spc.at(a[0]));
    return std::string(line) + "\n                   0.00     0.00     0.00     0.00     0.00\n";
  };
  std::string template_text;
  for (const auto& l : Lines(Data / "spinel_bvs_template.pcr")) template_text += l + "\n";
  const std::vector<std::vector<std::string>> orders = {{"O1", "Mg1", "Al2", "Al1", "Mg2"},
                                                        {"Mg1", "Al2", "Al1", "Mg2", "O1"},
                                                        {"Mg2", "O1", "Al1", "Al2", "Mg1"}};
  std::vector<std::string> first_indices;
  int k = 0;
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front() + " first");
    const fs::path dir = "spinel" + std::to_string(++k);
    fs::create_directories(dir);
    fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
    std::string atoms;
    for (const auto& label : order) atoms += atom_lines(label);
    std::string pcr = template_text;
    pcr.replace(pcr.find("@ATOMS@\n"), 8, atoms);
    std::ofstream(dir / "nacl.pcr") << pcr;
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "nacl"), 0);
    std::vector<std::string> indices;
    int rows = 0;
    static const std::regex row(
        R"(^\s+(\S+)\s+(\d+\.\d+)\s+\S+\(\s*\d+\)\s+\S+\s+\S+\s+(-?\d+\.\d+)\(\s*\d+\)$)");
    std::smatch m;
    for (const auto& l : Lines(dir / "nacl_1_sum.bvs")) {
      if (l.find("GII") != std::string::npos) indices.push_back(l);
      if (!std::regex_match(l, m, row) || !ref.count("bvsum " + m[1].str())) continue;
      const auto& want = ref.at("bvsum " + m[1].str());
      EXPECT_NEAR(std::stod(m[2]), std::stod(want[0]), 0.005) << l;
      EXPECT_NEAR(std::stod(m[3]), std::stod(want[1]), 0.0015) << l;
      ++rows;
    }
    EXPECT_EQ(rows, 5);
    ASSERT_EQ(indices.size(), 4u);
    if (first_indices.empty()) first_indices = indices;
    EXPECT_EQ(indices, first_indices);
    EXPECT_NEAR(Number(Words(indices[0]).end()[-2]), std::stod(ref.at("gii old")[0]), 0.006);
    int straight = 0;
    for (const auto& l : Lines(dir / "nacl_1.dis")) {
      if (l.find(")-( Al1 )-(") == std::string::npos) continue;
      EXPECT_EQ(l.find("179.9"), std::string::npos) << l;
      straight += l.find("180.00000") != std::string::npos;
    }
    EXPECT_EQ(straight, 3);
  }
}

// A single-crystal run (Cry 1) with Rpa -1 writes the structure CIF alone:
// gemmi and PyCifRW read it (tools/final_output/read_cif_files.py, run on
// the file of the run), the library's reader gives what gemmi gives, and
// the Uij of the anisotropic atom are its betas of the rewritten control
// file over 2 pi^2 a*_i a*_j of the monoclinic cell.
TEST_F(Cif_Files_Run, ASingleCrystalRunWritesItsStructureCif) {
  const fs::path dir = "sxtal";
  fs::create_directories(dir);
  fs::copy_file(Data / "sxtal_cif.pcr", dir / "aniso.pcr");
  fs::copy_file(fs::path(ORBX_TEST_DATA_DIR) / "../../console/tests/data/sxtal/aniso.int",
                dir / "aniso.int");
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "aniso"), 0);
  EXPECT_FALSE(fs::exists(dir / "aniso_prof.cif"));
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../../tools/final_output/read_cif_files.py";
  ASSERT_EQ(OS::Run_Program_To_File({"/usr/bin/python3", script, dir.string(), "aniso.cif"},
                                    "reading.txt"),
            0);
  const Reference ref = Read_Reference(fs::absolute("reading.txt").string());
  EXPECT_EQ(ref.pycifrw_structure, (std::vector<std::string>{"crystal", "global"}));
  ASSERT_EQ(ref.blocks.size(), 1u);
  EXPECT_EQ(ref.blocks[0].operators, 4);
  Expect_Library_Reading(dir / "aniso.cif", 1, ref.blocks[0]);

  // The betas of Fe1: the line after its codes in the rewritten file.
  const auto pcr = Lines(dir / "aniso.pcr");
  std::size_t at = 0;
  while (at < pcr.size() && pcr[at].rfind("Fe1 ", 0) != 0) ++at;
  ASSERT_LT(at + 2, pcr.size());
  std::vector<double> beta;
  for (const std::string& w : Words(pcr[at + 2])) beta.push_back(std::stod(w));
  ASSERT_EQ(beta.size(), 6u);
  const auto& fe = ref.blocks[0].atoms.at(0);
  const auto uani = std::find(fe.begin(), fe.end(), "uani");
  ASSERT_NE(uani, fe.end());
  const double pi = std::acos(-1.0), sb = std::sin(104.5 * pi / 180.0);
  const double r[3] = {1.0 / (7.2 * sb), 1.0 / 9.1, 1.0 / (10.3 * sb)};
  const int i[6] = {0, 1, 2, 0, 0, 1}, j[6] = {0, 1, 2, 1, 2, 2};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_NEAR(std::stod(*(uani + 1 + static_cast<long>(k))),
                beta[k] / (2.0 * pi * pi * r[i[k]] * r[j[k]]), 2e-5)
        << k;
}

// Every kind of phase writes CIF files that gemmi and PyCifRW read
// (tools/final_output/read_cif_files.py, on the files of the run): a
// phase whose group is given by its operators, nuclear and magnetic phases
// (with propagation vector, powder and single crystal; the magnetic CIF of
// the phase of job type 1 too), a displacively modulated phase and a phase
// of rigid bodies.  Each structure block names its crystal system, its
// operators are those of the group gemmi finds for its symbol or, without
// one, for the operators themselves; the magnetic CIF names each site once
// and gives each its moment.
TEST_F(Cif_Files_Run, EveryKindOfPhaseWritesCifFilesThatGemmiAndPycifrwRead) {
  const fs::path sxtal = fs::path(ORBX_TEST_DATA_DIR) / "../../console/tests/data/sxtal";
  struct Case {
    std::string code;
    std::string data;  // the observations, beside the console tests ("" for a calculation)
    std::vector<std::string> files;
    std::string group;  // the group of the phase's block, as the script names it
    int operators;
  };
  const Case cases[] = {
      {"operators", "aniso.int", {"operators.cif"}, "? P 1 21/c 1", 4},
      {"magnetic_powder", "", {"magnetic_powder.cif", "magnetic_powder_prof.cif"}, "? P 1", 1},
      {"magnetic_sxtal",
       "magnetic_sat.int",
       {"magnetic_sxtal.cif", "magnetic_sxtal1.mcif"},
       "? P 1",
       1},
      {"modulated", "modulated.int", {"modulated.cif"}, "? P 1", 1},
      {"rigid", "", {"rigid.cif", "rigid_prof.cif"}, "P 1 21/c 1", 4},
  };
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../../tools/final_output/read_cif_files.py";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path dir = c.code;
    fs::create_directories(dir);
    fs::copy_file(Data / "cif_kinds" / (c.code + ".pcr"), dir / (c.code + ".pcr"));
    if (!c.data.empty()) fs::copy_file(sxtal / c.data, dir / (c.code + ".int"));
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, c.code), 0);
    std::vector<std::string> args = {"/usr/bin/python3", script, dir.string()};
    for (const std::string& f : c.files) {
      ASSERT_TRUE(fs::exists(dir / f)) << f;
      args.push_back(f);
    }
    const std::string reading = c.code + "_reading.txt";
    ASSERT_EQ(OS::Run_Program_To_File(args, reading), 0) << Engine_Test::Read_Lines(reading).size();
    int files = 0, structures = 0, magnetic = 0;
    for (const std::string& l : Lines(reading)) {
      const auto w = Words(l);
      if (w.empty()) continue;
      if (w[0] == "file") ++files;
      if (w[0] == "pycifrw") {
        EXPECT_GE(w.size(), 2u) << l;
      }
      if (w[0] == "group") {
        ++structures;
        EXPECT_EQ(l.substr(l.find('\'') + 1, l.rfind('\'') - l.find('\'') - 1), c.group) << l;
        EXPECT_EQ(w[w.size() - 3], std::to_string(c.operators)) << l;
        EXPECT_EQ(w.back(), "1") << l;  // the operators of gemmi's group
      }
      if (w[0] == "cell_setting") {
        ASSERT_EQ(w.size(), 2u) << l;
        EXPECT_NE(w[1], "?") << l;
      }
      if (w[0] == "sites") {
        ++magnetic;
        EXPECT_EQ(l, "sites 2 moments 2 unique 1 named 1");
      }
    }
    EXPECT_EQ(files, static_cast<int>(c.files.size()));
    EXPECT_EQ(structures, 1);
    EXPECT_EQ(magnetic, c.code == "magnetic_sxtal" ? 1 : 0);
  }
}

}  // namespace
