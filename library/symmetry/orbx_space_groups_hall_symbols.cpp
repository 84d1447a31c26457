// ORBX_Space_Groups: the Hall symbol of a built group, and the groups of
// the tabulated settings it is named by.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Hall symbol of a built group
// ===========================================================================

namespace {

// The rotations that a Hall symbol names, with their order class, axis
// character and (for face diagonals) the cell axis they are perpendicular to.
struct Reference_Rotation {
  std::string_view text;
  int order_class;
  char axis;
  char direction;
};

constexpr std::array<Reference_Rotation, 19> Reference_Rotations = {{
    {"x,-y,-z", 2, 'x', ' '},   {"-x,y,-z", 2, 'y', ' '},   {"-x,-y,z", 2, 'z', ' '},
    {"-x,-z,-y", 2, '\'', 'x'}, {"-z,-y,-x", 2, '\'', 'y'}, {"-y,-x,-z", 2, '\'', 'z'},
    {"-x,z,y", 2, '"', 'x'},    {"z,-y,x", 2, '"', 'y'},    {"y,x,-z", 2, '"', 'z'},
    {"x,-z,y-z", 3, 'x', ' '},  {"-x+z,y,-x", 3, 'y', ' '}, {"-y,x-y,z", 3, 'z', ' '},
    {"z,x,y", 3, '*', ' '},     {"x,-z,y", 4, 'x', ' '},    {"z,y,-x", 4, 'y', ' '},
    {"-y,x,z", 4, 'z', ' '},    {"x,y-z,y", 6, 'x', ' '},   {"z,y,-x+z", 6, 'y', ' '},
    {"x-y,x,z", 6, 'z', ' '},
}};

const std::array<Int_Matrix3, 19>& Reference_Matrices() {
  static const std::array<Int_Matrix3, 19> m = [] {
    std::array<Int_Matrix3, 19> t{};
    for (std::size_t k = 0; k < t.size(); ++k)
      t[k] = Rotation_From_Text(Reference_Rotations[k].text);
    return t;
  }();
  return m;
}

struct Hall_Entry {
  int order = 0;
  char axis = ' ';
  char direction = ' ';
  std::string translation;
  bool exact = true;  // the translation letters hold the whole translation
};

// A translation shortened by the centring vectors of the lattice: a
// candidate V - G replaces V when its components add up to less.
Int_Vector3 Shorten_By_Centring(char letter, Int_Vector3 v) {
  for (const Int_Vector3& c : Centring_In_24ths(letter)) {
    const Int_Vector3 u = Residue(Difference(v, c));
    if (Sum(u) < Sum(v)) v = u;
  }
  return v;
}

// Translation letters of a vector in 24ths (at most three); lossless is
// cleared when something is left over.
std::string Translation_Letters(Int_Vector3 v, bool& lossless) {
  std::string s;
  for (int pass = 0; pass < 3 && !Is_Zero(v); ++pass) {
    for (const Translation_Symbol& t : Hall_Translations) {
      const Int_Vector3 d = Difference(v, t.v);
      if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0) {
        s += static_cast<char>(t.letter - 'A' + 'a');
        v = d;
        break;
      }
    }
  }
  if (!Is_Zero(v)) lossless = false;
  return s;
}

// The Hall symbol of a reduced set on the grid of twelfths (proper rotations
// for a centric group), its lattice letter and the inversion's translation.
// False when more than four generator entries are needed.
bool Compose_Hall_Symbol(std::vector<Exact_Op> ops, char letter, int code,
                         const Int_Vector3& inversion, std::string& symbol, bool& lossless) {
  lossless = true;
  std::vector<Hall_Entry> entries;
  symbol = code == 2 ? std::string("-") + letter : std::string(1, letter);
  if (code == 0) {
    const Int_Vector3 v = Shorten_By_Centring(letter, Residue(inversion));
    if (Is_Zero(v)) {
      symbol = std::string("-") + letter;  // the inversion is at the origin after all
    } else {
      Hall_Entry e{-1, 'z', ' ', "", true};
      e.translation = Translation_Letters(v, e.exact);
      entries.push_back(e);
    }
  }
  // Only the rotations the symbol can name take part.
  const auto& refs = Reference_Matrices();
  auto recognised = [&](const Int_Matrix3& r) {
    for (const Int_Matrix3& m : refs)
      if (r == m || r == Negated(m)) return true;
    return false;
  };
  for (Exact_Op& a : ops)
    if (!recognised(a.R)) a.R = {};
  // Recognised rotations first, by decreasing order class.
  std::size_t L = 0;
  for (int c : {6, 4, 3, 2})
    for (std::size_t k = 0; k < ops.size(); ++k)
      if (ops[k].R != Int_Matrix3{} && std::abs(Rotation_Type(ops[k].R)) == c)
        std::swap(ops[k], ops[L++]);
  if (L == 0) entries.push_back({1, 'z', ' ', ""});
  std::array<int, 7> K{};
  for (std::size_t w = 0; w < L; ++w)
    ++K[static_cast<std::size_t>(std::abs(Rotation_Type(ops[w].R)))];
  if (K[6] > 0) K[3] = 0;
  // A three-fold axis along a+b+c: of the face-diagonal two-fold axes only
  // those normal to c take part (the others follow from the three-fold axis).
  const Int_Matrix3 star = refs[12];
  const bool body_diagonal =
      std::any_of(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(L),
                  [&](const Exact_Op& a) { return a.R == star || a.R == Negated(star); });
  bool overflow = false;
  for (std::size_t w = 0; w < L && !overflow; ++w) {
    const int N = Rotation_Type(ops[w].R);
    const int c = std::abs(N);
    if (K[static_cast<std::size_t>(c)] == 0) continue;
    Hall_Entry e;
    e.order = N;
    for (std::size_t k = 0; k < refs.size(); ++k) {
      if (Reference_Rotations[k].order_class != c) continue;
      if ((N > 0 ? refs[k] : Negated(refs[k])) == ops[w].R) {
        e.axis = Reference_Rotations[k].axis;
        e.direction = Reference_Rotations[k].direction;
        break;
      }
    }
    Int_Vector3 T = Shorten_By_Centring(letter, Residue(ops[w].t));
    if ((c == 3 || c == 6) && (e.axis == 'x' || e.axis == 'y' || e.axis == 'z')) {
      const std::size_t a = static_cast<std::size_t>(e.axis - 'x');
      const int across1 = T[(a + 1) % 3], across2 = T[(a + 2) % 3], along = T[a];
      if (across1 == 0 && across2 == 0) {
        // The screw digit n of an m-fold axis: n/m of the axis.
        const int digit = c == 3 ? (along == 8    ? 1
                                    : along == 16 ? 2
                                                  : 0)
                                 : (along == 4    ? 1
                                    : along == 8  ? 2
                                    : along == 16 ? 4
                                    : along == 20 ? 5
                                                  : 0);
        if (digit != 0) {
          e.translation = std::to_string(digit);
          T[a] = 0;
        }
      }
    }
    e.translation += Translation_Letters(T, e.exact);
    auto append = [&](bool with_direction) {
      if (entries.size() >= 4) {
        overflow = true;
        return;
      }
      Hall_Entry x = e;
      if (!with_direction) x.direction = ' ';
      entries.push_back(x);
    };
    const char A = e.axis, D = e.direction;
    if (L == 1) {
      append(false);
      continue;
    }
    if (K[6] > 0) {
      if (c == 6 && A == 'z') append(false);
      if (c == 2 && (A == '\'' || A == '"') && D == 'z') append(true);
    }
    if (K[4] > 0) {
      if (c == 4 && A == 'z') append(false);
      if (c == 3 && A == '*') append(false);
      if (c == 2 && A == 'x') append(false);
      continue;
    }
    if (K[3] > 0) {
      if (c == 3 && (A == 'z' || A == '*')) append(false);
      const bool diagonal = A == '\'' || A == '"';
      if (c == 2 && (A == 'z' || A == 'x' || diagonal) && !(body_diagonal && diagonal && D != 'z'))
        append(true);
      continue;
    }
    if (K[2] > 0 && K[6] == 0 && c == 2) {
      if (A == 'z') append(false);
      if (A == 'x') append(false);
    }
  }
  if (overflow) return false;
  // Of two face-diagonal axes one is kept.
  if (entries.size() > 1) {
    int p = -1, q = -1;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].axis == '\'') p = static_cast<int>(k);
      if (entries[k].axis == '"') q = static_cast<int>(k);
    }
    if (p >= 0 && q >= 0)
      entries.erase(entries.begin() +
                    (entries[static_cast<std::size_t>(p)].direction == 'z' ? q : p));
  }
  // Order of the entries.
  auto ord = [&](std::size_t k) { return std::abs(entries[k].order); };
  auto pair_rule = [&] {
    if (ord(0) < ord(1) || (ord(0) == ord(1) && entries[1].axis == 'z'))
      std::swap(entries[0], entries[1]);
  };
  if (entries.size() == 2) {
    pair_rule();
  } else if (entries.size() == 3) {
    if (ord(0) == 1 || ord(0) == 3)
      std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    if (ord(1) == 1 || ord(1) == 3) std::swap(entries[1], entries[2]);
    pair_rule();
  } else if (entries.size() == 4) {
    if (ord(0) == 1) std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    if (ord(1) == 1) std::rotate(entries.begin() + 1, entries.begin() + 2, entries.end());
    if (ord(2) == 1) std::swap(entries[2], entries[3]);
    if (ord(0) == 3) std::rotate(entries.begin(), entries.begin() + 1, entries.begin() + 3);
    if (ord(1) == 3) std::swap(entries[1], entries[2]);
    pair_rule();
  }
  for (const Hall_Entry& e : entries) lossless = lossless && e.exact;
  // Writing.
  symbol += ' ';
  for (std::size_t j = 0; j < entries.size(); ++j) {
    const Hall_Entry& e = entries[j];
    const int o = std::abs(e.order);
    bool omit = false;
    if (j == 0) {
      omit = e.axis == 'z';
    } else if (j == 1) {
      const int o1 = std::abs(entries[0].order);
      if (o == 2)
        omit = ((o1 == 2 || o1 == 4) && e.axis == 'x') ||
               ((o1 == 3 || o1 == 6) && e.axis == '\'') || o1 == 1;
      else
        omit = o == 1;
    } else if (j == 2) {
      omit = o == 1 || o == 3;
    } else {
      omit = true;
    }
    symbol += std::to_string(e.order);
    if (!omit && e.axis != ' ') symbol += e.axis;
    symbol += e.translation;
    symbol += ' ';
  }
  // A centric lattice part makes the sign of a later entry redundant.
  if (symbol[0] == '-' && std::count(symbol.begin(), symbol.end(), '-') > 1)
    symbol.erase(symbol.rfind('-'), 1);
  symbol = std::string(Trim_Right(symbol));
  return true;
}

}  // namespace

void Internal::Fill_From_Setting(SpaceGroup_Record& g, int k) {
  const auto& row = ORBX_Group_Tables::SpaceGroup_Settings_Table()[static_cast<std::size_t>(k - 1)];
  g.Group_Number = row.SG_Number;
  Set_Text(g, Group_Text::HM_Symbol, row.HM_Symbol);
  Set_Text(g, Group_Text::Hall_Symbol, row.Hall_Symbol);
  Laue_Class_Name(row.Laue_Index, g.Laue_Class);
  Point_Group_Name(row.PG_Index, g.Point_Group);
  g.Texts_Set.Note(Group_Text::Laue_Class);
  g.Texts_Set.Note(Group_Text::Point_Group);
  Set_Text(g, Group_Text::Setting_Choice, row.Setting_Note);
  for (std::size_t i = 0; i < 3; ++i) {
    g.Asym_Unit[0][i] = static_cast<float>(row.Asu_Limits[i]) / 24.0f;
    g.Asym_Unit[1][i] = static_cast<float>(row.Asu_Limits[i + 3]) / 24.0f;
  }
}

const std::vector<std::vector<Exact_Op>>& Internal::Tabulated_Groups() {
  static const std::vector<std::vector<Exact_Op>> groups = [] {
    ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
    std::vector<std::vector<Exact_Op>> g;
    for (const auto& row : ORBX_Group_Tables::SpaceGroup_Settings_Table()) {
      Hall_Result r;
      g.push_back(Interpret_Hall(row.Hall_Symbol, r) ? Expanded_Hall_Group(r)
                                                     : std::vector<Exact_Op>{});
    }
    return g;
  }();
  return groups;
}

int Internal::Tabulated_Row_Of_Group(const std::vector<Exact_Op>& group) {
  const auto& tab = Tabulated_Groups();
  const auto it = std::find(tab.begin(), tab.end(), group);
  return it == tab.end() ? 0 : static_cast<int>(it - tab.begin()) + 1;
}

namespace {

bool Hall_Symbol_Generates(std::string_view symbol, const std::vector<Exact_Op>& group) {
  Hall_Result r;
  return Interpret_Hall(symbol, r) && Expanded_Hall_Group(r) == group;
}

// The origin shift v (in 24ths) as the Hall symbol writes it, in twelfths.
std::string Origin_Shift_Text(const Int_Vector3& v) {
  auto twelfths = [](int x) { return std::to_string(x / Steps_Per_Shift_Unit); };
  return " (" + twelfths(v[0]) + " " + twelfths(v[1]) + " " + twelfths(v[2]) + ")";
}

// Origin shifts of whole twelfths (in 24ths), smallest first.
const std::vector<Int_Vector3>& Origin_Shifts() {
  static const std::vector<Int_Vector3> shifts = [] {
    std::vector<Int_Vector3> s;
    static constexpr int values[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6};
    for (int a : values)
      for (int b : values)
        for (int c : values)
          if (a != 0 || b != 0 || c != 0)
            s.push_back(
                {Steps_Per_Shift_Unit * a, Steps_Per_Shift_Unit * b, Steps_Per_Shift_Unit * c});
    std::stable_sort(s.begin(), s.end(), [](const Int_Vector3& x, const Int_Vector3& y) {
      return std::abs(x[0]) + std::abs(x[1]) + std::abs(x[2]) <
             std::abs(y[0]) + std::abs(y[1]) + std::abs(y[2]);
    });
    return s;
  }();
  return shifts;
}

}  // namespace

void Hall_Symbol_From_Operators(SpaceGroup_Record& Group, std::string* Hall) {
  const int n = Group.Reduced_Count;
  if (n < 1 || n > Max_Reduced_Operators || n > static_cast<int>(Group.Operators.size())) {
    Set_Symmetry_Error(
        " The reduced set of the group must hold 1 to 24 operators to derive its Hall symbol");
    return;
  }
  const char letter = Group.Lattice_Letter.empty() ? 'P' : Group.Lattice_Letter[0];
  const int code = Group.Centrosymmetry_Code;
  // The inversion's translation, twice the centre, on the grid of twelfths.
  const Int_Vector3 inversion =
      code == 0 ? Twelfths_In_24ths(Scaled(Group.Inversion_Centre, 2.0f)) : Int_Vector3{};
  // The reduced set on the grid of twelfths; for a centric group the
  // improper rotations are replaced by their products with the inversion.
  std::vector<Exact_Op> ops;
  for (int k = 0; k < n; ++k) {
    const Symmetry_Operator& o = Group.Operators[static_cast<std::size_t>(k)];
    Exact_Op a = To_Exact_Twelfths(o.Rotation, o.Translation);
    if (code != 1 && ORBX_Vector_Algebra::Determinant_Int3(a.R) < 0)
      a = {Negated(a.R), Residue(Difference(inversion, a.t))};
    ops.push_back(a);
  }
  std::string symbol;
  bool lossless = true;
  if (!Compose_Hall_Symbol(ops, letter, code, inversion, symbol, lossless)) {
    Set_Symmetry_Error(" Error in generators");
    return;
  }
  // The symbol must generate the group; when it does not, the group is
  // described about a shifted origin.
  const bool standard = std::string_view("PABCIRF").find(letter) != std::string_view::npos;
  bool verified = false;
  std::vector<Exact_Op> group;
  if (standard) {
    std::vector<Int_Matrix3> rots;
    std::vector<Real_Vector3> trans;
    for (int k = 0; k < n; ++k) {
      rots.push_back(Group.Operators[static_cast<std::size_t>(k)].Rotation);
      trans.push_back(Group.Operators[static_cast<std::size_t>(k)].Translation);
    }
    group = Expanded_Group(n, rots, trans, code, Group.Inversion_Centre, With_Null_Vector(letter));
    verified = Hall_Symbol_Generates(symbol, group);
    if (!verified) {
      for (const Int_Vector3& v : Origin_Shifts()) {
        std::vector<Exact_Op> shifted = ops;
        for (Exact_Op& a : shifted) a.t = Residue(Added(Difference(a.t, v), Product(a.R, v)));
        const Int_Vector3 inv = Residue(Difference(inversion, Added(v, v)));
        std::string s;
        bool exact = true;
        if (!Compose_Hall_Symbol(shifted, letter, code == 1 ? 1 : (Is_Zero(inv) ? 2 : 0), inv, s,
                                 exact) ||
            !exact)
          continue;
        s += Origin_Shift_Text(v);
        if (Hall_Symbol_Generates(s, group)) {
          symbol = s;
          verified = true;
          break;
        }
      }
    }
  }
  int k = standard && !verified ? 0 : ORBX_Group_Tables::Find_Setting_By_Composed_Hall(symbol);
  if (k == 0 && standard) {
    // The same group tabulated under another spelling of its symbol.
    k = Tabulated_Row_Of_Group(group);
    if (k != 0)
      symbol = ORBX_Group_Tables::SpaceGroup_Settings_Table()[static_cast<std::size_t>(k - 1)]
                   .Hall_Symbol;
  }
  // A symbol that does not generate the group is not given to it.
  const bool generates = k != 0 || verified || !standard;
  const std::string stored = !generates ? std::string() : symbol[0] == '-' ? symbol : " " + symbol;
  if (k != 0) {
    Fill_From_Setting(Group, k);
  } else {
    Set_Text(Group, Group_Text::HM_Symbol, "Unknown");
    Set_Text(Group, Group_Text::Setting_Choice,
             Cut_Text("User-provided generators ", SpaceGroup_Record::Setting_Choice_Width));
  }
  Set_Text(Group, Group_Text::Hall_Symbol, stored);
  if (Hall) *Hall = stored;
}

}  // namespace ORBX_Space_Groups
