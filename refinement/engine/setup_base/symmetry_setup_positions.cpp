// Symmetry constraints on the coordinates of an atom: the location texts of
// the stabilizer's symmetry elements ("x,0,z" for a mirror, "0,0,z" for an
// axis) reduced to one symbol per coordinate, and the codewords that
// follow from them.
#include <cmath>
#include <string>

#include "engine/setup_base/codewords.h"
#include "engine/setup_base/symmetry_setup.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

namespace sg = ORBX_Space_Groups;

namespace {

constexpr std::size_t Symbol_Width = 40;
constexpr std::size_t Component_Width = 10;

// One of "  x" ... (undecided), "  a", " -a", " 2a", "  b", ... "  0".
using Coordinate_Symbol = std::string;

// The three components of the location text of a symbol, each cleaned of
// everything but blanks, "-", "2" and the letters x, y, z.
std::array<std::string, 3> Location_Components(std::string_view symbol) {
  const std::size_t paren = symbol.find(')');
  const std::size_t blank = symbol.find(' ', paren == std::string_view::npos ? 0 : paren);
  std::string location(blank == std::string_view::npos ? std::string_view{}
                                                       : symbol.substr(blank + 1));
  location.resize(Symbol_Width, ' ');
  std::array<std::string, 3> parts;
  std::size_t from = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    const std::size_t comma = j < 2 ? location.find(',', from) : std::string::npos;
    const std::size_t end = comma == std::string::npos ? location.size() : comma;
    parts[j] = from < location.size() ? location.substr(from, end - from) : std::string();
    parts[j].resize(Component_Width, ' ');
    for (char& c : parts[j])
      if (c != ' ' && c != '-' && c != '2' && c != 'x' && c != 'y' && c != 'z') c = ' ';
    from = comma == std::string::npos ? location.size() : comma + 1;
  }
  return parts;
}

// The remains of a translation ("x+1/2" leaves "x  2", "x-1/4" leaves
// "x-") cut away, then left-adjusted.
std::string Clean_Component(std::string c) {
  const auto last = [&] { return c.find_last_not_of(' '); };
  if (const std::size_t two = c.find('2'); two != std::string::npos && two == last()) c.resize(two);
  if (const std::size_t minus = c.find('-'); minus != std::string::npos && minus == last())
    c.resize(minus);
  return std::string(ORBX_Kit::Trim_Left(c));
}

bool In(const Coordinate_Symbol& s, std::initializer_list<std::string_view> list) {
  for (std::string_view k : list)
    if (s == k) return true;
  return false;
}

bool Has(const Coordinate_Symbol& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

// The first three characters right-adjusted, as the symbol of one coordinate.
Coordinate_Symbol Right_Adjusted(const std::string& c) {
  std::string s(ORBX_Kit::Trim_Right(ORBX_Kit::Cut_To_Width(c, 3)));
  return std::string(3 - s.size(), ' ') + s;
}

}  // namespace

Position_Relations Symbol_Position_Relations(const Site_Position& x, const sg::SpaceGroup_Record& g,
                                             const Site_Stabilizer& s) {
  std::array<Coordinate_Symbol, 3> ssymb{"  a", "  b", "  c"};
  if (s.count >= 2) ssymb = {"  x", "  y", "  z"};
  static const std::initializer_list<std::string_view> keep[3] = {
      {"  0", "  a"},
      {"  0", "  a", "  b", " -a", " 2a"},
      {"  0", "  a", "  b", "  c", " -a", " -b", " 2a", " 2b"}};
  for (int k = 2; k <= s.count && k <= static_cast<int>(s.operators.size()); ++k) {
    sg::Symmetry_Operator op = g.Operators[static_cast<std::size_t>(s.operators[k - 1] - 1)];
    for (std::size_t i = 0; i < 3; ++i) op.Translation[i] += s.translations[k - 1][i];
    std::string symbol;
    sg::Symbol_Of_Operator_Text(sg::Operator_To_Text(op), symbol);
    symbol = std::string(ORBX_Kit::Cut_To_Width(symbol, Symbol_Width));
    // A rotoinversion's symbol ends with its inversion point: an atom on it
    // cannot move.
    if (const std::size_t semi = symbol.find(';'); semi != std::string::npos) {
      sg::Int_Matrix3 r{};
      sg::Real_Vector3 p{};
      sg::Parse_Operator_Text(symbol.substr(semi + 1), 1, r, p, false);
      if (std::fabs(x[0] - p[0]) + std::fabs(x[1] - p[1]) + std::fabs(x[2] - p[2]) < 0.001f) {
        ssymb = {"  0", "  0", "  0"};
        continue;
      }
      symbol.resize(semi);
    }
    const std::array<std::string, 3> parts = Location_Components(symbol);
    for (std::size_t j = 0; j < 3; ++j) {
      if (parts[j].find_first_of("xyz") == std::string::npos) {
        ssymb[j] = "  0";
        continue;
      }
      if (!In(ssymb[j], keep[j])) ssymb[j] = Right_Adjusted(Clean_Component(parts[j]));
    }
    for (Coordinate_Symbol& c : ssymb) {
      char& last = c.back();
      if (last == 'x') last = 'a';
      if (last == 'y') last = 'b';
      if (last == 'z') last = 'c';
    }
  }
  Position_Relations out{};
  const auto fixed = [](const Coordinate_Symbol& c) { return c == "  0"; };
  for (std::size_t j = 0; j < 3; ++j)
    if (fixed(ssymb[j])) out[j] = {Site_Relation::Fixed, 0, 0.0f};
  const Coordinate_Symbol &sx = ssymb[0], &sy = ssymb[1], &sz = ssymb[2];
  const auto tied_to_x = [&](const Coordinate_Symbol& c, Site_Relation& r) {
    if (fixed(c) || !Has(c, "a")) return false;
    float f = 1.0f;
    if (Has(c, "-a"))
      f = -1.0f;
    else if (Has(c, "2"))
      f = 2.0f;
    else if (Has(sx, "2"))
      f = 0.5f;
    r = {Site_Relation::Follows, 1, f};
    return true;
  };
  const bool x_free = !fixed(sx) && Has(sx, "a");
  bool z_done = false;
  if (x_free) {
    tied_to_x(sy, out[1]);
    z_done = tied_to_x(sz, out[2]);
  }
  // z follows y also when x is free (the site x,y,y): both carry "b".
  if (!z_done && !fixed(sy) && !fixed(sz) && Has(sy, "b") && Has(sz, "b")) {
    float f = 0.0f;  // 0: z keeps a multiplier of its own
    if (sy == sz)
      f = 1.0f;
    else if ((sy == "  b" && sz == " -b") || (sy == " -b" && sz == "  b"))
      f = -1.0f;
    out[2] = {Site_Relation::Follows, 2, f};
  }
  return out;
}

void Get_atompos_ctr(const Site_Position& x, const sg::SpaceGroup_Record& g, int& maximum_lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer* stabilizer) {
  const Site_Stabilizer s = stabilizer ? *stabilizer : Stabilizer_Of(x, g);
  std::array<int, 3> n{};
  std::array<float, 3> m{};
  for (std::size_t i = 0; i < 3; ++i) {
    n[i] = Codeword_Number(codes[i]);
    m[i] = Codeword_Multiplier(codes[i], n[i]);
  }
  // A requested coordinate uses up a number even when the site then fixes
  // it or ties it to another.
  for (std::size_t i = 0; i < 3; ++i)
    if (n[i] == 0 && std::fabs(m[i]) > 0.001f) n[i] = ++maximum_lcode;
  Position_Relations relations = Symbol_Position_Relations(x, g, s);
  // The equations of the rotations decide where the symbols do not give
  // the site's constraints.
  if (const auto solved = Solve_Position_Relations(g, s);
      solved && !Same_Constraints(*solved, relations))
    relations = *solved;
  std::array<int, 3> n_out = n;
  std::array<float, 3> m_out = m;
  for (std::size_t i = 0; i < 3; ++i) {
    const Site_Relation& r = relations[i];
    if (r.kind == Site_Relation::Fixed) {
      n_out[i] = 0;
      m_out[i] = 0.0f;
    } else if (r.kind == Site_Relation::Follows) {
      const std::size_t j = static_cast<std::size_t>(r.follows - 1);
      n_out[i] = n_out[j];
      if (r.factor != 0.0f) m_out[i] = r.factor * m_out[j];
    }
  }
  for (std::size_t i = 0; i < 3; ++i)
    codes[i] = std::fabs(m_out[i]) < 0.001f ? 0.0f : Make_Codeword(n_out[i], m_out[i]);
}

}  // namespace Run_Setup
