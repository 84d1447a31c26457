// The sites of the analysis: the orbits under G_k of the atoms given on
// ATOM lines (split from their space-group orbit), the sublattices given
// by SUBL blocks and checked to be one orbit, and their listing.
#include <algorithm>
#include <cmath>

#include "quendal_analysis.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace Quendal {

namespace {

namespace sg = ORBX_Space_Groups;

void W(const std::string& s) { File_Units::Write_Line(Listing_Unit, s); }

// The number a starts at 1, so the first atom of site "Fe1" is called "Fe1_1".
std::string Atom_Name(const std::string& site_name, int a) {
  return Trimmed(site_name) + "_" + std::to_string(a);  // one digit up to 9, two from 10
}

std::string Position_Text(const Real_Vector3& x) { return Format_IO::Write("(3f8.4)", x[0], x[1], x[2]); }

std::string Fraction_Text(const Real_Vector3& v) {
  std::string t;
  ORBX_Text::Translation_Fraction_Text(std::span<const float, 3>(v.data(), 3), t);
  return Trimmed(t);
}

Real_Vector3 Apply(const Int_Matrix3& r, const Real_Vector3& t, const Real_Vector3& x) {
  return sg::Apply_Symmetry_Op(sg::Symmetry_Operator{r, t}, x);
}

Real_Vector3 Minus(const Real_Vector3& a, const Real_Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Counts the next site; false (Too_Many_Sites set) when the table is full.
bool Count_Site(Analysis_Data& data) {
  // The limit is tested before the count is raised, so after a refusal N_Sites is larger than the
  // number of records in Site_Table. A caller that gets false must return without adding a record.
  const bool full = data.N_Sites >= Max_Sites;
  ++data.N_Sites;
  if (full) data.Too_Many_Sites = true;
  return !full;
}

}  // namespace

// Sends the position through the operators of G_k and keeps an image only if no atom already held
// differs from it by a lattice translation. Operator 0 is not applied: atom 1 stays at the given
// position and only takes that operator's text, so the store must hold the identity first.
void Generate_Site_Orbit(Analysis_Data& data, bool keep_in_cell, const std::string& name,
                         const Real_Vector3& position, Site_Record& site) {
  const Little_Group_Store& st = data.Little_Group.Store;
  const sg::SpaceGroup_Record& spg = data.Little_Group.Working_Space_Group;
  site.Atoms.clear();
  Site_Atom first;
  first.Name = Atom_Name(name, 1);
  first.Pos = position;
  const std::string op1 = st.Gk_Count > 0 ? Trimmed(st.Gk_Operator_Text[0]) : std::string("x,y,z");
  first.Op_Label = "(" + op1 + ")";
  first.Op_Text = op1;
  site.Atoms.push_back(first);
  for (int b = 1; b < st.Gk_Count && static_cast<int>(site.Atoms.size()) < Max_Site_Atoms; ++b) {
    const Int_Matrix3& r = st.Gk_Rotation[static_cast<std::size_t>(b)];
    const Real_Vector3& t = st.Gk_Translation[static_cast<std::size_t>(b)];
    const Real_Vector3 image = Apply(r, t, position);
    Real_Vector3 xp = image, shift{};
    // Brings each coordinate into [0, 1) while keeping xp = image + shift. For example -0.25
    // becomes 0.75 with shift +1. A tiny negative value can round to exactly 1 when 1 is added;
    // the second loop then takes it to 0 and the shift back to 0, so the order of the two loops
    // matters.
    for (int c = 0; c < 3; ++c) {
      while (xp[c] < 0.0f) xp[c] += 1.0f, shift[c] += 1.0f;
      while (xp[c] >= 1.0f) xp[c] -= 1.0f, shift[c] -= 1.0f;
    }
    // In a centred lattice the first centring vector that leaves no coordinate negative is taken
    // off, and the shift follows it. With (1/2,1/2,1/2), the point (0.75,0.5,0.5) becomes
    // (0.25,0,0). Entry 0 of the vectors is passed over.
    if (data.Lattice_Letter != "P" && spg.Centring_Count >= 2) {
      for (int v = 1; v < spg.Centring_Count; ++v) {
        const Real_Vector3& cv = spg.Centring_Vectors[static_cast<std::size_t>(v)];
        const Real_Vector3 d = Minus(xp, cv);
        if (d[0] >= 0.0f && d[1] >= 0.0f && d[2] >= 0.0f) {
          xp = d;
          shift = Minus(shift, cv);
          break;
        }
      }
    }
    bool known = false;
    // An atom on a symmetry element is reached by several operators; the first one gives the label
    // and the later ones are dropped here. The test is modulo the lattice, so it holds whether the
    // stored atoms were moved into the cell or not.
    for (const Site_Atom& a : site.Atoms)
      if (sg::Is_Lattice_Translation(Minus(xp, a.Pos), data.Lattice_Letter)) known = true;
    if (known) continue;
    Site_Atom at;
    at.Name = Atom_Name(name, static_cast<int>(site.Atoms.size()) + 1);
    const std::string label = "(" + Trimmed(st.Gk_Operator_Text[static_cast<std::size_t>(b)]) + ")";
    if (keep_in_cell) {
      at.Pos = xp;
      at.Op_Label = label + " + " + Fraction_Text(shift);
      // The shift goes into the translation, so that the operator as written takes the given
      // position straight to the stored one.
      const Real_Vector3 ts{t[0] + shift[0], t[1] + shift[1], t[2] + shift[2]};
      at.Op_Text = Right_Trimmed(ORBX_Text::Squeeze_Blanks(sg::Operator_To_Text(r, ts)));
    } else {
      // Without Keep_In_Cell the raw image is stored, and the operator text needs no added
      // translation to match it.
      at.Pos = image;
      at.Op_Label = label;
      at.Op_Text = Right_Trimmed(ORBX_Text::Squeeze_Blanks(sg::Operator_To_Text(r, t)));
    }
    site.Atoms.push_back(at);
  }
}

// Splits the orbit of one atom under the space group into orbits under G_k and adds one site for
// each. If the table fills up on the way, the sites already added stay and the rest are left out.
void Add_Atom_Site(Analysis_Data& data, const std::string& atom_name, const Real_Vector3& given) {
  Real_Vector3 position = given;
  if (data.Keep_In_Cell) {
    const std::vector<float> r = ORBX_Numerics::Reduce_Into_Cell(position);
    position = {r[0], r[1], r[2]};
  }
  const Little_Group_Store& st = data.Little_Group.Store;
  std::vector<int> gk_index;
  // For irreps of the full group the operators of the store are numbered 1 to Gk_Count; otherwise
  // the numbers come from the k-vector group. Either way a 0 ends the list.
  if (data.Full_Group_Irreps) {
    for (int i = 1; i <= st.Gk_Count; ++i) gk_index.push_back(i);
  } else {
    for (int i = 0; i < data.Kvector_Group.Num_Gk_Ops; ++i)
      gk_index.push_back(data.Kvector_Group.Gk_Ops[static_cast<std::size_t>(i)]);
  }
  gk_index.push_back(0);
  int mult = 0;
  std::vector<Real_Vector3> orbit;
  std::vector<int> cls;
  // Without a k-vector or without operators mult stays 0, so the loop below finds nothing and the
  // atom gives a single site.
  if (data.Kvec_Given && !data.Little_Group.Working_Space_Group.Operators.empty()) {
    sg::Orbit_Split_By_Subgroup(position, data.Little_Group.Working_Space_Group, gk_index, mult, orbit, cls);
  }
  // The representatives of the sub-orbits, in the order of their first point.
  std::vector<Real_Vector3> rep{position};
  // A class number above the count of representatives marks the first point of a new sub-orbit.
  // With classes 1 1 2 1 3 the points 2 and 4, counted from 0, are added and m is 3. Class 1 is
  // already represented by the position itself, so atom 1 of the first site is the atom given.
  for (int p = 0; p < mult && p < static_cast<int>(cls.size()); ++p)
    if (cls[static_cast<std::size_t>(p)] > static_cast<int>(rep.size())) rep.push_back(orbit[static_cast<std::size_t>(p)]);
  const int m = static_cast<int>(rep.size());
  std::string name = Trimmed(atom_name).substr(0, Site_Name_Width);
  if (m >= 2) {
    data.Split_Messages.push_back("   -> The atom site: " + Padded(name, Site_Name_Width) + " is split in " +
                                  Format_IO::Write("(i2)", m) + " orbits");
    // "Fe" becomes "Fe1", while a name that already fills the width loses the added 1 again and
    // stays as it was.
    name = (name + "1").substr(0, Site_Name_Width);
  }
  if (!Count_Site(data)) return;
  data.Site_Table.emplace_back();
  Generate_Site_Orbit(data, data.Keep_In_Cell, name, position, data.Site_Table.back());
  data.Atoms_Given = true;
  // Every sub-orbit is a site: the basis functions of the whole orbit are
  // those of all its sub-orbits.  Sub-orbit i takes i for the last
  // character of the name; from 10 on, two digits for the last characters,
  // so that the names stay distinct within the five characters.
  const std::string stem = name.substr(0, name.size() - 1);
  for (int i = 2; i <= m; ++i) {
    if (!Count_Site(data)) return;
    const std::string suffix = std::to_string(i);
    // The stem gives up as many characters as the suffix needs. With five characters, "Abcde" has
    // the stem "Abcd" and gives "Abcd2" for i = 2 and "Abc10" for i = 10.
    const std::string sub = stem.substr(0, std::min(stem.size(), Site_Name_Width - suffix.size())) + suffix;
    data.Site_Table.emplace_back();
    Generate_Site_Orbit(data, data.Keep_In_Cell, sub, rep[static_cast<std::size_t>(i - 1)], data.Site_Table.back());
  }
}

// Takes the atoms of a block as they are and looks for the operators that link them. It returns
// false, with message filled, only when the block is not one complete orbit; a full table and an
// unreadable position return true. The checks start from the first atom, so the block must have at
// least one position.
bool Add_Sublattice_Site(Analysis_Data& data, const Smb_Atom& given, std::string& message) {
  if (!Count_Site(data)) return true;
  const int s = data.N_Sites;
  data.Site_Table.emplace_back();
  Site_Record& site = data.Site_Table.back();
  const std::string name = Trimmed(given.Name).substr(0, Site_Name_Width);
  for (std::size_t a = 0; a < given.Positions.size(); ++a) {
    Site_Atom at;
    at.Name = Atom_Name(name, static_cast<int>(a) + 1);
    at.Pos = given.Positions[a];
    site.Atoms.push_back(at);
  }
  if (given.Unreadable_Position) {
    W("  ERROR! -> exception occurred when reading sublattice positions ");
    return true;
  }
  const Little_Group_Store& st = data.Little_Group.Store;
  const std::size_t na = site.Atoms.size();
  std::vector<bool> matched(na, false);
  std::size_t n_matched = 0;
  const Real_Vector3 x1 = site.Atoms[0].Pos;
  // Each operator sends the first atom to one point, and at most one atom still free is matched to
  // it. Atoms already matched are skipped, so each keeps the first operator that reaches it.
  for (int c = 0; c < st.Gk_Count && n_matched < na; ++c) {
    const Int_Matrix3& r = st.Gk_Rotation[static_cast<std::size_t>(c)];
    const Real_Vector3& t = st.Gk_Translation[static_cast<std::size_t>(c)];
    const Real_Vector3 xp = Apply(r, t, x1);
    for (std::size_t a = 0; a < na; ++a) {
      if (matched[a]) continue;
      const Real_Vector3 d = Minus(site.Atoms[a].Pos, xp);
      if (!sg::Is_Lattice_Translation(d, data.Lattice_Letter)) continue;
      matched[a] = true;
      ++n_matched;
      site.Atoms[a].Op_Label = "(" + Trimmed(st.Gk_Operator_Text[static_cast<std::size_t>(c)]) + ") + " + Fraction_Text(d);
      // Here d is the lattice translation left between the image and the atom as given; added to
      // t, it makes the written operator end on the given position and not on an equivalent one.
      site.Atoms[a].Op_Text =
          Right_Trimmed(ORBX_Text::Squeeze_Blanks(sg::Operator_To_Text(r, Real_Vector3{t[0] + d[0], t[1] + d[1], t[2] + d[2]})));
      break;
    }
  }
  // This stops atoms that are not in the orbit of the first one. The loop after it tests the
  // opposite case, an orbit given only in part.
  if (n_matched < na) {
    W("");
    W("");
    W(" Fatal error: analysis for site " + Format_IO::Write("(i2)", s));
    for (std::size_t a = 0; a < na; ++a)
      if (!matched[a])
        W(" => The atom at (" + Position_Text(site.Atoms[a].Pos) + ") does not belong to the same sublattice as that of (" +
          Position_Text(x1) + ")");
    message = " => The program has finished with errors!";
    return false;
  }
  // Every operator must send every atom onto an atom of the block: an atom
  // left out would leave GAMMA without its image.
  for (std::size_t a = 0; a < na; ++a)
    for (int c = 0; c < st.Gk_Count; ++c) {
      const Int_Matrix3& r = st.Gk_Rotation[static_cast<std::size_t>(c)];
      const Real_Vector3& t = st.Gk_Translation[static_cast<std::size_t>(c)];
      const Real_Vector3 xp = Apply(r, t, site.Atoms[a].Pos);
      bool found = false;
      for (std::size_t b = 0; b < na && !found; ++b)
        found = sg::Is_Lattice_Translation(Minus(site.Atoms[b].Pos, xp), data.Lattice_Letter);
      if (found) continue;
      Real_Vector3 in_cell = xp;
      // Only the position shown in the message is moved into [0, 1), so -0.25 is reported as 0.75;
      // the test above used the raw image.
      for (float& x : in_cell) x -= std::floor(x);
      W("");
      W("");
      W(" Fatal error: analysis for site " + Format_IO::Write("(i2)", s));
      message = " => The atom at (" + Position_Text(in_cell) + "), the image of " +
                Trimmed(site.Atoms[a].Name) + " (" + Position_Text(site.Atoms[a].Pos) + ") by " +
                Trimmed(st.Gk_Operator_Text[static_cast<std::size_t>(c)]) +
                ", is missing from the SUBL block of " + name +
                "\n => The program has finished with errors!";
      return false;
    }
  // Set only after both checks have passed, since List_Sites writes nothing without it.
  data.Atoms_Given = true;
  return true;
}

// Lists the sites after the input has been taken in. It also changes the data: with too many sites
// Atoms_Given is cleared, so that code testing it afterwards finds no atoms.
void List_Sites(Analysis_Data& data) {
  if (!data.Atoms_Given) return;
  W("");
  W("");
  W("      DATA ABOUT ATOMS ");
  W("      ================ ");
  W("");
  if (!data.Split_Messages.empty()) {
    for (const std::string& m : data.Split_Messages) W(m);
    W("   -> The total number of sites has been increased consequently");
  }
  W("");
  W(" => No. of sites:" + Format_IO::Write("(i5)", data.N_Sites));
  if (data.Too_Many_Sites) {
    W(" ");
    W(" => Too many sites! Diminish the input number of atoms!");
    W(" => The number of sites is limited to: " + Format_IO::Write("(i3)", Max_Sites));
    data.Atoms_Given = false;
    return;
  }
  if (!data.Basir_Given) {
    W("");
    W(" => Warning no BASIR keyword given ... default calculation for polar vectors");
  }
  W("");
  W(data.Polar_Vectors == 1 ? " => Calculation for polar vectors" : " => Calculation for axial vectors");
  W("");
  W(" => List of atoms within a primitive unit cell: ");
  // The loop follows the table and not N_Sites, which also counts a site that was refused.
  for (std::size_t s = 0; s < data.Site_Table.size(); ++s) {
    W("                 X       Y       Z           for site: " + Format_IO::Write("(i2)", static_cast<int>(s) + 1));
    for (const Site_Atom& a : data.Site_Table[s].Atoms)
      W(" -> " + Padded(a.Name, 8) + ": " + Position_Text(a.Pos) + "  : " + Padded(a.Op_Label, 60));
  }
}

}  // namespace Quendal
