// Structures from SHELX instruction files (.ins, .res).
//
// Instructions are recognised as the first word of their line, and atom
// lines are the lines that are no instruction: UNIT, SFAC or any other
// instruction is never read as an atom, with or without FVAR.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

#include "orbx_structure_input_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;
namespace SG = ORBX_Space_Groups;

namespace {

// Eight pi squared, the factor in B = 8 pi^2 U: the default U of 0.05 gives a biso of about 3.95.
constexpr float Eight_Pi2 = 78.95683f;
constexpr float Default_U = 0.05f;
constexpr std::size_t Atom_Line_Width = 80;

// Words here have at most four characters because Instruction_Word cuts to four before the lookup;
// a longer entry would never match. The set is built on the first call, and names listed twice
// collapse into one.
const std::set<std::string>& Instructions() {
  static const std::set<std::string> names = {
      "TITL", "CELL", "ZERR", "LATT", "SYMM", "SFAC", "UNIT", "DISP", "LAUE", "REM",  "MORE",
      "TIME", "END",  "HKLF", "OMIT", "SHEL", "BASF", "TWIN", "EXTI", "SWAT", "HOPE", "MERG",
      "SPEC", "RESI", "MOVE", "ANIS", "AFIX", "HFIX", "FRAG", "FEND", "EXYZ", "EADP", "EQIV",
      "CONN", "PART", "BIND", "FREE", "DFIX", "DANG", "BUMP", "SAME", "SADI", "CHIV", "FLAT",
      "DELU", "SIMU", "DEFS", "ISOR", "NCSY", "SUMP", "L.S.", "CGLS", "BLOC", "DAMP", "STIR",
      "WGHT", "FVAR", "BOND", "CONF", "MPLA", "RTAB", "HTAB", "LIST", "ACTA", "SIZE", "TEMP",
      "WPDB", "FMAP", "GRID", "PLAN", "MOLE", "NEUT", "ABIN", "ANSC", "ANSR", "FLAP", "RIGU",
      "XNPD", "WIGL", "PATT", "TREF", "ESEL", "STIR", "PRIG", "SHEL", "TWST", "BEDE", "LONE",
      "DELU", "CHIV", "EGEN", "GMOD", "HKLF", "NOTR", "SPIN", "INIT", "PSEE", "ZERR"};
  return names;
}

// Upper case and the cut to four characters make "sadi_2" and "SADI" the same key. An atom label
// is cut in the same way, so one whose first four characters spell an instruction is skipped as
// that instruction. A blank line gives an empty string.
std::string Instruction_Word(std::string_view line) {
  const std::vector<std::string> w = Words(line);
  return w.empty() ? std::string() : Upper(w[0].substr(0, 4));
}

// The line after the keyword, numbers read with GETNUM.
std::vector<float> Instruction_Numbers(Lines lines, int& start, int end, std::string_view key,
                                       int capacity = 30) {
  // start moves to the found line itself, not past it, and stays put when the keyword is missing.
  // An empty result therefore means either no such line or no numbers on it.
  const Keyword_Line k = Find_Line_Keyword(lines, start, end, key);
  if (k.line == 0) return {};
  start = k.line;
  return Numbers(k.rest, capacity);
}

}  // namespace

// Leaves start on the TITL line when there is one, so a later search can go on from there.
void Shx_Get_Title(Lines lines, int& start, int end, std::string& title) {
  const Keyword_Line k = Find_Line_Keyword(lines, start, end, "titl");
  title = k.rest;
  if (k.line) start = k.line;
}

// Outputs are zeroed first, so a missing or malformed CELL or ZERR line leaves zeros. Each line
// must give exactly seven numbers; asking for up to eight lets a surplus number show up and the
// line be passed over. start ends on the CELL line if one was found.
void Shx_Get_Cell(Lines lines, int& start, int end, std::array<float, 6>& cell,
                  std::array<float, 6>* deviations, float* wavelength, int* z) {
  cell = {};
  if (deviations) *deviations = {};
  if (wavelength) *wavelength = 0.0f;
  if (z) *z = 0;
  const std::vector<float> c = Instruction_Numbers(lines, start, end, "cell", 8);
  if (c.size() == 7) {
    if (wavelength) *wavelength = c[0];
    std::copy(c.begin() + 1, c.end(), cell.begin());
  }
  // ZERR is sought from the CELL line on with a copy, so that the caller's start is not moved by
  // it.
  int s = start;
  const std::vector<float> e = Instruction_Numbers(lines, s, end, "zerr", 8);
  if (e.size() == 7) {
    if (z) {
      // Z is converted only when the caller asks for it; a value that no int holds ends the call
      // before the deviations are copied.
      const std::optional<int> n = ORBX_Numerics::Truncated_Int(e[0]);
      if (!n) {
        Fail(" Error reading the ZERR instruction", s);
        return;
      }
      *z = *n;
    }
    if (deviations) std::copy(e.begin() + 1, e.end(), deviations->begin());
  }
}

// Gives 1 unless the line holds exactly one number, and 1 is also what remains after a failure. To
// the caller that means a primitive lattice with an inversion centre, so a file without LATT is
// read as centrosymmetric.
void Shx_Get_Latt(Lines lines, int& start, int end, int& latt) {
  const std::vector<float> v = Instruction_Numbers(lines, start, end, "latt", 2);
  latt = 1;
  if (v.size() != 1) return;
  const std::optional<int> n = ORBX_Numerics::Truncated_Int(v[0]);
  if (!n) {
    Fail(" Error reading the LATT instruction", start);
    return;
  }
  latt = *n;
}

// Collects every SYMM line up to end and leaves start just after the last one. texts grows when
// needed but never shrinks: entries past count are empty strings, and the caller must go by count
// or cut the vector to it.
void Shx_Get_Symm(Lines lines, int& start, int end, int& count, std::vector<std::string>& texts) {
  count = 0;
  std::fill(texts.begin(), texts.end(), std::string());
  for (int s = start;;) {
    const Keyword_Line k = Find_Line_Keyword(lines, s, end, "symm");
    if (k.line == 0) break;
    if (static_cast<int>(texts.size()) <= count) texts.resize(count + 1);
    texts[static_cast<std::size_t>(count++)] = Cut(k.rest, Atom_Line_Width);
    s = k.line + 1;
    start = s;
  }
}

// elements keeps file order, because an atom's SFAC number is a 1-based index into it. start ends
// on the first SFAC line that yields an element, or on the last SFAC line if none does, and UNIT
// is sought from there. Both vectors can stay longer than the data, with blank or zero tails.
void Shx_Get_Sfac_Unit(Lines lines, int& start, int end, int& count,
                       std::vector<std::string>& elements, std::vector<float>* counts) {
  count = 0;
  std::fill(elements.begin(), elements.end(), std::string());
  if (counts) std::fill(counts->begin(), counts->end(), 0.0f);
  // Short form "SFAC C H N O", or one element per line followed by its
  // scattering-factor coefficients ("SFAC Fe 11.77 4.76 ..."): every SFAC
  // line adds its elements.
  int s = start;
  for (;;) {
    const Keyword_Line k = Find_Line_Keyword(lines, s, end, "sfac");
    if (k.line == 0) break;
    if (count == 0) start = k.line;
    std::vector<std::string> w = Words(k.rest);
    float dummy = 0.0f;
    // A number as second word marks the coefficient form: "Fe 11.77 4.76" adds only Fe, while "C H
    // N O" adds four elements.
    if (w.size() > 1 && One_Number(w[1], dummy)) w.resize(1);
    for (const std::string& e : w) {
      if (static_cast<int>(elements.size()) <= count) elements.resize(count + 1);
      elements[static_cast<std::size_t>(count++)] = Cut(e, 2);
    }
    s = k.line + 1;
  }
  if (!counts) return;
  int u = start;
  const std::vector<float> v = Instruction_Numbers(lines, u, end, "unit");
  if (counts->size() < v.size()) counts->resize(v.size());
  std::copy(v.begin(), v.end(), counts->begin());
}

// Without FVAR values the result is a single variable of 1.0, so values is never empty on return.
// Otherwise a vector that was longer than the line keeps its length, with zeros after the values
// read.
void Shx_Get_Fvar(Lines lines, int& start, int end, int& count, std::vector<float>& values) {
  const std::vector<float> v = Instruction_Numbers(lines, start, end, "fvar");
  count = 1;
  std::fill(values.begin(), values.end(), 1.0f);
  if (values.empty()) values.assign(1, 1.0f);
  if (v.empty()) return;
  count = static_cast<int>(v.size());
  values.assign(std::max(values.size(), v.size()), 0.0f);
  std::copy(v.begin(), v.end(), values.begin());
}

// Works in two passes. The first collects raw atom records up to END or HKLF; the second decodes
// the coordinates, occupancies and riding displacements, which may need fvar or an earlier atom.
// An SFAC number out of range fails the whole call and leaves the atom list empty. The cell must
// already be built, since anisotropic atoms take their equivalent U from it.
void Shx_Get_Atoms(Lines lines, int& start, int end, int n_fvar, std::span<const float> fvar,
                   std::span<const std::string> elements, const Cell_Type& cell,
                   Atom_Array& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  end = std::min<int>(end, static_cast<int>(lines.size()));
  std::vector<Atom_Record> work;
  for (int k = std::max(start, 1); k <= end; ++k) {
    const std::string line = Cut(Line(lines, k), Atom_Line_Width);
    if (Trim(line).empty()) continue;
    const std::string head = Instruction_Word(line);
    if (head == "END" || head == "HKLF") break;
    if (Instructions().count(head) || line[0] == ' ') continue;  // indented: a continuation
    const std::vector<std::string> w = Words(line);
    const std::size_t n = w.size();
    if (n < 5 || n > 9) continue;
    // Numbers wanted after the label: 5 words give SFAC number and x, y, z; 6 add the occupancy; 7
    // add U, and an eighth word is not read. 9 words hold U11 and U22, with the last word, the
    // continuation mark, left unread.
    const std::size_t numeric = n == 5 ? 4 : n == 6 ? 5 : n == 9 ? 7 : 6;
    std::vector<float> v;
    for (std::size_t i = 1; i <= numeric; ++i) {
      float x = 0.0f;
      if (!One_Number(w[i], x)) break;
      v.push_back(x);
    }
    // A line with a word that is no number among those wanted is passed over without an error.
    if (v.size() != numeric) continue;
    Atom_Record a;
    a.label = Cut(w[0], 4);
    // A value that no int holds becomes 0 and is refused below with the other bad numbers; the
    // floor test refuses fractions such as 1.5.
    const int sfac = ORBX_Numerics::Truncated_Int(v[0]).value_or(0);
    if (sfac < 1 || sfac > static_cast<int>(elements.size()) || v[0] != std::floor(v[0])) {
      Fail("SFAC number " + w[1] + " of atom " + w[0] + " is outside the " +
               std::to_string(elements.size()) + " SFAC elements",
           k);
      return;
    }
    const std::string& e = elements[static_cast<std::size_t>(sfac - 1)];
    if (!e.empty()) {
      a.chem_symbol =
          std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(e[0]))));
      if (e.size() > 1)
        a.chem_symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
    }
    a.x = {v[1], v[2], v[3]};
    if (n >= 6) a.occ = v[4];
    if (n == 7 || n == 8) {
      a.u_equiv = v[5];
      a.thermal_type = "isotr";
    }
    if (n == 9) {
      // The continuation line, used up whatever it holds: U33 U23 U13 U12.
      if (k >= end) continue;
      // Advancing k here keeps the main loop from looking at the continuation line as a possible
      // atom.
      ++k;
      std::vector<float> c;
      for (const std::string& word : Words(Cut(Line(lines, k), Atom_Line_Width))) {
        float x = 0.0f;
        if (!One_Number(word, x)) break;
        c.push_back(x);
      }
      if (c.size() != 4) continue;
      // The file's order U11 U22 U33 U23 U13 U12 is turned into U11 U22 U33 U12 U13 U23, hence
      // c[3] before c[1].
      a.u = {v[5], v[6], c[0], c[3], c[2], c[1]};
      a.thermal_type = "aniso";
    } else if (n < 7) {
      a.thermal_type = "";  // no displacement given: the default U below
    }
    a.u_type = "u_ij";
    work.push_back(std::move(a));
  }
  // The count is taken before work is moved from.
  atoms.natoms = static_cast<int>(work.size());
  atoms.atom = std::move(work);
  for (std::size_t i = 0; i < atoms.atom.size(); ++i) {
    Atom_Record& a = atoms.atom[i];
    for (float& x : a.x) {
      // 10.25 becomes 0.25.
      if (x >= 10.0f) x -= 10.0f;  // a fixed coordinate
    }
    const float p = a.occ;
    // With fv(2) = 0.7, 21.0 gives m = 2 and rest = 1, so occ is 0.7, and -21.0 gives 0.3. 11.0
    // gives m = 1, which names no variable here, and just loses its 10.
    if (std::fabs(p) > 10.0f) {
      // An occupancy past every int names no free variable (m beyond n_fvar).
      const int m = ORBX_Numerics::Truncated_Int(std::fabs(p) / 10.0f).value_or(INT_MAX);
      const float rest = std::fabs(p) - 10.0f * static_cast<float>(m);
      if (m >= 2 && m <= n_fvar && m <= static_cast<int>(fvar.size()) && rest > 0.0f) {
        // 10m + p gives p fv(m); -(10m + p) gives p (1 - fv(m)), the
        // complementary occupancy of a disordered pair.
        const float fv = fvar[static_cast<std::size_t>(m - 1)];
        a.occ = p > 0.0f ? fv * rest : (1.0f - fv) * rest;
      } else if (p > 10.0f) {
        a.occ = p - 10.0f;
      }
    }
    // Atoms are handled in file order, so an atom's equivalent U is already worked out when a
    // later riding atom refers to it.
    if (a.thermal_type == "aniso") {
      a.u_equiv = ORBX_Cell::Equivalent_Isotropic_U(cell, a.u);
      a.biso = Eight_Pi2 * a.u_equiv;
    } else if (a.u_equiv < 0.0f && -a.u_equiv >= 0.5f && -a.u_equiv <= 5.0f && i > 0) {
      // A riding atom: f times the equivalent U of the atom it rides on, the
      // nearest earlier atom that is no hydrogen, isotropic or not.
      const float f = -a.u_equiv;
      // j starts at i - 1 and runs down to 0; testing before the decrement keeps the unsigned
      // index from wrapping. A value of -1.2 after a carbon with U 0.05 gives 0.06.
      for (std::size_t j = i; j-- > 0;) {
        if (atoms.atom[j].chem_symbol == "H") continue;
        a.u_equiv = f * atoms.atom[j].u_equiv;
        a.biso = Eight_Pi2 * a.u_equiv;
        break;
      }
    }
  }
}

// The order of steps matters: the cell comes before the atoms, whose equivalent U needs it, and
// the group before Site_Multiplicity. LATT and SYMM are each sought from the CELL line with a copy
// of start, so they may stand in either order.
void Shx_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms, std::optional<std::string_view> frame_choice) {
  Reset_Outputs(group, atoms);
  const int end = Clamped_Count(line_count, lines);
  int start = 1;
  std::array<float, 6> par{}, dev{};
  Shx_Get_Cell(lines, start, end, par, &dev);
  ORBX_Cell::Build_Cell_Metrics({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell,
                                frame_choice.value_or("A"), Vec3{dev[0], dev[1], dev[2]},
                                Vec3{dev[3], dev[4], dev[5]});
  int latt = 1;
  int s = start;
  Clear();
  Shx_Get_Latt(lines, s, end, latt);
  if (Structure_Input_Error) return;
  std::vector<std::string> ops;
  int n_ops = 0;
  s = start;
  Shx_Get_Symm(lines, s, end, n_ops, ops);
  ops.resize(static_cast<std::size_t>(n_ops));
  // A positive LATT number means a centre of inversion at the origin, a negative one none.
  if (latt > 0) ops.emplace_back("-X,-Y,-Z");
  // Indexed by the absolute LATT number: 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C, the same codes the
  // writer uses. Entry 0 is a filler, and P needs no added translation. Numbers past the table add
  // nothing.
  static const std::vector<std::vector<std::string>> centring = {
      {},
      {},
      {"X+1/2,Y+1/2,Z+1/2"},
      {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"},
      {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"},
      {"X,Y+1/2,Z+1/2"},
      {"X+1/2,Y,Z+1/2"},
      {"X+1/2,Y+1/2,Z"}};
  const int lattice = std::abs(latt);
  if (lattice < static_cast<int>(centring.size())) {
    for (const std::string& t : centring[static_cast<std::size_t>(lattice)]) ops.push_back(t);
  }
  // Reached for instance with LATT -1 and no SYMM line, which is P1: the identity alone is then
  // handed over as generator.
  if (ops.empty()) ops.emplace_back("X,Y,Z");
  SG::Set_SpaceGroup(" ", group, std::span<const std::string>(ops), static_cast<int>(ops.size()),
                     "gen");
  std::vector<std::string> elements;
  int n_elements = 0;
  // Moves to the SFAC line below, so the atom search starts there and the title and cell lines are
  // never tried as atoms. FVAR is sought with a further copy.
  int atoms_from = start;
  Shx_Get_Sfac_Unit(lines, atoms_from, end, n_elements, elements);
  elements.resize(static_cast<std::size_t>(n_elements));
  std::vector<float> fvar;
  int n_fvar = 1;
  int f = atoms_from;
  Shx_Get_Fvar(lines, f, end, n_fvar, fvar);
  Shx_Get_Atoms(lines, atoms_from, end, n_fvar, fvar, elements, cell, atoms);
  if (Structure_Input_Error) return;
  for (Atom_Record& a : atoms.atom) {
    a.mult = SG::Site_Multiplicity(a.x, group);
    if (a.thermal_type == "isotr") {
      a.biso = Eight_Pi2 * a.u_equiv;
    } else if (a.thermal_type == "aniso") {
      // The equivalent U is taken while a.u still holds U values, before To_Beta gets the record.
      a.u_equiv = ORBX_Cell::Equivalent_Isotropic_U(cell, a.u);
      a.biso = Eight_Pi2 * a.u_equiv;
      To_Beta(a, cell);
    } else {
      // Atoms whose line gave no displacement arrive with an empty thermal_type and leave as
      // isotropic with the default U.
      a.u_equiv = Default_U;
      a.biso = Eight_Pi2 * Default_U;
      a.thermal_type = "isotr";
    }
  }
}

}  // namespace ORBX_Structure_Input
