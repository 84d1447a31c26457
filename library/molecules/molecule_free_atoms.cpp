// The ATOM block of free atoms read from an open file.
//
//   ATOM n
//   label symbol x y z [Biso [Occ]] [VARY ...]     (n lines)
//   [codes line after VARY: 3 or 5 numbers]
#include <algorithm>
#include <sstream>

#include "orbx_molecules_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Molecules {

namespace {

using Internal::Fail;

// Text past this width is dropped before the line is parsed, so a number or VARY standing beyond
// it is not seen.
constexpr std::size_t Free_Line_Width = 80;
constexpr std::size_t Free_Label_Width = 6;   // characters kept of the label word
constexpr std::size_t Free_Atom_Numbers = 5;  // x, y, z, Biso, Occ
constexpr std::size_t Free_Atom_Words = 10;   // label, symbol and the numbers

bool Read(int unit, std::string& line) {
  std::string raw;
  if (File_Units::Read_Line(unit, raw) != 0) return false;
  line = ORBX_Kit::Cut_Text(raw, Free_Line_Width);
  return true;
}

std::size_t Word_Count(std::string_view s) {
  std::istringstream in{std::string(s)};
  std::size_t n = 0;
  for (std::string w; in >> w;) ++n;
  return n;
}

// One number more than `room` is read, so that a line with too many is seen.
std::vector<float> Numbers(std::string_view text, std::size_t room) {
  return Internal::Numbers(text, static_cast<int>(room) + 1);
}

// Serves the atom count as well as the refinement codes; both callers treat an empty result as a
// reading error.
std::optional<int> Code(float value) { return ORBX_Numerics::Truncated_Int(value); }

}  // namespace

// Skips forward to the ATOM line, then fills atoms from the start of the span, one per line. A
// failure after the count is accepted leaves n at the declared count and the earlier atoms already
// overwritten, so the error state must be checked before n is used.
void Read_Free_Atoms(int unit, std::span<ORBX_Atoms::Atom_Record> atoms, int& n) {
  Reset_Error_Molecules();
  n = 0;
  std::string line;
  for (;;) {
    if (!Read(unit, line)) return Fail("Atoms Information not found in file! ");
    // Four characters in either case decide, so "atom 5" and "ATOMS 5" both start the block.
    if (ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim_Left(line).substr(0, 4)) == "ATOM") break;
  }
  std::string rest(ORBX_Kit::Trim_Left(line));
  ORBX_Text::Cut_First_Word(rest);
  const auto count = Numbers(rest, 1);
  // Exactly one number must follow the keyword: "ATOM 3 4" yields two and is refused.
  const std::optional<int> read = count.size() == 1 ? Code(count[0]) : std::nullopt;
  if (!read) return Fail("Number of Free atoms not found in file! ");
  // A zero or negative count is handed back as read, without an error and without taking any atom
  // line.
  if (*read <= 0) {
    n = *read;
    return;
  }
  if (static_cast<std::size_t>(*read) > atoms.size()) {
    return Fail("Number of free atoms " + std::to_string(*read) + " beyond the " +
                std::to_string(atoms.size()) + " places of the atom list ");
  }
  n = *read;
  for (int i = 0; i < n; ++i) {
    if (!Read(unit, line)) return Fail("Free atoms Information was incomplete ");
    ORBX_Atoms::Atom_Record& atom = atoms[static_cast<std::size_t>(i)];
    std::string text(ORBX_Kit::Trim_Left(line));
    std::string label, symbol;
    ORBX_Text::Cut_First_Word(text, nullptr, &label);
    ORBX_Text::Cut_First_Word(text, nullptr, &symbol);
    // Label and symbol are already cut off and keep their case; only the remainder is raised, so
    // "vary" is found too.
    text = ORBX_Text::Upper_Case_Copy(text);
    const std::size_t vary_at = text.find("VARY");
    const bool vary = vary_at != std::string::npos;
    if (vary) text.resize(vary_at);
    // The 2 stands for the label and symbol already removed: eight more words pass, nine give 11
    // and fail.
    if (Word_Count(text) + 2 > Free_Atom_Words) {
      return Fail("More than ten words on the line of free atom " + label);
    }
    const auto v = Numbers(text, Free_Atom_Numbers);
    if (v.size() > Free_Atom_Numbers) {
      return Fail("More than five numbers on the line of free atom " + label);
    }
    atom.label = label.substr(0, Free_Label_Width);
    atom.chem_symbol = symbol.substr(0, ORBX_Atoms::Chem_Symbol_Width);
    // Fewer than three numbers give no position: the numbers are not used.
    std::array<float, Free_Atom_Numbers> x{0, 0, 0, 0, 1};
    // The size check above guarantees that the copy fits. Four numbers set Biso and leave Occ at
    // 1; two numbers leave the position at zero.
    if (v.size() >= 3) std::copy(v.begin(), v.end(), x.begin());
    if (v.size() < 5) x[4] = 1.0f;
    if (v.size() < 4) x[3] = 0.0f;
    atom.x = {x[0], x[1], x[2]};
    atom.biso = x[3];
    atom.occ = x[4];
    // Without VARY the atom's code fields stay as the caller had them.
    if (!vary) continue;
    const char* bad_codes = "Error reading the refinement codes of free atoms";
    std::string codes_line;
    // Lines starting with '!' are passed over as comments; an empty line ends the search and is
    // taken as the codes line.
    do {
      if (!Read(unit, codes_line)) return Fail(bad_codes);
    } while (!ORBX_Kit::Trim_Left(codes_line).empty() && ORBX_Kit::Trim_Left(codes_line)[0] == '!');
    const auto c = Numbers(codes_line, Free_Atom_Numbers);
    if (c.size() != 3 && c.size() != 5) return Fail(bad_codes);
    // Codes are gathered here first, so one that cannot be converted leaves the atom's codes
    // unchanged.
    std::array<int, Free_Atom_Numbers> code{};
    for (std::size_t j = 0; j < c.size(); ++j) {
      const auto k = Code(c[j]);
      if (!k) return Fail(bad_codes);
      code[j] = *k;
    }
    atom.x_code = {code[0], code[1], code[2]};
    // With three codes only the position is coded; the Biso and Occ codes keep their earlier
    // values.
    if (c.size() == 5) {
      atom.biso_code = code[3];
      atom.occ_code = code[4];
    }
  }
}

}  // namespace ORBX_Molecules
