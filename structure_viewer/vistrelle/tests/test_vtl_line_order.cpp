// Bonds and polyhedra come from the whole scene file: the BOND, CONN and
// POLY lines give the same scene wherever they stand (before the cell, the
// group or the atoms), and the file written from it reads back equal.  So
// do the magnetic atoms, their moments, operators, lattice and propagation
// vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "structure_viewer/vistrelle/tests/support/scene_text.h"
#include "structure_viewer/vistrelle/vtl_scene.h"
#include "structure_viewer/vistrelle/vtl_writer.h"

namespace {

namespace vs = Vtl_Scene;

// SrTiO3: titanium at the centre of six oxygens at 1.9525 A.
const std::string Cell = "CELL 3.905 3.905 3.905 90 90 90\n";
const std::string Group = "SPACEG P m -3 m\n";
const std::string Sr = "ATOM Sr1 SR 0 0 0\n";
const std::string Ti = "ATOM Ti1 TI 0.5 0.5 0.5\n";
const std::string O = "ATOM O1 O 0.5 0.5 0\n";
const std::string Conn = "CONN TI O 0.0 2.1\n";
const std::string Bond = "BOND Sr1 O1 2.5 2.9 RADIUS 0.5 COLOR 1 0 0 1\n";
const std::string Poly = "POLY Ti1 COLOR 0 0 1 0.5 EDGE\n";

// What the drawing shows of the bonds and polyhedra, as text: each
// definition's pairs with their colours and segments, each entry's
// records with their centres and corners.
std::string Bonds_And_Polyhedra(const vs::Scene& s) {
  std::ostringstream o;
  o.precision(6);
  auto vec = [&](auto const& v) {
    for (float x : v) o << ' ' << x;
  };
  o << "max " << s.Max_Bond_Distance << '\n';
  for (const vs::Bond_Definition& d : s.Bonds) {
    o << (d.Is_Conn ? "CONN [" : "BOND [") << d.Name1 << "][" << d.Name2 << "] " << d.Dmin << ' '
      << d.Dmax << ' ' << d.Radius << ' ' << d.Hidden << ' ' << d.Colour_Given << '\n';
    for (const Scene_Lists::Bond_Pair& p : d.Pairs) {
      o << " pair";
      vec(p.Colour1);
      vec(p.Colour2);
      o << '\n';
      for (const auto& g : p.Segments) {
        o << "  ";
        vec(g);
        o << '\n';
      }
    }
  }
  for (const vs::Poly_Entry& e : s.Polyhedra) {
    o << "POLY [" << e.Label << "] " << e.Hidden << ' ' << e.Edge << '\n';
    for (const vs::Polyhedron_Record& r : e.Polyhedra) {
      o << " record";
      vec(r.Colour_);
      o << '\n';
      for (std::size_t c = 0; c < r.Centres.size(); ++c) {
        o << "  centre";
        vec(r.Centres[c]);
        o << " faces " << r.Hulls[c].Faces.size() << '\n';
        for (const auto& q : r.Corners[c]) {
          o << "   ";
          vec(q);
          o << '\n';
        }
      }
    }
  }
  return o.str();
}

std::string Written(const vs::Scene& s) {
  std::string t;
  for (const std::string& l : Vtl_Writer::Scene_File_Lines(s, s.View.View)) t += l + '\n';
  return t;
}

std::size_t Segment_Count(const vs::Bond_Definition& d) {
  std::size_t n = 0;
  for (const auto& p : d.Pairs) n += p.Segments.size();
  return n;
}

TEST(Scene_Line_Order, BondsAndPolyhedraComeFromTheWholeFile) {
  const std::string usual = Cell + Group + Sr + Ti + O + Conn + Bond + Poly;
  const vs::Scene reference = Scene_Text::Read(usual);
  // The file in its usual order: six Ti-O bonds and an octahedron; twelve
  // Sr-O bonds at 2.761 A, drawn in the line's colour.
  ASSERT_EQ(reference.Bonds.size(), 2u);
  EXPECT_EQ(Segment_Count(reference.Bonds[0]), 6u);
  EXPECT_EQ(Segment_Count(reference.Bonds[1]), 12u);
  ASSERT_FALSE(reference.Bonds[1].Pairs.empty());
  EXPECT_EQ(reference.Bonds[1].Pairs[0].Colour1, (vs::Colour{1, 0, 0, 1}));
  ASSERT_EQ(reference.Polyhedra.size(), 1u);
  ASSERT_EQ(reference.Polyhedra[0].Polyhedra.size(), 1u);
  ASSERT_EQ(reference.Polyhedra[0].Polyhedra[0].Corners.size(), 1u);
  EXPECT_EQ(reference.Polyhedra[0].Polyhedra[0].Corners[0].size(), 6u);
  EXPECT_EQ(reference.Polyhedra[0].Polyhedra[0].Hulls[0].Faces.size(), 8u);
  const std::string expected = Bonds_And_Polyhedra(reference);
  const std::string file = Written(reference);

  const struct {
    const char* where;
    std::string text;
  } cases[] = {
      {"before the cell", Conn + Bond + Poly + Cell + Group + Sr + Ti + O},
      {"before the group", Cell + Conn + Bond + Poly + Group + Sr + Ti + O},
      {"before the atoms", Cell + Group + Conn + Bond + Poly + Sr + Ti + O},
      {"between the atoms", Cell + Group + Sr + Ti + Conn + Poly + Bond + O},
      {"the polyhedra before the bonds", Cell + Group + Sr + Ti + O + Poly + Conn + Bond},
      {"the cell and group last", Sr + Ti + O + Conn + Bond + Poly + Group + Cell},
      {"the group after the atoms", Cell + Sr + Ti + O + Group + Conn + Bond + Poly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const vs::Scene s = Scene_Text::Read(c.text);
    EXPECT_EQ(Bonds_And_Polyhedra(s), expected);
    EXPECT_EQ(Written(s), file);
    const vs::Scene back = Scene_Text::Read(Written(s));
    EXPECT_EQ(Bonds_And_Polyhedra(back), expected);
  }
}

// A definition or POLY line naming nothing in the file is dropped, wherever
// it stands.
TEST(Scene_Line_Order, LinesNamingNoAtomAreDroppedAfterTheWholeFile) {
  const std::string extra = "CONN CU O 0.0 2.1\nPOLY Cu1\nBOND Xx1 O1 0 2\n";
  for (const std::string& text : {extra + Cell + Group + Ti + O + Conn + Poly,
                                  Cell + Group + Ti + O + Conn + Poly + extra}) {
    const vs::Scene s = Scene_Text::Read(text);
    ASSERT_EQ(s.Bonds.size(), 1u);
    EXPECT_TRUE(s.Bonds[0].Is_Conn);
    ASSERT_EQ(s.Polyhedra.size(), 1u);
    EXPECT_EQ(s.Polyhedra[0].Label, "Ti1       ");
  }
}

// What the drawing shows of the atoms and the magnetic structure, as text:
// the group, every atom's sites, the magnetic data and every magnetic
// atom's sites with the coefficients and phase of each set.
std::string Atoms_And_Moments(const vs::Scene& s) {
  std::ostringstream o;
  o.precision(6);
  auto vec = [&](auto const& v) {
    for (float x : v) o << ' ' << x;
  };
  o << "group " << s.Group.Multiplicity << '\n';
  for (const Scene_Lists::Atom_Node& n : s.Atoms.Nodes()) {
    o << "atom [" << n.Entry.Label << "][" << n.Entry.Species << "]";
    vec(n.Entry.Position);
    o << '\n';
    for (const auto& x : n.Entry.Equivalents) {
      o << "  ";
      vec(x);
      o << '\n';
    }
  }
  const vs::Magnetic_Symmetry_Data& d = s.Magnetic;
  o << "lattice " << d.Lattice_Given << ' ' << d.Lattice_Symbol << '\n';
  for (const auto& k : d.K_Vectors) {
    o << "k";
    vec(k);
    o << '\n';
  }
  for (std::size_t i = 0; i < d.Symm_Texts.size(); ++i) {
    o << "symm " << d.Symm_Texts[i];
    if (i < d.Msym_Texts.size())
      for (const std::string& t : d.Msym_Texts[i]) o << " | " << t;
    o << '\n';
  }
  for (const vs::Magnetic_Atom& m : s.Magnetic_Atoms) {
    o << "matom [" << m.Label << "][" << m.Species << "] " << m.Scale << ' ' << m.Sum_Sets << ' '
      << m.Envelope << ' ' << m.Radius;
    vec(m.Given_Position);
    o << '\n';
    for (const auto& x : m.Sites) {
      o << "  site";
      vec(x);
      o << '\n';
    }
    for (const vs::Moment_Set& set : m.Sets) {
      o << "  set " << set.K_Index << ' ' << set.Msym_Set << ' ' << set.Phase;
      vec(set.Colour_);
      for (const auto& c : set.Sk) o << "  " << c.real() << ' ' << c.imag();
      o << '\n';
      for (const auto& coefficient : set.Coefficients) {
        o << "   ";
        for (const auto& c : coefficient) o << "  " << c.real() << ' ' << c.imag();
        o << '\n';
      }
    }
  }
  return o.str();
}

// The same words, numbers within `tolerance`.
void Expect_Alike_Within(const std::string& a, const std::string& b, float tolerance) {
  std::istringstream x(a), y(b);
  std::string u, v;
  while (x >> u) {
    ASSERT_TRUE(y >> v) << "missing after " << u;
    char* end_u = nullptr;
    char* end_v = nullptr;
    const float p = std::strtof(u.c_str(), &end_u), q = std::strtof(v.c_str(), &end_v);
    if (*end_u == '\0' && *end_v == '\0' && !u.empty() && !v.empty())
      EXPECT_NEAR(p, q, tolerance) << u << " against " << v;
    else
      EXPECT_EQ(u, v);
  }
  EXPECT_FALSE(y >> v) << "more: " << v;
}

// Every order of the lines gives the scene of the usual order, and the file
// written from it reads back to the same scene (to the decimals it holds)
// and writes the same lines again.
void Expect_Every_Order_Alike(const std::string& usual,
                              const std::vector<std::pair<const char*, std::string>>& orders) {
  const vs::Scene reference = Scene_Text::Read(usual);
  const std::string expected = Atoms_And_Moments(reference);
  const std::string file = Written(reference);
  {
    const vs::Scene back = Scene_Text::Read(file);
    Expect_Alike_Within(Atoms_And_Moments(back), expected, 5e-4f);
    EXPECT_EQ(Written(Scene_Text::Read(Written(back))), Written(back));
  }
  for (const auto& [where, text] : orders) {
    SCOPED_TRACE(where);
    const vs::Scene s = Scene_Text::Read(text);
    EXPECT_EQ(Atoms_And_Moments(s), expected);
    EXPECT_EQ(Written(s), file);
  }
}

TEST(Scene_Line_Order, MagneticAtomsComeFromTheWholeFile) {
  // A body-centred magnetic lattice with an inversion partner for each of
  // two operators (eight sites), two propagation vectors, moments along
  // the cell axes.
  const std::string cell = "CELL 5.1 6.2 7.3 90 97.5 90\n", group = "SPACEG P 21/c\n",
                    atom = "ATOM Fe1 FE 0.1 0.2 0.3\n", open = "{\n", close = "}\n",
                    lattice = "LATTICE -I\n", k = "K 0.5 0 0\nK 0 0 0.5\n",
                    ops = "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y+1/2,-z\nMSYM -u,v,-w,0.5\n",
                    fe = "MATOM Fe1 FE 0.1 0.2 0.3 SCALE 1.5 GROUP\n"
                         "SKP 1 1 1 0 0 0 0.5 0 0.25 COLOR 0 0 1 1\nSKP 2 1 0 2 0 0 0 0 0\n",
                    fe2 = "MATOM Fe2 FE 0.6 0.7 0.8\nSKP 2 1 0 0 1.5 0 0 0 0 COLOR 1 0 0 1\n";
  const std::string usual = cell + group + atom + open + lattice + k + ops + fe + fe2 + close;
  const vs::Scene s = Scene_Text::Read(usual);
  ASSERT_EQ(s.Magnetic_Atoms.size(), 2u);
  EXPECT_EQ(s.Magnetic.Symm_Texts.size(), 4u);
  EXPECT_EQ(s.Magnetic_Atoms[0].Sites.size(), 8u);
  EXPECT_EQ(s.Magnetic_Atoms[0].Sets.size(), 2u);
  EXPECT_EQ(s.Atoms.Count(), 1);  // the file has ATOM lines: the magnetic atoms are not atoms
  Expect_Every_Order_Alike(
      usual, {
                 {"the magnetic atoms first", cell + group + atom + open + fe + fe2 + lattice + k +
                                                  ops + close},
                 {"between the operators", cell + group + atom + open + k + "SYMM x,y,z\n"
                                               "MSYM u,v,w,0.0\n" + fe + lattice +
                                               "SYMM -x,y+1/2,-z\nMSYM -u,v,-w,0.5\n" + fe2 + close},
                 {"the lattice last", cell + group + atom + open + k + ops + fe + fe2 + lattice +
                                          close},
                 {"the k vectors last", cell + group + atom + open + lattice + ops + fe + fe2 + k +
                                            close},
                 {"the block first", open + fe + lattice + fe2 + k + ops + close + atom + group + cell},
                 {"the atom after the block", cell + group + open + lattice + k + ops + fe + fe2 +
                                                  close + atom},
             });
}

TEST(Scene_Line_Order, AFileWithoutAtomLinesTakesItsTableAndSphericalMomentsFromTheWholeFile) {
  // No ATOM lines: the operator table gives the group (over the SPACEG
  // line) and the magnetic atoms are the atoms; the moments come in
  // modulus and angles, turned along the axes of a hexagonal cell.
  const std::string cell = "CELL 4.2 4.2 6.5 90 90 120\n", group = "SPACEG P 1\n",
                    spherical = "SPHERICAL\n", open = "{\n", close = "}\n", k = "K 0 0 0\n",
                    table = "  N  Symm  U,V,W\n 1  x,y,z  mx,my,mz\n 2  -y,x-y,z  -v,u-v,w\n"
                            " 3  -x+y,-x,z  -u+v,-u,w\n",
                    mn = "MATOM Mn1 MN 0.1 0.2 0.3 SCALE 2\nSKP 1 1 2 30 60 0 0 0 0\n",
                    mn2 = "MATOM Mn2 MN 0.4 0.1 0.75\nSKP 1 1 1.5 90 90 0 0 0 0.25\n";
  const std::string usual = cell + group + spherical + open + k + table + mn + mn2 + close;
  const vs::Scene s = Scene_Text::Read(usual);
  EXPECT_EQ(s.Group.Multiplicity, 3);
  EXPECT_EQ(s.Atoms.Count(), 2);
  ASSERT_EQ(s.Magnetic_Atoms.size(), 2u);
  // 2 at 60 degrees from c, azimuth 30 degrees: along a, b and c of the
  // hexagonal cell.
  const vs::Complex3& sk = s.Magnetic_Atoms[0].Sets[0].Sk;
  const vs::Vec3 c = vs::Cartesian_Moment(s, {sk[0].real(), sk[1].real(), sk[2].real()});
  EXPECT_NEAR(c[0], 1.5f, 1e-5f);
  EXPECT_NEAR(c[1], std::sqrt(3.0f) / 2, 1e-5f);
  EXPECT_NEAR(c[2], 1.0f, 1e-5f);
  Expect_Every_Order_Alike(
      usual, {
                 {"the magnetic atoms before the table", cell + group + spherical + open + k + mn +
                                                             mn2 + table + close},
                 {"the cell and the group after the block", spherical + open + k + table + mn +
                                                                mn2 + close + group + cell},
                 {"spherical after the moments", cell + group + open + mn + k + table + mn2 +
                                                     close + spherical},
             });
}

// MOLECULE holds for the whole file: atoms before it keep their coordinates
// and get no equivalent positions all the same, and the box is their extent.
TEST(Scene_Line_Order, MoleculeHoldsForTheAtomsBeforeIt) {
  const std::string molecule = "MOLECULE\n", cell = "CELL 5 6 7 90 90 90\n",
                    group = "SPACEG P 21/c\n",
                    atoms = "ATOM C1 C 1.5 -0.2 0.5\nATOM C2 C 1.7 -0.1 0.55\nATOM O1 O -0.3 0.4 0.2\n",
                    conn = "CONN C C 0 2.0\n";
  const std::string usual = molecule + cell + group + atoms + conn;
  const vs::Scene reference = Scene_Text::Read(usual);
  ASSERT_EQ(reference.Atoms.Count(), 3);
  EXPECT_EQ(reference.Atoms.Nodes()[0].Entry.Equivalents.size(), 1u);
  EXPECT_EQ(reference.Box, (std::array<float, 6>{-0.3f, 1.7f, -0.2f, 0.4f, 0.2f, 0.55f}));
  const std::string expected = Atoms_And_Moments(reference) + Bonds_And_Polyhedra(reference);
  for (const std::string& text : {cell + group + atoms + conn + molecule,
                                  cell + atoms + molecule + conn + group}) {
    const vs::Scene s = Scene_Text::Read(text);
    EXPECT_EQ(Atoms_And_Moments(s) + Bonds_And_Polyhedra(s), expected) << text;
    EXPECT_EQ(s.Box, reference.Box) << text;
    EXPECT_EQ(Written(s), Written(reference)) << text;
  }
}

// The lines of a scene file regrouped: each kind of line (the cell, the box,
// the group, the atoms, the bonds, the polyhedra, the magnetic block, the
// rest) moved as a whole into the reverse of the order in which the kinds
// first appear, and inside the magnetic block the operators, the k vectors,
// the magnetic atoms (each with its SKP lines) and the rest the same way.
// Lines of one kind keep their order, which the scene depends on (the
// atoms' list, the k vectors' numbers, the operators' order); comments go.
std::string Regrouped(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::size_t b = l.find_first_not_of(" \t");
    if (b == std::string::npos || l[b] == '!' || l[b] == '#') continue;
    lines.push_back(l.substr(b));
  }
  auto key = [](const std::string& l) {
    std::string k = l.substr(0, l.find_first_of(" \t"));
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
  };
  auto upper = [](std::string l) {
    for (char& c : l) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return l;
  };
  // Kinds in order of first appearance, each with its units (a unit is a
  // line with the lines that belong to it).
  struct Kinds {
    std::vector<std::string> order;
    std::map<std::string, std::string> text;
    void Add(const std::string& kind, const std::string& unit) {
      if (!text.count(kind)) order.push_back(kind);
      text[kind] += unit;
    }
    std::string Reversed() const {
      std::string t;
      for (auto k = order.rbegin(); k != order.rend(); ++k) t += text.at(*k);
      return t;
    }
  };
  Kinds top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string k = key(lines[i]);
    if (lines[i][0] == '{' || k == "MAG_STRUCTURE") {
      Kinds block;
      const std::string open = lines[i] + "\n";
      std::size_t j = i + 1;
      for (; j < lines.size() && lines[j][0] != '}' && key(lines[j]) != "END_MAG_STRUCTURE"; ++j) {
        const std::string kj = key(lines[j]);
        const std::string u = upper(lines[j]);
        std::string unit = lines[j] + "\n";
        auto take_while = [&](auto belongs) {
          while (j + 1 < lines.size() && belongs(lines[j + 1])) unit += lines[++j] + "\n";
        };
        if (kj == "MATOM") {
          take_while([&](const std::string& n) { return key(n) == "SKP"; });
          block.Add("matom", unit);
        } else if (kj == "SYMM") {
          take_while([&](const std::string& n) { return key(n) == "MSYM"; });
          block.Add("ops", unit);
        } else if (u.find("U,V,W") != std::string::npos || u.find("MX,MY,MZ") != std::string::npos) {
          take_while([&](const std::string& n) {
            return n.find(',') != std::string::npos && key(n) != "MATOM" && key(n) != "SYMM";
          });
          block.Add("ops", unit);
        } else if (kj == "K" || kj == "KVECT") {
          block.Add("k", unit);
        } else {
          block.Add(kj == "LATTICE" || kj == "MAGCENT" ? "lattice" : "other", unit);
        }
      }
      std::string close = j < lines.size() ? lines[j] + "\n" : "";
      top.Add("block", open + block.Reversed() + close);
      i = j;
    } else if (k == "GENR") {
      std::string unit = lines[i] + "\n";
      while (i + 1 < lines.size() && key(lines[i + 1]) == "GENR") unit += lines[++i] + "\n";
      top.Add("group", unit);
    } else {
      const std::string kind = k == "SPACEG" || k == "SPGR"  ? "group"
                               : k == "BOND" || k == "CONN"  ? "bonds"
                               : k == "CELL" || k == "BOX" || k == "ATOM" || k == "POLY" ? k
                                                                                         : "other";
      top.Add(kind, lines[i] + "\n");
    }
  }
  return top.Reversed();
}

std::vector<std::filesystem::path> Scene_Files() {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(ORBX_TEST_DATA_DIR).parent_path().parent_path();
  std::vector<fs::path> files;
  for (const char* dir : {"refinement/console/tests/data/scenes",
                          "refinement/engine/final_output/tests/data/golden",
                          "refinement/console/tests/data/sxtal/golden", "fuzz/corpus/vistrelle_scene"})
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".vtl") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The scene files the programs write and the examples, each read with its
// kinds of lines in reverse order, give the scene of the file as it stands.
TEST(Scene_Line_Order, TheBundledScenesReadAlikeWithTheirLinesRegrouped) {
  const auto files = Scene_Files();
  ASSERT_GE(files.size(), 15u);
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    std::ifstream in(f);
    std::stringstream t;
    t << in.rdbuf();
    vs::Scene usual, regrouped;
    const Vtl_Reader::Read_Result a = Vtl_Reader::Read_Vtl_Text(t.str(), "a", usual, true);
    const std::string other = Regrouped(t.str());
    const Vtl_Reader::Read_Result b = Vtl_Reader::Read_Vtl_Text(other, "b", regrouped, true);
    ASSERT_EQ(a.Ok, b.Ok);
    EXPECT_EQ(a.Notes.size(), b.Notes.size());
    EXPECT_EQ(Atoms_And_Moments(regrouped), Atoms_And_Moments(usual)) << other;
    EXPECT_EQ(Bonds_And_Polyhedra(regrouped), Bonds_And_Polyhedra(usual));
    EXPECT_EQ(Written(regrouped), Written(usual));
  }
}

}  // namespace
