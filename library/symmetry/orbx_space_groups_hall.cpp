// ORBX_Space_Groups: the Hall-symbol interpreter: the reduced set of the
// group a Hall symbol names.
//
// It works exactly on operators whose translations lie on the grid of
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

// Compares the character exactly, so it relies on Interpret_Hall having upper-cased the symbol.
// The result points into the table itself, which is why the loop runs by reference; null means the
// character is no translation letter, and both callers turn that into an error or try another
// meaning.
const Translation_Symbol* Find_Translation_Symbol(char c) {
  for (const auto& s : Hall_Translations)
    if (s.letter == c) return &s;
  return nullptr;
}

// ------------------------------------------------------------------ Hall matrices
enum Hall_Axis {
  // Stands for "no axis given" while a token is read, and in the table for rows whose matrix does
  // not depend on the first symbol.
  Axis_None = -1,
  // X, Y and Z must stay 0, 1 and 2: Read_Rotation_Token uses the value as the index of the
  // translation component a screw moves along.
  Axis_X = 0,
  Axis_Y = 1,
  Axis_Z = 2,
  // The diagonal axes must stay above Axis_Z, because the screw check tells them from the cell
  // axes with a plain "axis > Axis_Z".
  Axis_Prime = 3,
  Axis_Double_Prime = 4,
  Axis_Star = 5
};

// One proper rotation, found by its order and axis. Improper operators have no rows:
// Read_Rotation_Token negates the matrix when the token starts with "-".
struct Hall_Matrix_Row {
  int order;
  int axis;
  int first;  // axis of the first rotation symbol (prime axes only), else Axis_None
  std::string_view text;
};

// A combination without a row, such as a 4-fold along a diagonal, is thereby forbidden. The row
// count is repeated in Hall_Rotation's matrix array, and the two must change together.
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

// Looks up the matrix of a proper rotation; false leaves r untouched. For a primed axis the first
// symbol's axis must match too: order 2 on ' gives "-y,-x,-z" after a first axis z, but "-x,-z,-y"
// after x.
bool Hall_Rotation(int order, int axis, int first, Int_Matrix3& r) {
  // The texts are parsed once, on the first call, into an array parallel to the table, so that
  // index k names the same rotation in both.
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

// Expects upper-case letters. Axis_None is no error here: the caller goes on to try the character
// as a translation letter or a screw digit.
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

}  // namespace

// A translation component of 1/2 (12), 2/3 (16) or 1/3 (8) or more is one
// the centring vector can be taken off.
Int_Vector3 Internal::Reduce_By_Centring(char letter, const Int_Vector3& t, bool& discard) {
  // Expects components already reduced to 0..23. The result is not a unique representative: under
  // F, (12,12,12) becomes (12,0,0), yet (0,12,0) stays as it is although the two differ by the
  // lattice vector (12,12,0). Translations must therefore be compared with Lattice_Difference, not
  // for equality.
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
        // With I, (18,12,12) becomes (6,0,0) and is kept, while (12,12,12) becomes zero and sets
        // discard.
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
      // The second R vector, (8,16,16). The bound t[0] < 16 keeps this case apart from the one
      // above, which takes off (16,8,8).
      if (t[0] >= 8 && t[0] < 16 && t[1] >= 16 && t[2] >= 16) {
        const Int_Vector3 r = off({8, 16, 16});
        discard = Is_Zero(r);
        return r;
      }
      break;
    case 'F': {
      // At most one face vector is taken off, the first whose two components both reach 12:
      // (12,18,12) loses (0,12,12) and becomes (12,6,0).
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
      // Without the applied flag a translation that was zero from the start would be reported as a
      // discarded centring vector.
      discard = applied && Is_Zero(r);
      return r;
    }
    default:
      break;
  }
  return t;
}

namespace {

// Returns false so that a parser can record the message and leave in one statement.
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
  // Splits at blanks. A run of blanks gives no empty part, because a part is stored when e > p;
  // the later access to parts[k][0] depends on that.
  for (std::size_t p = 0; p < in.size();) {
    const std::size_t e = std::min(in.find(' ', p), in.size());
    if (e > p) parts.push_back(in.substr(p, e - p));
    p = e + 1;
  }
  v = {};
  if (parts.size() == 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      int x = 0;
      // Skips one leading sign; a part that is nothing but a sign fails on the next line.
      std::size_t i = parts[k][0] == '-' || parts[k][0] == '+' ? 1 : 0;
      if (i >= parts[k].size()) return Hall_Fail(r, bad);
      for (; i < parts[k].size(); ++i) {
        if (parts[k][i] < '0' || parts[k][i] > '9') return Hall_Fail(r, bad);
        x = x * 10 + (parts[k][i] - '0');
        // Tested after each digit, so x cannot overflow however long the number is.
        if (x > 1000) return Hall_Fail(r, bad);
      }
      v[k] = Steps_Per_Shift_Unit * (parts[k][0] == '-' ? -x : x);
    }
    return true;
  }
  // In the compact form "0-11" reads as 0, -1, 1. The sign returns to plus after each digit, and
  // fewer or more than three digits are an error.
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
  // The caller has already rejected empty tokens, so tok[0] exists. The sign is set aside here and
  // applied to the finished matrix at the end.
  const bool negative = tok[0] == '-';
  if (negative) ++i;
  if (i >= tok.size() || std::string_view("12346").find(tok[i]) == std::string_view::npos)
    return Hall_Fail(r, " Wrong rotation order " + std::string(tok) + tail);
  // The first digit is the order and a later one is the screw: "31" is a 3-fold axis with screw
  // component 1.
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
      // Letters add up, so several may follow one rotation; the sum is reduced to the cell once
      // the screw part has been added.
      tr = Added(tr, s->v);
    } else if (c >= '1' && c <= '5') {
      if (order != 3 && order != 4 && order != 6)
        return Hall_Fail(
            r, " A screw component needs a 3-, 4- or 6-fold axis: " + std::string(tok) + tail);
      // A screw of 0 means none seen yet, so a second digit is refused, as is one not below the
      // order, such as "44".
      if (screw != 0 || c - '0' >= order)
        return Hall_Fail(r, " Wrong screw component in " + std::string(tok) + tail);
      screw = c - '0';
    } else {
      return Hall_Fail(r, std::string(" Invalid character ") + c + tail);
    }
  }
  if (axis == Axis_None) {
    // The default axis depends on the position in the symbol and on what came first. In "P 3 2"
    // the second symbol becomes 2' and, with first axis z, takes "-y,-x,-z"; in "P 2 2 3" the
    // third takes the body diagonal, "z,x,y".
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
    // With 24 steps to the cell edge, "61" adds 4 along the axis (1/6) and "42" adds 12 (1/2).
    tr[static_cast<std::size_t>(axis)] += step * screw;
  }
  Int_Matrix3 m{};
  // A face diagonal on the first symbol is taken about z, the first
  // symbol's own default axis ("-P 2'c": the two-fold along a-b).
  if (!Hall_Rotation(order, axis, k == 1 ? Axis_Z : first_axis, m))
    return Hall_Fail(r, " Rotation axis not allowed for this order: " + std::string(tok) + tail);
  // The minus sign acts on the rotation part alone; the translation keeps its sign. Residue brings
  // the sum of letters and screw back into the cell.
  g = {negative ? Negated(m) : m, Residue(tr)};
  return true;
}

// The reduced set of a list of generators: the identity, the generators,
// their powers and the products, each modulo the lattice.
bool Close_Hall_Group(const std::vector<Exact_Op>& gens, bool identity_only, Hall_Result& r) {
  // The list is r.ops itself, so a failure leaves it partly filled. It holds each rotation at most
  // once, with the identity at entry 0, and the later steps rely on both.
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
  // Returns true for a contradiction as well, so the caller must look at inconsistent before it
  // treats the operator as already present.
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
      // The number of powers before the identity returns. For -1 and -3 it is twice the rotation's
      // order, 2 and 6, since an odd number of inversions is left over after one turn; for the
      // other types it is the absolute value.
      const int n = type == -1 ? 2 : type == -3 ? 6 : std::abs(type);
      Exact_Op previous = g;
      for (int p = 1; p < n; ++p) {
        const Exact_Op power = p == 1 ? g : Compose(previous, g);
        previous = power;
        if (exact(power)) continue;
        bool discard = false;
        const Exact_Op reduced{power.R, Reduce_By_Centring(letter, power.t, discard)};
        // The test looks at the translation and not at the rotation, so a power other than the
        // identity can be skipped too. Under I, the 4-fold about z with (0,12,6) has a square with
        // (12,12,12), which is dropped here; the sweeps form it again as g.g and add it with
        // translation zero.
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
  // Holds indices into the list, not pointers, because the list may move as it grows; -1 marks a
  // free slot.
  std::array<int, slots> where;
  where.fill(-1);
  auto slot_of = [&](std::uint32_t key, const Int_Matrix3& R) {
    // The product wraps at 32 bits and its top six bits give a slot from 0 to 63. The shift and
    // the mask below both depend on 64 slots, and the table must stay larger than
    // Max_Reduced_Operators, or a search for a new rotation could find no free slot and run
    // forever.
    std::uint32_t h = (key * 2654435761u) >> 26;
    // Compares the whole matrix, so two rotations that land on the same slot are still kept apart.
    while (where[h] >= 0 && list[static_cast<std::size_t>(where[h])].R != R)
      h = (h + 1) & (slots - 1);
    return h;
  };
  for (std::size_t e = 0; e < list.size(); ++e)
    where[slot_of(Rotation_Key(list[e].R), list[e].R)] = static_cast<int>(e);
  // Adds a product unless its rotation is known. A known rotation must agree modulo the lattice;
  // if it does not, the result is false and the whole closure fails. The flag added is set but not
  // cleared here, so it gathers the outcome of a whole sweep.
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
    // The size is frozen for the sweep, and entries appended meanwhile wait for the next one. With
    // done = 3 and c = 4 the new pairs are (1,3), (2,3) and (3,3).
    const std::size_t c = list.size();
    // (Entry 0 is the identity: its products are known.)
    for (std::size_t i = 1; i < c; ++i)
      for (std::size_t j = std::max({i, done, std::size_t{1}}); j < c; ++j)
        if (!add(Compose(list[i], list[j]), added)) return false;
    done = c;
    // Left multiplication by the generators is tried once the pair sweep adds nothing. It covers
    // products whose left factor stands later in the list, which i <= j leaves out; anything it
    // adds starts another sweep.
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

}  // namespace

bool Internal::Interpret_Hall(std::string_view text, Hall_Result& r) {
  r = Hall_Result{};
  const std::string s = ORBX_Text::Upper_Case_Copy(Trim(text));
  if (s.empty()) return Hall_Fail(r, " Empty Hall symbol");
  // The pieces below are views into s, which must therefore stay unchanged to the end. Without a
  // parenthesis, npos as the length makes the main part the whole text.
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
    // Everything after the last " -1" must be translation letters. The piece is then cut off, so
    // that the token loop does not take it for a rotation symbol.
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
  if (pos >= main.size()) return Hall_Fail(r, No_Lattice_Letter_Message);
  r.letter = main[pos];
  const std::size_t li = std::string_view("PABCIRF").find(r.letter);
  if (li == std::string_view::npos) return Hall_Fail(r, No_Lattice_Letter_Message);
  // Counted from 1 in the order of the letters above: P is 1, A is 2, F is 7. It is set before the
  // rotation symbols are read, so it survives an error in them.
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
      // True for a lone symbol of order 1 without translation, as in "P 1": the closure then stops
      // at the identity. A second symbol clears it.
      identity_only = order == 1 && Is_Zero(g.t);
    } else {
      identity_only = false;
    }
    gens.push_back(g);
    // The last token has no blank after it, so the length to remove is limited to what is left.
    rest.remove_prefix(std::min(e + 1, rest.size()));
  }
  r.tokens = k;
  // "P" alone is refused, but "P -1" is complete: its inversion has been cut off and no token
  // remains.
  if (k == 0 && !inversion_part) return Hall_Fail(r, " The Hall symbol has no rotation part: " + s);
  // Moving the origin by v turns a translation t into t - Rv + v. A 2-fold about z with t = 0 and
  // v = (2,0,0) gets (4,0,0), which puts its axis at x = 2.
  if (!shift.empty()) {
    Int_Vector3 v{};
    if (!Read_Origin_Shift(shift, v, r, s)) return false;
    // The symbol's matrices act about the shifted origin.
    for (Exact_Op& g : gens) g.t = Residue(Added(Difference(g.t, Product(g.R, v)), v));
    // The same rule with R = -1 adds 2v. A shift can thus move an inversion off the origin or
    // bring it back, so the code is worked out again.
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
    // An inversion known from the symbol and one produced by the generators must agree modulo the
    // lattice; two different ones would multiply to a translation outside it.
    if (r.centre_code != 1 && !Lattice_Difference(r.letter, Residue(Difference(t, r.inversion))))
      return Hall_Fail(
          r, " The Hall symbol generates translations outside its lattice: not a space group");
    // The symbol named no inversion but its generators make one: in "P -3" the third power of -3
    // is the inversion. Its six operators then shrink to three, with centre_code 2 for the rest.
    if (r.centre_code == 1) {
      r.inversion = Lattice_Difference(r.letter, t) ? Int_Vector3{} : t;
      r.centre_code = Is_Zero(r.inversion) ? 2 : 0;
    }
    r.ops = One_Per_Inversion_Pair(r.ops);
  }
  return true;
}

// Needs the result of a successful Interpret_Hall. Counts turn into real translations at this late
// point, so that the closure itself works on integers.
std::vector<Exact_Op> Internal::Expanded_Hall_Group(const Hall_Result& r) {
  std::vector<Int_Matrix3> rots;
  std::vector<Real_Vector3> trans;
  for (const Exact_Op& a : r.ops) {
    rots.push_back(a.R);
    trans.push_back(From_Counts(a.t));
  }
  return Expanded_Group(static_cast<int>(rots.size()), rots, trans, r.centre_code,
                        Centre_Of_Inversion(r.inversion), With_Null_Vector(r.letter));
}

void Group_From_Hall(int& Crystal_Index, int& Centre_Code, int& Lattice_Index, int& Operator_Count,
                     std::span<Int_Matrix3> Rotations, std::span<Real_Vector3> Translations,
                     std::string& Lattice_Pair, Real_Vector3& Centre, int& Token_Count,
                     std::string_view Hall_Text) {
  // Every output gets its default before anything can fail, so a caller that finds an error set
  // sees no values left from an earlier call.
  Crystal_Index = 0;
  Lattice_Index = 0;
  Operator_Count = 0;
  Centre_Code = 1;
  Lattice_Pair = "  ";
  Centre = {0.0f, 0.0f, 0.0f};
  Token_Count = 1;
  Reset_Symmetry_Error();
  // Must come before the fills, which write Max_Reduced_Operators entries without looking at the
  // size of the spans.
  if (!Arrays_Hold_A_Group(Rotations, Translations)) return;
  // The entries a space group can fill are cleared.
  std::fill(Rotations.begin(), Rotations.begin() + Max_Reduced_Operators, Int_Matrix3{});
  std::fill(Translations.begin(), Translations.begin() + Max_Reduced_Operators, Real_Vector3{});
  Hall_Result r;
  const bool ok = Interpret_Hall(Hall_Text, r);
  // Handed over even on failure, so the lattice index is known when the letter was read and a
  // later part was wrong.
  Lattice_Index = r.lattice_index;
  if (!ok) {
    Set_Symmetry_Error(r.error);
    return;
  }
  Centre_Code = r.centre_code;
  // For the other two codes the centre keeps the zero set above.
  if (r.centre_code == 0) Centre = Centre_Of_Inversion(r.inversion);
  Operator_Count = static_cast<int>(r.ops.size());
  // Close_Hall_Group keeps the list within Max_Reduced_Operators, so these writes stay inside the
  // entries cleared above.
  for (std::size_t k = 0; k < r.ops.size(); ++k) {
    Rotations[k] = r.ops[k].R;
    Translations[k] = From_Counts(r.ops[k].t);
  }
  Token_Count = r.tokens;
  char family = ' ';
  Crystal_System_From_Rotations(Operator_Count, Rotations, Crystal_Index, family);
  // If the crystal system cannot be found, the operators already written stay in place and
  // Lattice_Pair remains two blanks.
  if (Symmetry_Error) return;
  Lattice_Pair = std::string(1, family) + r.letter;
  Lattice_Centring_Vectors(std::string(1, r.letter));
}

}  // namespace ORBX_Space_Groups
