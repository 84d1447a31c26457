// Molecules built from the bytes (kind, count, flags, coordinates,
// references, types, centre and orientation), taken through the
// connectivity, every conversion into and out of Z-matrices, the dispatcher
// for every target with and without a cell, the molecular crystal's atom
// list and the formulae.
#include <cstring>

#include "fuzz_support.h"
#include "molecules/orbx_molecules.h"
#include "structure_fuzz_support.h"

namespace M = ORBX_Molecules;

namespace {

// Hands out the input in sequence through one shared position. Past the end each byte reads as 0,
// so an input of any size still builds complete molecules. The order of the calls decides what a
// byte means, so moving a read changes the meaning of existing inputs.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A coordinate: hundredths from two bytes, or (raw) a float of four
  // bytes, which may be infinite or not a number.
  float Real(bool raw) {
    if (raw) {
      std::uint32_t bits = 0;
      // The first byte ends up highest: 3F 80 00 00 becomes 1.0.
      for (int k = 0; k < 4; ++k) bits = (bits << 8) | Byte();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    // The cast to 16 bits gives the value its sign, so results run from -327.68 to 327.67.
    const auto v = static_cast<std::int16_t>((Byte() << 8) | Byte());
    return static_cast<float>(v) / 100.0f;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr int Max_Atoms = 40;

// Builds one molecule from the next bytes: kind, atom count and flags, then centre, orientation,
// an optional matrix and the atoms. The arrays are set up for the count before any atom is filled
// in.
M::Molecule_Record Molecule(Bytes& b) {
  static const char kinds[] = {'C', 'F', 'S', 'Z', 'c', 'z', ' ', 'Q'};
  static const char* types[] = {"C",  "H",  "H   ", "O",   "h",   "D",
                                "DU", "ZE", "FE3+", "C12", "O2-", ""};
  const char kind = kinds[b.Byte() % 8];
  // The modulus is one more than the limit, so 40 atoms can occur; a byte of 41 gives a molecule
  // with none.
  const int n = b.Byte() % (Max_Atoms + 1);
  const std::uint8_t flags = b.Byte();
  // The top bit switches every number of this molecule to raw floats, infinities and NaN included.
  const bool raw = flags & 0x80;
  M::Molecule_Record m;
  M::Setup_Molecule_Arrays(m, n);
  m.Molecule_Name = "fuzz";
  m.Coordinates_Type = kind;
  m.Is_Positioned = flags & 1;
  m.Connectivity_Valid = flags & 2;
  m.Orientation_Type = (flags & 4) ? 'E' : 'P';
  m.TLS_Type = (flags & 8) ? "TLS" : "";
  for (int k = 0; k < 3; ++k) m.Centre[k] = b.Real(raw) / 10.0f;
  for (int k = 0; k < 3; ++k) m.Orientation[k] = b.Real(raw) * 2.0f;
  // Bit 16 wins over bit 32: the matrix either follows from the orientation angles or is nine
  // arbitrary numbers that need not form a rotation. With neither bit the matrix is not marked as
  // set.
  if (flags & 16) {
    M::Molecule_Rotation_Matrix(m.Orientation_Type, m.Orientation[0], m.Orientation[1],
                                m.Orientation[2], m.Euler_Matrix);
    m.Euler_Matrix_Set = true;
  } else if (flags & 32) {
    for (auto& row : m.Euler_Matrix) {
      for (float& e : row) e = b.Real(raw);
    }
    m.Euler_Matrix_Set = true;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    m.Atom_Names[i] = "A" + std::to_string(i + 1);
    m.Atom_Types[i] = types[b.Byte() % 12];
    for (int k = 0; k < 3; ++k) m.Atom_Coords[i][k] = b.Real(raw);
    // References run from -4 to 43, so they can be negative, zero, the atom itself or beyond the
    // atom count.
    for (int k = 0; k < 3; ++k) m.Atom_Connectivity[i][k] = static_cast<int>(b.Byte() % 48) - 4;
    m.Atom_Coord_Codes[i] = {b.Real(raw), 0, 0};
    m.Atom_Occ[i] = 1.0f;
  }
  return m;
}

// Takes one molecule through the conversions, each on a fresh copy so that no step sees the
// changes of another. Bit 0 of the choice clears the error state before each step; without it an
// error left by one step is still there when the next begins.
void Run(const M::Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell, std::uint8_t choice) {
  const bool reset = choice & 1;
  auto step = [&](auto&& f) {
    if (reset) M::Reset_Error_Molecules();
    M::Molecule_Record copy = mol, out;
    f(copy, out);
  };
  step([](M::Molecule_Record& m, M::Molecule_Record&) { M::Connectivity(m, 0.5f, 2.5f); });
  step([&](M::Molecule_Record& m, M::Molecule_Record& out) {
    M::Cartesian_to_Zmatrix(m, &out, &cell);
  });
  step([](M::Molecule_Record& m, M::Molecule_Record&) {
    M::Cartesian_to_Zmatrix(m, nullptr, nullptr, 1.0f);
  });
  step([&](M::Molecule_Record& m, M::Molecule_Record& out) {
    M::Spherical_to_ZMatrix(m, &out, &cell);
  });
  step([](M::Molecule_Record& m, M::Molecule_Record&) { M::Spherical_to_ZMatrix(m); });
  step([](M::Molecule_Record& m, M::Molecule_Record& out) { M::Zmatrix_to_Spherical(m, &out); });
  step([&](M::Molecule_Record& m, M::Molecule_Record&) { M::Fractional_to_Zmatrix(m, cell); });
  for (const char* kind : {"C", "F", "S", "Z", "  Z-matrix", "zmatrix", ""}) {
    if (reset) M::Reset_Error_Molecules();
    ORBX_Atoms::Atom_Array atoms;
    // Bit 1 of the choice withholds the cell, so targets that need one are also tried without it.
    M::Convert_Molecule_Coordinates(mol, atoms, kind, (choice & 2) ? nullptr : &cell);
    // The text goes in with a length of 12 here, 30 for the crystal and 0 for the single molecule,
    // so the formula meets different starting lengths.
    std::string formula(12, ' ');
    float weight = 0;
    M::Empirical_Formula_Text(atoms, formula, &weight);
  }
  std::string formula;
  M::Empirical_Formula_Text(mol, formula);
  M::Vec3 dtt{}, p{};
  // Both point routines take four atoms' coordinates, and indexing x[3] needs at least four.
  if (mol.N_Atoms >= 4) {
    const auto& x = mol.Atom_Coords;
    M::Zmatrix_Point_Coordinates(dtt, x[0], x[1], x[2], x[3]);
    M::Zmatrix_Point_Position(x[0], p, x[1], x[2], x[3]);
  }
}

}  // namespace

// The first byte is the choice of options and the second gives one to three molecules; the rest
// feeds the molecules in turn. Each is converted alone, then all are joined in one crystal for the
// atom list and formula.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ORBX_Cell::Cell_Type& cell = Structure_Fuzz::Triclinic_Cell();
  Bytes b(data, size);
  const std::uint8_t choice = b.Byte();
  M::Molecular_Crystal_Record crystal;
  crystal.Cell = cell;
  const int molecules = 1 + b.Byte() % 3;
  for (int k = 0; k < molecules; ++k) {
    crystal.Molecules.push_back(Molecule(b));
    Run(crystal.Molecules.back(), cell, choice);
  }
  // With bit 2 set the count claims two more molecules than the vector holds.
  crystal.N_Mol = static_cast<int>(crystal.Molecules.size()) + (choice & 4 ? 2 : 0);
  crystal.N_Free = choice & 8 ? 3 : 0;  // more than the free atoms held
  // Errors of the single conversions are dropped here, so that the crystal's list starts without
  // them.
  M::Reset_Error_Molecules();
  ORBX_Atoms::Atom_Array atoms;
  M::Molecular_Crystal_To_Atom_List(crystal, atoms);
  std::string formula(30, ' ');
  M::Empirical_Formula_Text(crystal, formula);
  M::Reset_Error_Molecules();
  return 0;
}
