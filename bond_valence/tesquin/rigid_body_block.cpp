// The rigid-body blocks of the .tpcr file: per representation a title, two
// header lines and four fixed-column lines per atom, every refinement code
// zero, the positions, B and occupancies of the fractional form.
#include <algorithm>
#include <cctype>

#include "engine/data_model/atom_label_digits.h"
#include "tesquin.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Tesquin {

namespace {

std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

template <class T>
T At(const std::vector<T>& v, int i) {
  return i < static_cast<int>(v.size()) ? v[i] : T{};
}

// The engine reads a block as one rigid group only by its labels: the head's
// label reads 1 from its second or third character (or holds no digit 1-9),
// and every further atom's label is the group's prefix (the characters
// before the first digit, at most two) and a number other than 1.  The
// labels of a molecule are kept when they already read so; otherwise the
// further atoms (and a head that does not read as one) are named by the
// prefix and their number in the molecule.
std::vector<std::string> Group_Labels(const ORBX_Molecules::Molecule_Record& r) {
  using Data_Model::No_Nonzero_Digit;
  using Data_Model::Read_Flag_Digit;
  std::vector<std::string> labels;
  for (int j = 0; j < r.N_Atoms; ++j) labels.push_back(Padded(At(r.Atom_Names, j), 6).substr(0, 4));
  if (labels.empty()) return labels;
  const auto prefix_of = [](const std::string& s, bool letters) {
    std::string p;
    for (char c : s) {
      const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
      if (digit || p.size() == 2 || (letters && !std::isalpha(static_cast<unsigned char>(c))))
        break;
      p += c;
    }
    return p;
  };
  std::string prefix = prefix_of(labels[0], false);
  while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
  if (prefix.empty()) prefix = prefix_of(Padded(At(r.Atom_Types, 0), 4), true);
  if (prefix.empty()) prefix = "X";
  const auto member = [&](const std::string& l) {
    std::string t = l;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (Read_Flag_Digit(t) || No_Nonzero_Digit(t) || t.compare(0, prefix.size(), prefix) != 0)
      return false;
    const std::string digits = t.substr(prefix.size());
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
  };
  const bool head = Read_Flag_Digit(labels[0]) || No_Nonzero_Digit(labels[0]);
  bool fits = true;
  for (std::size_t j = 1; j < labels.size(); ++j) fits = fits && member(labels[j]);
  if (head && fits) return labels;
  for (std::size_t j = head ? 1 : 0; j < labels.size(); ++j) {
    const std::string number = std::to_string(j + 1);
    labels[j] = Padded(prefix.substr(0, number.size() < 4 ? 4 - number.size() : 0) + number, 4);
  }
  return labels;
}

// The fractional form f with its atoms in the order of r, by the input
// number each atom carries (Convert_Molecules); f itself when the numbers
// do not name its atoms.
ORBX_Molecules::Molecule_Record In_Order_Of(const ORBX_Molecules::Molecule_Record& f,
                                            const ORBX_Molecules::Molecule_Record& r) {
  const int n = f.N_Atoms;
  if (r.N_Atoms != n || static_cast<int>(r.Atom_Aux_A.size()) != n) return f;
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  for (int number : r.Atom_Aux_A) {
    if (number < 1 || number > n || seen[static_cast<std::size_t>(number - 1)]) return f;
    seen[static_cast<std::size_t>(number - 1)] = true;
  }
  ORBX_Molecules::Molecule_Record o = f;
  for (int j = 0; j < n; ++j) {
    const auto from = static_cast<std::size_t>(r.Atom_Aux_A[static_cast<std::size_t>(j)] - 1);
    const auto to = static_cast<std::size_t>(j);
    o.Atom_Coords[to] = f.Atom_Coords[from];
    o.Atom_Biso[to] = f.Atom_Biso[from];
    o.Atom_Occ[to] = f.Atom_Occ[from];
  }
  return o;
}

}  // namespace

std::vector<std::string> Rigid_Body_Block_Lines(const ORBX_Molecules::Molecule_Record& r,
                                                const ORBX_Molecules::Molecule_Record& f,
                                                int kind) {
  const bool zmatrix = kind == 3;
  std::vector<std::string> l;
  l.emplace_back("");
  l.emplace_back(kind == 0   ? " => Spherical internal coordinates r,the,phi"
                 : kind == 1 ? " => Cartesian internal coordinates xc,yc,zc"
                             : " => Z-matrix type: distance - bond angle - torsion angle");
  l.emplace_back("");
  l.emplace_back(
      "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  l.emplace_back(
      zmatrix
          ? "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
          : "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  "
            "KIND");
  const float zero = 0.0f;
  const std::vector<std::string> labels = Group_Labels(r);
  for (int j = 0; j < r.N_Atoms; ++j) {
    const std::string type = Padded(At(r.Atom_Types, j), 4);
    const std::string& label = labels[j];
    const ORBX_Cell::Vec3 x = At(f.Atom_Coords, j);
    const float b = At(f.Atom_Biso, j), occ = At(f.Atom_Occ, j);
    const ORBX_Cell::Vec3 c = At(r.Atom_Coords, j);
    if (j == 0) {
      l.push_back(Format_IO::Write("(a4,1x,a4,2x,3f9.5,3f9.5,2f9.3,i3)", label, type, x, b, occ,
                                   zmatrix ? 4.0f : 1.0f, r.Orientation[1], r.Orientation[0], 0));
      l.push_back(Format_IO::Write("(11x,8f9.2)", std::array<float, 8>{}));
      l.push_back(Format_IO::Write("(2x,f9.5,2f9.3,3f9.5,2f9.3,2i6)", c, r.Centre, r.Orientation[2],
                                   zero, 1, kind));
      l.push_back(Format_IO::Write("(2x,7f9.2)", std::array<float, 7>{}));
    } else {
      if (zmatrix)
        l.push_back(Format_IO::Write("(a4,1x,a4,2x,5f9.5,8x,3i4,7x,i3)", label, type, x, b, occ,
                                     At(r.Atom_Connectivity, j), 0));
      else
        l.push_back(
            Format_IO::Write("(a4,1x,a4,2x,5f9.5,20x,a,i3)", label, type, x, b, occ, " 0 0 0 ", 0));
      l.push_back(Format_IO::Write("(11x,5f9.2)", std::array<float, 5>{}));
      l.push_back(Format_IO::Write("(2x,f9.5,2f9.3)", c));
      l.push_back(Format_IO::Write("(2x,3f9.2)", std::array<float, 3>{}));
    }
  }
  return l;
}

void Write_Rigid_Body_Block(const Tesquin_Data& d, const Failed_Representations& failed, int unit) {
  auto write = [unit](const std::vector<std::string>& lines) {
    for (const auto& s : lines) File_Units::Write_Line(unit, s);
  };
  // Every block takes its positions from the fractional form: without it
  // there is nothing to write.
  if (failed.Fractional) return;
  if (!failed.Spherical) write(Rigid_Body_Block_Lines(d.Mol_Spherical, d.Mol_Fractional, 0));
  if (!failed.Cartesian) write(Rigid_Body_Block_Lines(d.Mol_Cartesian, d.Mol_Fractional, 1));
  // The connectivity of the Z-matrix may have renumbered its atoms.
  if (!failed.Zmatrix)
    write(Rigid_Body_Block_Lines(d.Mol_Zmatrix, In_Order_Of(d.Mol_Fractional, d.Mol_Zmatrix), 3));
}

}  // namespace Tesquin
