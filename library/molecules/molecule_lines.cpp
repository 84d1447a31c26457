// One MOLE or MOLEX block read from lines held in memory.
//
//   MOLE[X] n_atoms name coordinates_kind
//   [MOLEX: centre(3) angles(3) E|P TLS-flags, then six codes, then the T, L
//    and S lines with their codes as the flags ask]
//   name type c1 c2 c3 [N1 [N2 [N3 [Biso [Occ]]]]] [VARY]   (one per atom)
//   [codes line after VARY: 3 or 5 numbers]
#include <algorithm>
#include <cctype>
#include <optional>

#include "molecules/orbx_molecules.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Molecules {

namespace {

constexpr std::size_t Line_Width = 150;

void Fail(std::string_view message) {
  ORBX_Kit::Module_Error<Molecules_Error, Molecules_Error_Message>::Set(message);
}

std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(s); }

// Line k (1-based) left-adjusted, cut to the working width, without the
// text from its first "!".
std::string Prepared(std::span<const std::string> lines, int k) {
  return ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Left(lines[static_cast<std::size_t>(k - 1)]),
                            Line_Width);
}

std::string Without_Comment(std::string s) {
  const std::size_t k = s.find('!');
  if (k != std::string::npos) s.resize(k);
  return s;
}

// The numbers of a text read by GETNUM (those before the first word that is
// not a number).
std::vector<float> Numbers(std::string_view text, int capacity = 20) {
  std::vector<float> v(static_cast<std::size_t>(capacity));
  std::vector<int> iv(static_cast<std::size_t>(capacity));
  int n = 0;
  ORBX_Text::GETNUM(text, v, iv, n);
  v.resize(static_cast<std::size_t>(std::max(n, 0)));
  return v;
}

struct Cursor {
  std::span<const std::string> lines;
  int& k;
  int last;
  // The next line after the current one that is not a comment, or nothing
  // at the end of the range.
  std::optional<std::string> next() {
    while (k < last) {
      ++k;
      std::string s = Prepared(lines, k);
      if (!s.empty() && s[0] == '!') continue;
      return Without_Comment(std::move(s));
    }
    return std::nullopt;
  }
};

bool Read_Values(Cursor& c, std::size_t count, float* out) {
  const auto line = c.next();
  if (!line) return false;
  const auto v = Numbers(*line);
  if (v.size() != count) return false;
  std::copy(v.begin(), v.end(), out);
  return true;
}

}  // namespace

void Read_Molecule_Lines(std::span<const std::string> lines, int& first, int last,
                         Molecule_Record& mol) {
  mol = Molecule_Record{};
  Reset_Error_Molecules();
  last = std::min<int>(last, static_cast<int>(lines.size()));
  int k = std::max(first, 1) - 1;
  std::string head;
  while (k < last) {
    ++k;
    head = Prepared(lines, k);
    if (Upper(head.substr(0, 4)) == "MOLE") break;
    head.clear();
  }
  first = k;
  if (head.empty()) {
    first = last + 1;
    Fail("Not found Molecule");
    return;
  }
  const bool molex = Upper(head.substr(0, 5)) == "MOLEX";
  std::array<std::string, 10> words;
  int n_words = 0;
  ORBX_Text::Split_Words_Quoted(Without_Comment(head), words, n_words);
  if (n_words != 4) {
    Fail("Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ");
    return;
  }
  const auto count = Numbers(words[1], 2);
  const std::optional<int> n_atoms =
      count.size() == 1 ? ORBX_Numerics::Truncated_Int(count[0]) : std::nullopt;
  if (!n_atoms || *n_atoms < 1 || count[0] != std::floor(count[0])) {
    Fail("Error reading the number of atoms in a molecule: " + head);
    return;
  }
  // Each atom takes a line: a count beyond the lines left would end the
  // reading there anyway, and is not allocated first.
  const bool beyond_the_lines = *n_atoms > last - k;
  Setup_Molecule_Arrays(mol, beyond_the_lines ? 0 : *n_atoms);
  mol.Molecule_Name = words[2].substr(0, Molecule_Name_Width);
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(words[3][0])));
  if (std::string_view("CFSZ").find(kind) == std::string_view::npos) {
    Fail("Coordinates Type for Molecule Unknown! ");
    return;
  }
  mol.Coordinates_Type = kind;
  if (beyond_the_lines) {
    first = last;
    Fail("Error reading Molecule information! ");
    return;
  }
  Cursor c{lines, k, last};
  auto failed_end = [&] {
    first = k;
    Fail("Error reading Molecule information! ");
  };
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
      first = k;
      return Fail(pos_error + mol.Molecule_Name);
    }
    mol.Orientation_Type = std::toupper(static_cast<unsigned char>(pw[6][0])) == 'E' ? 'E' : 'P';
    mol.TLS_Type = Upper(pw[7].substr(0, 3));
    std::array<float, 6> codes{};
    if (!Read_Values(c, 6, codes.data())) {
      first = k;
      return Fail(pos_error + mol.Molecule_Name);
    }
    std::copy(codes.begin(), codes.begin() + 3, mol.Centre_Codes.begin());
    std::copy(codes.begin() + 3, codes.end(), mol.Orientation_Codes.begin());
    mol.Is_Positioned = true;
    Molecule_Rotation_Matrix(mol.Orientation_Type, mol.Orientation[0], mol.Orientation[1],
                             mol.Orientation[2], mol.Euler_Matrix);
    mol.Euler_Matrix_Set = true;
    struct Tensor {
      std::size_t flag;
      float* values;
      float* codes;
      std::size_t count;
      const char* value_message;
      const char* code_message;
    };
    const Tensor tensors[] = {
        {0, mol.T_Tensor.data(), mol.T_Codes.data(), 6,
         "Error reading the tensor T of the molecule: ",
         "Error reading the codes of tensor T of the molecule: "},
        {1, mol.L_Tensor.data(), mol.L_Codes.data(), 6,
         "Error reading the tensor L of the molecule: ",
         "Error reading the codes of the tensor L of the molecule: "},
        {2, mol.S_Tensor[0].data(), mol.S_Codes[0].data(), 9,
         "Error reading the tensor S of the molecule: ",
         "Error reading the code of tensor S of the molecule: "},
    };
    const char letters[] = "TLS";
    for (const Tensor& t : tensors) {
      if (mol.TLS_Type.size() <= t.flag || mol.TLS_Type[t.flag] != letters[t.flag]) continue;
      if (!Read_Values(c, t.count, t.values)) {
        first = k;
        return Fail(t.value_message + mol.Molecule_Name);
      }
      if (!Read_Values(c, t.count, t.codes)) {
        first = k;
        return Fail(t.code_message + mol.Molecule_Name);
      }
    }
  }
  mol.Connectivity_Valid = true;
  for (int i = 1; i <= mol.N_Atoms; ++i) {
    const auto line = c.next();
    if (!line) return failed_end();
    std::string rest = *line;
    std::string name, type;
    ORBX_Text::Cut_First_Word(rest, nullptr, &name);
    ORBX_Text::Cut_First_Word(rest, nullptr, &type);
    const std::size_t at = static_cast<std::size_t>(i - 1);
    mol.Atom_Names[at] = name.substr(0, Molecule_Atom_Name_Width);
    mol.Atom_Types[at] = type.substr(0, Molecule_Atom_Type_Width);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    bool vary = false;
    if (!rest.empty()) {
      const std::size_t blank = rest.find_last_of(' ');
      const std::string last_word = blank == std::string::npos ? rest : rest.substr(blank + 1);
      if (Upper(last_word.substr(0, 4)) == "VARY") {
        if (blank == std::string::npos) {
          first = k;
          return Fail("Error reading Molecule information (II)! ");
        }
        vary = true;
        rest.resize(blank);
      }
    }
    const auto v = Numbers(rest);
    if (v.size() > 8) {
      first = k;
      return Fail("Error reading the atoms in the molecule: " + mol.Molecule_Name);
    }
    std::array<float, 8> n{};
    std::copy(v.begin(), v.end(), n.begin());
    mol.Atom_Coords[at] = {n[0], n[1], n[2]};
    std::array<int, 3>& con = mol.Atom_Connectivity[at];
    for (std::size_t j = 0; j < 3; ++j) {
      const std::optional<int> atom = ORBX_Numerics::Truncated_Int(n[3 + j]);
      if (!atom) {
        first = k;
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
        first = k;
        return Fail("The Z-matrix connectivity is wrong: " + rest);
      }
    } else if (!valid) {
      mol.Connectivity_Valid = false;
    }
    if (vary) {
      const auto codes_line = c.next();
      const auto codes = codes_line ? Numbers(*codes_line) : std::vector<float>{};
      if (codes.size() != 3 && codes.size() != 5) {
        first = k;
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
  first = k;
}

}  // namespace ORBX_Molecules
