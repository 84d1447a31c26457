// ORBX_Space_Groups: the Hall-symbol interpreter and the Hall symbol of a
// built group.
//
// Both work exactly on operators whose translations lie on the grid of
// twelfths of the cell edges, as Hall symbols write them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

namespace {

// ------------------------------------------------------------------ translations
// The difference d (residues in 24ths) is a lattice translation of the
// letter.
bool Lattice_Difference(char letter, const Int_Vector3& d) {
  if (Is_Zero(d)) return true;
  for (const Int_Vector3& c : Centring_In_24ths(letter))
    if (c == d) return true;
  return false;
}

// The translation letters of Hall symbols and their vectors in 24ths.
struct Translation_Symbol {
  char letter;
  Int_Vector3 v;
};
constexpr std::array<Translation_Symbol, 8> Hall_Translations = {{{'N', {12, 12, 12}},
                                                                  {'A', {12, 0, 0}},
                                                                  {'B', {0, 12, 0}},
                                                                  {'C', {0, 0, 12}},
                                                                  {'D', {6, 6, 6}},
                                                                  {'U', {6, 0, 0}},
                                                                  {'V', {0, 6, 0}},
                                                                  {'W', {0, 0, 6}}}};

// The origin shift of a Hall symbol is written in twelfths of the cell
// edges ("(0 0 1)": 1/12 along c).
constexpr int Steps_Per_Shift_Unit = ORBX_Kit::Translation_Steps / 12;

const Translation_Symbol* Find_Translation_Symbol(char c) {
  for (const auto& s : Hall_Translations)
    if (s.letter == c) return &s;
  return nullptr;
}

// ------------------------------------------------------------------ Hall matrices
enum Hall_Axis {
  Axis_None = -1,
  Axis_X = 0,
  Axis_Y = 1,
  Axis_Z = 2,
  Axis_Prime = 3,
  Axis_Double_Prime = 4,
  Axis_Star = 5
};

struct Hall_Matrix_Row {
  int order;
  int axis;
  int first;  // axis of the first rotation symbol (prime axes only), else Axis_None
  std::string_view text;
};

constexpr std::array<Hall_Matrix_Row, 23> Hall_Matrix_Rows = {{
    {1, Axis_X, Axis_None, "x,y,z"},          {1, Axis_Y, Axis_None, "x,y,z"},
    {1, Axis_Z, Axis_None, "x,y,z"},          {2, Axis_X, Axis_None, "x,-y,-z"},
    {2, Axis_Y, Axis_None, "-x,y,-z"},        {2, Axis_Z, Axis_None, "-x,-y,z"},
    {3, Axis_X, Axis_None, "x,-z,y-z"},       {3, Axis_Y, Axis_None, "-x+z,y,-x"},
    {3, Axis_Z, Axis_None, "-y,x-y,z"},       {3, Axis_Star, Axis_None, "z,x,y"},
    {4, Axis_X, Axis_None, "x,-z,y"},         {4, Axis_Y, Axis_None, "z,y,-x"},
    {4, Axis_Z, Axis_None, "-y,x,z"},         {6, Axis_X, Axis_None, "x,y-z,y"},
    {6, Axis_Y, Axis_None, "z,y,-x+z"},       {6, Axis_Z, Axis_None, "x-y,x,z"},
    {2, Axis_Prime, Axis_X, "-x,-z,-y"},      {2, Axis_Prime, Axis_Y, "-z,-y,-x"},
    {2, Axis_Prime, Axis_Z, "-y,-x,-z"},      {2, Axis_Prime, Axis_Star, "-y,-x,-z"},
    {2, Axis_Double_Prime, Axis_X, "-x,z,y"}, {2, Axis_Double_Prime, Axis_Y, "z,-y,x"},
    {2, Axis_Double_Prime, Axis_Z, "y,x,-z"},
}};

bool Hall_Rotation(int order, int axis, int first, Int_Matrix3& r) {
  static const std::array<Int_Matrix3, 23> matrices = [] {
    std::array<Int_Matrix3, 23> m{};
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = Rotation_From_Text(Hall_Matrix_Rows[k].text);
    return m;
  }();
  const bool primed = axis == Axis_Prime || axis == Axis_Double_Prime;
  for (std::size_t k = 0; k < Hall_Matrix_Rows.size(); ++k) {
    const Hall_Matrix_Row& row = Hall_Matrix_Rows[k];
    if (row.order == order && row.axis == axis && (!primed || row.first == first)) {
      r = matrices[k];
      return true;
    }
  }
  return false;
}

int Hall_Axis_Of(char c) {
  switch (c) {
    case 'X':
      return Axis_X;
    case 'Y':
      return Axis_Y;
    case 'Z':
      return Axis_Z;
    case '\'':
      return Axis_Prime;
    case '"':
      return Axis_Double_Prime;
    case '*':
      return Axis_Star;
    default:
      return Axis_None;
  }
}

// ------------------------------------------------------------------ interpretation
struct Hall_Result {
  char letter = ' ';
  int lattice_index = 0;
  int centre_code = 1;
  Int_Vector3 inversion{};  // translation of the inversion in 24ths
  int tokens = 0;
  std::vector<Exact_Op> ops;  // the reduced set
  std::string error;
};

}  // namespace

// A translation component of 1/2 (12), 2/3 (16) or 1/3 (8) or more is one
// the centring vector can be taken off.
Int_Vector3 Internal::Reduce_By_Centring(char letter, const Int_Vector3& t, bool& discard) {
  discard = false;
  auto off = [&](const Int_Vector3& g) { return Residue(Difference(t, g)); };
  switch (letter) {
    case 'A':
      if (t[1] >= 12 && t[2] >= 12) {
        const Int_Vector3 r = off({0, 12, 12});
        discard = r[1] == 0 && r[2] == 0;
        return r;
      }
      break;
    case 'B':
      if (t[0] >= 12 && t[2] >= 12) {
        const Int_Vector3 r = off({12, 0, 12});
        discard = r[0] == 0 && r[2] == 0;
        return r;
      }
      break;
    case 'C':
      if (t[0] >= 12 && t[1] >= 12) {
        const Int_Vector3 r = off({12, 12, 0});
        discard = r[0] == 0 && r[1] == 0;
        return r;
      }
      break;
    case 'I':
      if (t[0] >= 12 && t[1] >= 12 && t[2] >= 12) {
        const Int_Vector3 r = off({12, 12, 12});
        discard = Is_Zero(r);
        return r;
      }
      break;
    case 'R':
      if (t[0] >= 16 && t[1] >= 8 && t[2] >= 8) {
        const Int_Vector3 r = off({16, 8, 8});
        discard = Is_Zero(r);
        return r;
      }
      if (t[0] >= 8 && t[0] < 16 && t[1] >= 16 && t[2] >= 16) {
        const Int_Vector3 r = off({8, 16, 16});
        discard = Is_Zero(r);
        return r;
      }
      break;
    case 'F': {
      Int_Vector3 r = t;
      bool applied = true;
      if (t[1] >= 12 && t[2] >= 12)
        r = off({0, 12, 12});
      else if (t[1] >= 12 && t[2] < 12 && t[0] >= 12)
        r = off({12, 12, 0});
      else if (t[1] < 12 && t[0] >= 12 && t[2] >= 12)
        r = off({12, 0, 12});
      else
        applied = false;
      discard = applied && Is_Zero(r);
      return r;
    }
    default:
      break;
  }
  return t;
}

namespace {

bool Hall_Fail(Hall_Result& r, std::string message) {
  r.error = std::move(message);
  return false;
}

// The origin shift "(0 0 1)" or "(001)": three components in twelfths,
// given in 24ths.
bool Read_Origin_Shift(std::string_view s, Int_Vector3& v, Hall_Result& r, std::string_view whole) {
  const std::string bad = " Wrong origin shift in the Hall symbol: " + std::string(whole);
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return Hall_Fail(r, bad);
  const std::string_view in = Trim(s.substr(1, s.size() - 2));
  std::vector<std::string_view> parts;
  for (std::size_t p = 0; p < in.size();) {
    const std::size_t e = std::min(in.find(' ', p), in.size());
    if (e > p) parts.push_back(in.substr(p, e - p));
    p = e + 1;
  }
  v = {};
  if (parts.size() == 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      int x = 0;
      std::size_t i = parts[k][0] == '-' || parts[k][0] == '+' ? 1 : 0;
      if (i >= parts[k].size()) return Hall_Fail(r, bad);
      for (; i < parts[k].size(); ++i) {
        if (parts[k][i] < '0' || parts[k][i] > '9') return Hall_Fail(r, bad);
        x = x * 10 + (parts[k][i] - '0');
        if (x > 1000) return Hall_Fail(r, bad);
      }
      v[k] = Steps_Per_Shift_Unit * (parts[k][0] == '-' ? -x : x);
    }
    return true;
  }
  if (parts.size() == 1) {  // one digit per component, "-" before a negative one
    int k = 0, sign = 1;
    for (char c : parts[0]) {
      if (c == '-') {
        sign = -1;
        continue;
      }
      if (c < '0' || c > '9' || k >= 3) return Hall_Fail(r, bad);
      v[static_cast<std::size_t>(k++)] = Steps_Per_Shift_Unit * sign * (c - '0');
      sign = 1;
    }
    if (k == 3) return true;
  }
  return Hall_Fail(r, bad);
}

// One rotation symbol of a Hall symbol ("-4bw", "31", "2\"c").
bool Read_Rotation_Token(std::string_view tok, int k, int first_order, int first_axis, Exact_Op& g,
                         int& order, int& axis, Hall_Result& r, std::string_view whole) {
  const std::string tail = " in the Hall symbol: " + std::string(whole);
  std::size_t i = 0;
  const bool negative = tok[0] == '-';
  if (negative) ++i;
  if (i >= tok.size() || std::string_view("12346").find(tok[i]) == std::string_view::npos)
    return Hall_Fail(r, " Wrong rotation order " + std::string(tok) + tail);
  order = tok[i++] - '0';
  axis = Axis_None;
  Int_Vector3 tr{};
  int screw = 0;
  for (; i < tok.size(); ++i) {
    const char c = tok[i];
    if (const int a = Hall_Axis_Of(c); a != Axis_None) {
      if (axis != Axis_None)
        return Hall_Fail(r, " More than one axis in " + std::string(tok) + tail);
      axis = a;
    } else if (const Translation_Symbol* s = Find_Translation_Symbol(c)) {
      tr = Added(tr, s->v);
    } else if (c >= '1' && c <= '5') {
      if (order != 3 && order != 4 && order != 6)
        return Hall_Fail(
            r, " A screw component needs a 3-, 4- or 6-fold axis: " + std::string(tok) + tail);
      if (screw != 0 || c - '0' >= order)
        return Hall_Fail(r, " Wrong screw component in " + std::string(tok) + tail);
      screw = c - '0';
    } else {
      return Hall_Fail(r, std::string(" Invalid character ") + c + tail);
    }
  }
  if (axis == Axis_None) {
    if (k == 1)
      axis = Axis_Z;
    else if (k == 2)
      axis = order == 2 && (first_order == 3 || first_order == 6) ? Axis_Prime : Axis_X;
    else if (k == 3)
      axis = order == 3 ? Axis_Star : Axis_X;
    else
      axis = Axis_X;
  }
  if (screw != 0) {
    if (axis > Axis_Z)
      return Hall_Fail(r,
                       " A screw component needs the axis x, y or z: " + std::string(tok) + tail);
    // A screw n of an m-fold axis translates by n/m of the axis.
    const int step = ORBX_Kit::Translation_Steps / order;
    tr[static_cast<std::size_t>(axis)] += step * screw;
  }
  Int_Matrix3 m{};
  if (!Hall_Rotation(order, axis, first_axis, m))
    return Hall_Fail(r, " Rotation axis not allowed for this order: " + std::string(tok) + tail);
  g = {negative ? Negated(m) : m, Residue(tr)};
  return true;
}

// The reduced set of a list of generators: the identity, the generators,
// their powers and the products, each modulo the lattice.
bool Close_Hall_Group(const std::vector<Exact_Op>& gens, bool identity_only, Hall_Result& r) {
  const char letter = r.letter;
  std::vector<Exact_Op>& list = r.ops;
  list.assign(1, Exact_Op{});
  auto exact = [&](const Exact_Op& a) {
    return std::find(list.begin(), list.end(), a) != list.end();
  };
  // An operator whose rotation is in the list already: known when the two
  // differ by a lattice translation; otherwise the symbol describes no space
  // group of its lattice.
  bool inconsistent = false;
  auto known_rotation = [&](const Exact_Op& a) {
    for (const Exact_Op& e : list) {
      if (e.R != a.R) continue;
      if (Lattice_Difference(letter, Residue(Difference(a.t, e.t)))) return true;
      inconsistent = true;
      return true;
    }
    return false;
  };
  const std::string outside =
      " The Hall symbol generates translations outside its lattice: not a space group";
  if (!identity_only) {
    for (const Exact_Op& g : gens) {
      if (known_rotation(g)) {
        if (inconsistent) return Hall_Fail(r, outside);
        continue;
      }
      if (static_cast<int>(list.size()) >= Max_Reduced_Operators)
        return Hall_Fail(r, " Dimension of Table exceeded (I)");
      list.push_back(g);
    }
    // Powers of each generator.
    for (const Exact_Op& g : gens) {
      const int type = Rotation_Type(g.R);
      const int n = type == -1 ? 2 : type == -3 ? 6 : std::abs(type);
      Exact_Op previous = g;
      for (int p = 1; p < n; ++p) {
        const Exact_Op power = p == 1 ? g : Compose(previous, g);
        previous = power;
        if (exact(power)) continue;
        bool discard = false;
        const Exact_Op reduced{power.R, Reduce_By_Centring(letter, power.t, discard)};
        if (discard) continue;
        if (known_rotation(reduced)) {
          if (inconsistent) return Hall_Fail(r, outside);
          continue;
        }
        if (static_cast<int>(list.size()) >= Max_Reduced_Operators)
          return Hall_Fail(r, " Dimension of Table exceeded (I)");
        list.push_back(reduced);
        previous = reduced;
      }
    }
  }
  // Products, until a sweep adds nothing.  The rotations of the list are
  // kept as packed keys for the search (each rotation occurs once).
  // A small open-addressing table from rotation keys to list entries.
  constexpr std::uint32_t slots = 64;
  std::array<int, slots> where;
  where.fill(-1);
  auto slot_of = [&](std::uint32_t key, const Int_Matrix3& R) {
    std::uint32_t h = (key * 2654435761u) >> 26;
    while (where[h] >= 0 && list[static_cast<std::size_t>(where[h])].R != R)
      h = (h + 1) & (slots - 1);
    return h;
  };
  for (std::size_t e = 0; e < list.size(); ++e)
    where[slot_of(Rotation_Key(list[e].R), list[e].R)] = static_cast<int>(e);
  auto add = [&](const Exact_Op& p0, bool& added) {
    bool unused = false;
    const Exact_Op p{p0.R, Reduce_By_Centring(letter, p0.t, unused)};
    const std::uint32_t h = slot_of(Rotation_Key(p.R), p.R);
    if (where[h] >= 0) {
      if (Lattice_Difference(letter,
                             Residue(Difference(p.t, list[static_cast<std::size_t>(where[h])].t))))
        return true;
      return Hall_Fail(r, outside);
    }
    if (static_cast<int>(list.size()) >= Max_Reduced_Operators)
      return Hall_Fail(r, " Dimension of Table exceeded (II)");
    where[h] = static_cast<int>(list.size());
    list.push_back(p);
    added = true;
    return true;
  };
  // The sweeps form the products i.j with i <= j; a sweep repeats those of
  // the earlier sweeps, known by then, so only pairs with an entry added
  // since are formed.  The list is complete when it is also closed under
  // multiplication by every generator from the left.
  std::size_t done = 0;
  while (true) {
    bool added = false;
    const std::size_t c = list.size();
    // (Entry 0 is the identity: its products are known.)
    for (std::size_t i = 1; i < c; ++i)
      for (std::size_t j = std::max({i, done, std::size_t{1}}); j < c; ++j)
        if (!add(Compose(list[i], list[j]), added)) return false;
    done = c;
    if (added) continue;
    for (const Exact_Op& g : identity_only ? std::vector<Exact_Op>{} : gens)
      for (std::size_t i = 1; i < c; ++i)
        if (!add(Compose(g, list[i]), added)) return false;
    if (!added) break;
  }
  return true;
}

// The lattice letter of a Hall symbol that does not begin with "-".
char Leading_Letter(std::string_view main) { return main.empty() ? ' ' : main[0]; }

bool Interpret_Hall(std::string_view text, Hall_Result& r) {
  r = Hall_Result{};
  const std::string s = ORBX_Text::Upper_Case_Copy(Trim(text));
  if (s.empty()) return Hall_Fail(r, " Empty Hall symbol");
  const std::size_t paren = s.find('(');
  std::string_view main = Trim_Right(std::string_view(s).substr(0, paren));
  const std::string_view shift =
      paren == std::string::npos ? std::string_view{} : std::string_view(s).substr(paren);
  std::size_t pos = 0;
  bool inversion_part = false;
  if (s[0] == '-') {
    r.centre_code = 2;
    pos = 1;
  } else {
    // An inversion off the origin, written last: "-1" and translation letters.
    const std::size_t q = main.rfind(" -1");
    if (q != std::string_view::npos) {
      Int_Vector3 v{};
      for (char c : main.substr(q + 3)) {
        const Translation_Symbol* t = Find_Translation_Symbol(c);
        if (!t)
          return Hall_Fail(r, std::string(" Invalid character ") + c + " in the Hall symbol: " + s);
        v = Added(v, t->v);
      }
      // An inversion translated by a lattice vector is the inversion at the origin.
      r.inversion =
          Lattice_Difference(Leading_Letter(main), Residue(v)) ? Int_Vector3{} : Residue(v);
      r.centre_code = Is_Zero(r.inversion) ? 2 : 0;
      main = Trim_Right(main.substr(0, q));
      inversion_part = true;
    }
  }
  if (pos >= main.size()) return Hall_Fail(r, " IBRAVL is Equal Zero");
  r.letter = main[pos];
  const std::size_t li = std::string_view("PABCIRF").find(r.letter);
  if (li == std::string_view::npos) return Hall_Fail(r, " IBRAVL is Equal Zero");
  r.lattice_index = static_cast<int>(li) + 1;
  std::string_view rest = main.substr(pos + 1);
  if (!rest.empty() && rest[0] != ' ')
    return Hall_Fail(r, " The lattice letter must be followed by a blank in the Hall symbol: " + s);
  // Rotation symbols.
  std::vector<Exact_Op> gens;
  int first_order = 0, first_axis = Axis_None, k = 0;
  bool identity_only = false;
  if (!rest.empty()) rest.remove_prefix(1);
  while (!rest.empty()) {
    const std::size_t e = std::min(rest.find(' '), rest.size());
    const std::string_view tok = rest.substr(0, e);
    if (tok.empty())
      return Hall_Fail(r, " The parts of a Hall symbol are separated by single blanks: " + s);
    if (++k > 4) return Hall_Fail(r, " More than four rotation symbols in the Hall symbol: " + s);
    Exact_Op g;
    int order = 0, axis = Axis_None;
    if (!Read_Rotation_Token(tok, k, first_order, first_axis, g, order, axis, r, s)) return false;
    if (k == 1) {
      first_order = order;
      first_axis = axis;
      identity_only = order == 1 && Is_Zero(g.t);
    } else {
      identity_only = false;
    }
    gens.push_back(g);
    rest.remove_prefix(std::min(e + 1, rest.size()));
  }
  r.tokens = k;
  if (k == 0 && !inversion_part) return Hall_Fail(r, " The Hall symbol has no rotation part: " + s);
  if (!shift.empty()) {
    Int_Vector3 v{};
    if (!Read_Origin_Shift(shift, v, r, s)) return false;
    // The symbol's matrices act about the shifted origin.
    for (Exact_Op& g : gens) g.t = Residue(Added(Difference(g.t, Product(g.R, v)), v));
    if (r.centre_code != 1) {
      r.inversion = Residue(Added(r.inversion, Added(v, v)));
      if (Lattice_Difference(r.letter, r.inversion)) r.inversion = {};
      r.centre_code = Is_Zero(r.inversion) ? 2 : 0;
    }
  }
  if (!Close_Hall_Group(gens, identity_only, r)) return false;
  // An inversion among the products: kept apart from the reduced set.
  const auto inv = std::find_if(r.ops.begin(), r.ops.end(),
                                [](const Exact_Op& a) { return Is_Minus_Identity(a.R); });
  if (inv != r.ops.end()) {
    const Int_Vector3 t = inv->t;
    if (r.centre_code != 1 && !Lattice_Difference(r.letter, Residue(Difference(t, r.inversion))))
      return Hall_Fail(
          r, " The Hall symbol generates translations outside its lattice: not a space group");
    if (r.centre_code == 1) {
      r.inversion = Lattice_Difference(r.letter, t) ? Int_Vector3{} : t;
      r.centre_code = Is_Zero(r.inversion) ? 2 : 0;
    }
    r.ops = One_Per_Inversion_Pair(r.ops);
  }
  return true;
}

// Every operator of an interpreted group, sorted.
std::vector<Exact_Op> Expanded_Hall_Group(const Hall_Result& r) {
  std::vector<Int_Matrix3> rots;
  std::vector<Real_Vector3> trans;
  for (const Exact_Op& a : r.ops) {
    rots.push_back(a.R);
    trans.push_back(From_Counts(a.t));
  }
  return Expanded_Group(static_cast<int>(rots.size()), rots, trans, r.centre_code,
                        Centre_Of_Inversion(r.inversion), With_Null_Vector(r.letter));
}

}  // namespace

void Group_From_Hall(int& Crystal_Index, int& Centre_Code, int& Lattice_Index, int& Operator_Count,
                     std::span<Int_Matrix3> Rotations, std::span<Real_Vector3> Translations,
                     std::string& Lattice_Pair, Real_Vector3& Centre, int& Token_Count,
                     std::string_view Hall_Text) {
  Crystal_Index = 0;
  Lattice_Index = 0;
  Operator_Count = 0;
  Centre_Code = 1;
  Lattice_Pair = "  ";
  Centre = {0.0f, 0.0f, 0.0f};
  Token_Count = 1;
  Reset_Symmetry_Error();
  if (!Arrays_Hold_A_Group(Rotations, Translations)) return;
  // The entries a space group can fill are cleared.
  std::fill(Rotations.begin(), Rotations.begin() + Max_Reduced_Operators, Int_Matrix3{});
  std::fill(Translations.begin(), Translations.begin() + Max_Reduced_Operators, Real_Vector3{});
  Hall_Result r;
  const bool ok = Interpret_Hall(Hall_Text, r);
  Lattice_Index = r.lattice_index;
  if (!ok) {
    Set_Symmetry_Error(r.error);
    return;
  }
  Centre_Code = r.centre_code;
  if (r.centre_code == 0) Centre = Centre_Of_Inversion(r.inversion);
  Operator_Count = static_cast<int>(r.ops.size());
  for (std::size_t k = 0; k < r.ops.size(); ++k) {
    Rotations[k] = r.ops[k].R;
    Translations[k] = From_Counts(r.ops[k].t);
  }
  Token_Count = r.tokens;
  char family = ' ';
  Crystal_System_From_Rotations(Operator_Count, Rotations, Crystal_Index, family);
  if (Symmetry_Error) return;
  Lattice_Pair = std::string(1, family) + r.letter;
  Lattice_Centring_Vectors(std::string(1, r.letter));
}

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
  g.HM_Symbol = row.HM_Symbol;
  g.Hall_Symbol = row.Hall_Symbol;
  Laue_Class_Name(row.Laue_Index, g.Laue_Class);
  Point_Group_Name(row.PG_Index, g.Point_Group);
  g.Setting_Choice = row.Setting_Note;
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
    const auto& tab = Tabulated_Groups();
    for (std::size_t i = 0; i < tab.size() && k == 0; ++i)
      if (tab[i] == group) k = static_cast<int>(i) + 1;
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
    Group.HM_Symbol = "Unknown";
    Group.Setting_Choice =
        Cut_Text("User-provided generators ", SpaceGroup_Record::Setting_Choice_Width);
  }
  Group.Hall_Symbol = stored;
  if (Hall) *Hall = stored;
}

}  // namespace ORBX_Space_Groups
