// One MOLE or MOLEX block, from whichever source of lines the reader has.
//
//   MOLE[X] n_atoms name coordinates_kind
//   [MOLEX: centre(3) angles(3) E|P TLS-flags, then six codes, then the T, L
//    and S lines with their codes as the flags ask]
//   name type c1 c2 c3 [N1 [N2 [N3 [Biso [Occ]]]]] [VARY]   (one per atom)
//   [codes line after VARY: 3 or 5 numbers]
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "orbx_molecules_internal.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Molecules {

namespace {

using Internal::Fail;
using Internal::Numbers;

std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(s); }

std::string Without_Comment(std::string s) {
  const std::size_t k = s.find('!');
  if (k != std::string::npos) s.resize(k);
  return s;
}

struct Cursor {
  Internal::Block_Lines& source;
  // The next line that is not a comment, without its comment, or nothing at
  // the end of the input.
  std::optional<std::string> next() {
    while (auto s = source.Next()) {
      if (!s->empty() && (*s)[0] == '!') continue;
      return Without_Comment(std::move(*s));
    }
    return std::nullopt;
  }
};

enum class Values { Read, Wrong_Count, Input_Ended };

// The next line's numbers into out (exactly out.size() of them).
Values Read_Values(Cursor& c, std::span<float> out) {
  const auto line = c.next();
  if (!line) return Values::Input_Ended;
  const auto v = Numbers(*line);
  if (v.size() != out.size()) return Values::Wrong_Count;
  std::copy(v.begin(), v.end(), out.begin());
  return Values::Read;
}

// A torsion brought once each way towards -180..180, as the file reader does.
float Folded_Torsion(float t) {
  if (t > 180.0f) t -= 360.0f;
  if (t < -180.0f) t += 360.0f;
  return t;
}

}  // namespace

bool Starts_Molecule_Block(std::string_view line) {
  // A block's instruction begins with the four letters of the keyword and
  // gives its count of atoms next; an atom named Mole or Molec has its
  // chemical symbol there.
  std::string rest = Without_Comment(std::string(line)), word, count;
  ORBX_Text::Cut_First_Word(rest, nullptr, &word);
  if (Upper(word).rfind("MOLE", 0) != 0) return false;
  ORBX_Text::Cut_First_Word(rest, nullptr, &count);
  return !count.empty() &&
         count.find_first_not_of("+-0123456789") == std::string::npos &&
         count.find_first_of("0123456789") != std::string::npos;
}

namespace Internal {

void Read_Molecule_Block(Block_Lines& source, const Block_Style& style, Molecule_Record& mol) {
  mol = Molecule_Record{};
  Reset_Error_Molecules();
  std::string head;
  while (auto line = source.Next()) {
    if (Upper(line->substr(0, 4)) == "MOLE") {
      head = std::move(*line);
      break;
    }
  }
  if (head.empty()) return Fail(style.not_found);
  const bool molex = Upper(head.substr(0, 5)) == "MOLEX";
  std::array<std::string, 10> words;
  int n_words = 0;
  ORBX_Text::Split_Words_Quoted(Without_Comment(head), words, n_words);
  if (n_words != 4) {
    return Fail(style.bad_instruction);
  }
  const auto count = Numbers(words[1], 2);
  const std::optional<int> n_atoms =
      count.size() == 1 ? ORBX_Numerics::Truncated_Int(count[0]) : std::nullopt;
  if (!n_atoms || *n_atoms < 1 || count[0] != std::floor(count[0])) {
    Fail("Error reading the number of atoms in a molecule: " + head);
    return;
  }
  // Each atom takes a line, so a count beyond the lines left fails at their
  // end; it is still sized as given unless it is large, when the record gets
  // as many atoms as those lines could fill rather than memory the input
  // does not justify.
  const int lines_left = source.Lines_Left(*n_atoms);
  const bool too_large = *n_atoms > Largest_Count_Beyond_The_Lines && lines_left != *n_atoms;
  Setup_Molecule_Arrays(mol, too_large ? lines_left : *n_atoms);
  mol.Molecule_Name = words[2].substr(0, Molecule_Name_Width);
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(words[3][0])));
  if (std::string_view("CFSZ").find(kind) == std::string_view::npos) {
    Fail("Coordinates Type for Molecule Unknown! ");
    return;
  }
  mol.Coordinates_Type = kind;
  Cursor c{source};
  // The next block's instruction taken for an atom would give this
  // molecule the atoms of the next ones: a block that runs into it is cut
  // short, as one is that runs into the end of the input.
  const auto cut_short = [&] {
    Fail(std::string(Atoms_Cut_Short_Message) + mol.Molecule_Name + " (" +
         std::to_string(*n_atoms) + " atoms)");
  };
  auto failed_end = [] { Fail("Error reading Molecule information! "); };
  if (molex) {
    const auto pos = c.next();
    if (!pos) return failed_end();
    std::array<std::string, 10> pw;
    int np = 0;
    ORBX_Text::Split_Words_Quoted(*pos, pw, np);
    const std::string pos_error = "Error reading the position and angles of the molecule: ";
    auto read3 = [&](int from, Vec3& v) {
      const auto n = Numbers(pw[from] + " " + pw[from + 1] + " " + pw[from + 2]);
      if (n.size() != 3) return false;
      v = {n[0], n[1], n[2]};
      return true;
    };
    if (np != 8 || !read3(0, mol.Centre) || !read3(3, mol.Orientation)) {
      return Fail(pos_error + mol.Molecule_Name);
    }
    mol.Orientation_Type = std::toupper(static_cast<unsigned char>(pw[6][0])) == 'E' ? 'E' : 'P';
    mol.TLS_Type = Upper(pw[7].substr(0, 3));
    std::array<float, 6> codes{};
    if (const Values r = Read_Values(c, codes); r != Values::Read) {
      if (r == Values::Input_Ended) return failed_end();
      return Fail(pos_error + mol.Molecule_Name);
    }
    std::copy(codes.begin(), codes.begin() + 3, mol.Centre_Codes.begin());
    std::copy(codes.begin() + 3, codes.end(), mol.Orientation_Codes.begin());
    mol.Is_Positioned = true;
    Molecule_Rotation_Matrix(mol.Orientation_Type, mol.Orientation[0], mol.Orientation[1],
                             mol.Orientation[2], mol.Euler_Matrix);
    mol.Euler_Matrix_Set = true;
    // The S tensor and its codes are read row by row, as the line gives them.
    std::array<float, 9> s_values{}, s_codes{};
    struct Tensor {
      std::size_t flag;
      std::span<float> values;
      std::span<float> codes;
      const char* value_message;
      const char* code_message;
    };
    const Tensor tensors[] = {
        {0, mol.T_Tensor, mol.T_Codes, "Error reading the tensor T of the molecule: ",
         "Error reading the codes of tensor T of the molecule: "},
        {1, mol.L_Tensor, mol.L_Codes, "Error reading the tensor L of the molecule: ",
         "Error reading the codes of the tensor L of the molecule: "},
        {2, s_values, s_codes, "Error reading the tensor S of the molecule: ",
         "Error reading the code of tensor S of the molecule: "},
    };
    const char letters[] = "TLS";
    for (const Tensor& t : tensors) {
      if (mol.TLS_Type.size() <= t.flag || mol.TLS_Type[t.flag] != letters[t.flag]) continue;
      for (const auto& [into, message] :
           {std::pair{t.values, t.value_message}, std::pair{t.codes, t.code_message}}) {
        const Values r = Read_Values(c, into);
        if (r == Values::Input_Ended) return failed_end();
        if (r == Values::Wrong_Count) return Fail(message + mol.Molecule_Name);
      }
      if (t.flag == 2) {
        for (std::size_t k = 0; k < 9; ++k) {
          mol.S_Tensor[k / 3][k % 3] = s_values[k];
          mol.S_Codes[k / 3][k % 3] = s_codes[k];
        }
      }
    }
  }
  mol.Connectivity_Valid = true;
  for (int i = 1; i <= *n_atoms; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    const auto line = c.next();
    if (!line || at >= mol.Atom_Names.size()) return failed_end();
    if (Starts_Molecule_Block(*line)) return cut_short();
    std::string rest = *line;
    std::string name, type;
    ORBX_Text::Cut_First_Word(rest, nullptr, &name);
    ORBX_Text::Cut_First_Word(rest, nullptr, &type);
    mol.Atom_Names[at] = name.substr(0, Molecule_Atom_Name_Width);
    mol.Atom_Types[at] = type.substr(0, Molecule_Atom_Type_Width);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    bool vary = false;
    if (!rest.empty()) {
      const std::size_t blank = rest.find_last_of(' ');
      const std::string last_word = blank == std::string::npos ? rest : rest.substr(blank + 1);
      if (Upper(last_word.substr(0, 4)) == "VARY") {
        if (blank == std::string::npos) {
          return Fail("Error reading Molecule information (II)! ");
        }
        vary = true;
        rest.resize(blank);
      }
    }
    const auto v = Numbers(rest);
    if (v.size() > 8) {
      return Fail("Error reading the atoms in the molecule: " + mol.Molecule_Name);
    }
    std::array<float, 8> n{};
    std::copy(v.begin(), v.end(), n.begin());
    mol.Atom_Coords[at] = {n[0], n[1], n[2]};
    std::array<int, 3>& con = mol.Atom_Connectivity[at];
    for (std::size_t j = 0; j < 3; ++j) {
      const std::optional<int> atom = ORBX_Numerics::Truncated_Int(n[3 + j]);
      if (!atom) {
        return Fail("Error reading the atoms in the molecule: " + mol.Molecule_Name);
      }
      con[j] = *atom;
    }
    mol.Atom_Biso[at] = v.size() >= 7 ? n[6] : 0.5f;
    mol.Atom_Occ[at] = v.size() >= 8 ? n[7] : 1.0f;
    const bool valid = con[0] < i && con[1] < i && con[2] < i &&
                       (i != 3 || (con[0] != 0 && con[1] != 0)) &&
                       (i <= 3 || (con[0] != 0 && con[1] != 0 && con[2] != 0));
    if (mol.Coordinates_Type == 'Z') {
      if (i == 2 && con == std::array<int, 3>{}) con[0] = 1;
      if (!valid) {
        return Fail("The Z-matrix connectivity is wrong: " + rest);
      }
      if (style.fold_torsion) mol.Atom_Coords[at][2] = Folded_Torsion(n[2]);
    } else if (!valid) {
      mol.Connectivity_Valid = false;
    }
    if (vary) {
      const auto codes_line = c.next();
      const auto codes = codes_line ? Numbers(*codes_line) : std::vector<float>{};
      if (codes.size() != 3 && codes.size() != 5) {
        return Fail("Error reading the refinement codes of atoms in the molecule: " +
                    mol.Molecule_Name);
      }
      mol.Atom_Coord_Codes[at] = {codes[0], codes[1], codes[2]};
      if (codes.size() == 5) {
        mol.Atom_Biso_Codes[at] = codes[3];
        mol.Atom_Occ_Codes[at] = codes[4];
      }
    }
  }
}

}  // namespace Internal

}  // namespace ORBX_Molecules
