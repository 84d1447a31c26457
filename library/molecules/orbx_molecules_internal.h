// What the sources of ORBX_Molecules share: the error setter, the empty
// record, the walk over the atom arrays, the conversion frame and the block
// reader behind both molecule readers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "molecules/orbx_molecules.h"

namespace ORBX_Molecules::Internal {

void Fail(std::string_view message);

// The numbers GETNUM reads from text (those before the first word that is
// not a number), at most `capacity` of them.
std::vector<float> Numbers(std::string_view text, int capacity = 20);

inline Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Length(const Vec3& v);

// True when A, B, C fix a frame: B apart from A and C off the line A-B
// (relative to the lengths, in single precision; finite values).
bool Frame_Defined(const Vec3& a, const Vec3& b, const Vec3& c);
// Angle in degrees between two vectors (Arccos_Degrees_sp of the cosine).
float Angle_Between(const Vec3& a, const Vec3& b);

// The empty record of the conversions: no arrays, numbers zero, letters '\0'
// (not the blanks of a record set up by Setup_Molecule_Arrays).
void Empty_Molecule(Molecule_Record& mol);

// f(array) for each of the seventeen atom arrays, in declared order.
template <class F>
void For_Each_Atom_Array(Molecule_Record& m, F&& f) {
  f(m.Atom_Names);
  f(m.Atom_Types);
  f(m.Atom_Aux_A);
  f(m.Atom_Aux_B);
  f(m.Atom_Coords);
  f(m.Atom_Coord_Codes);
  f(m.Atom_Coord_Aux);
  f(m.Atom_Biso);
  f(m.Atom_Biso_Codes);
  f(m.Atom_Biso_Aux);
  f(m.Atom_Occ);
  f(m.Atom_Occ_Codes);
  f(m.Atom_Occ_Aux);
  f(m.Atom_Aux_C);
  f(m.Atom_Aux_D);
  f(m.Atom_Aux_E);
  f(m.Atom_Connectivity);
}

// True (and the failure set) when the result record is the molecule itself.
bool Result_Is_Input(const Molecule_Record& mol, const Molecule_Record* new_mol,
                     std::string_view routine);

struct Conversion_Texts {
  std::string_view routine;  // as the messages name it
  std::string_view wrong_kind;
  std::string_view no_atoms;
  std::string_view not_dimensioned;
};

// The shared frame: the result record emptied, the kind and atom tests, the
// work on a copy (`proper` returns false after setting a failure), the output
// letter, the delivery.  Runs nothing of `proper` on a failed test.
template <class Proper>
void Run_Conversion(Molecule_Record& mol, Molecule_Record* new_mol, char from, char to,
                    const Conversion_Texts& texts, Proper&& proper) {
  if (Result_Is_Input(mol, new_mol, texts.routine)) return;
  if (new_mol) Empty_Molecule(*new_mol);
  if (mol.Coordinates_Type != from) return Fail(texts.wrong_kind);
  if (mol.N_Atoms < 1) return Fail(texts.no_atoms);
  Molecule_Record work = mol;
  if (!proper(work)) return;
  work.Coordinates_Type = to;
  if (new_mol) {
    Setup_Molecule_Arrays(*new_mol, work.N_Atoms);
    if (new_mol->N_Atoms < 1) return Fail(texts.not_dimensioned);
    *new_mol = std::move(work);
  } else {
    mol = std::move(work);
  }
}

// One source of block lines: the lines already prepared (leading blanks
// removed, cut to the working width).
class Block_Lines {
 public:
  virtual ~Block_Lines() = default;
  virtual std::optional<std::string> Next() = 0;
  // The number of lines that can still be taken, counted up to n; the lines
  // counted stay to be taken.
  virtual int Lines_Left(int n) = 0;
};

struct Block_Style {
  std::string_view not_found;
  std::string_view bad_instruction;
  bool fold_torsion = false;  // bring a Z-matrix torsion into -180..180
};

void Read_Molecule_Block(Block_Lines& source, const Block_Style& style, Molecule_Record& mol);

// A count of atoms above this, beyond the lines left, is not sized as given.
inline constexpr int Largest_Count_Beyond_The_Lines = 10000;

// The working width of a block line.
inline constexpr std::size_t Block_Line_Width = 150;

}  // namespace ORBX_Molecules::Internal
