// Listings of molecules, free atoms and molecular crystals.
#include <cmath>
#include <cstdlib>

#include "orbx_molecules_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace ORBX_Molecules {

namespace {

using ORBX_Kit::Padded_To_Width;

constexpr double Degrees_To_Radians = 0.017453292519943295;
// A code of 0.00001 or less in size, about the last printed digit, counts as no code.
constexpr float Code_Shown = 1.0e-5f;  // a code line when some code is larger

// Handles ASCII letters only and does not depend on the locale; it lets the kinds 'c' and 'C'
// select the same text.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The text chosen by the coordinate kind (C, F, S, Z, any other).
std::string_view By_Kind(char kind, std::string_view c, std::string_view f, std::string_view s,
                         std::string_view z, std::string_view other) {
  switch (Upper(kind)) {
    case 'C':
      return c;
    case 'F':
      return f;
    case 'S':
      return s;
    case 'Z':
      return z;
    default:
      return other;
  }
}

std::string Name(const Molecule_Record& mol) {
  return std::string(ORBX_Kit::Trim_Right(mol.Molecule_Name));
}

// The per-atom arrays may be shorter than N_Atoms. A missing entry then comes back as zero or
// empty text instead of being read past the end, so the row is still printed in full.
template <class T>
T At(const std::vector<T>& v, std::size_t i) {
  return i < v.size() ? v[i] : T{};
}

// The labels passed in are as wide as the codes label here, 43 characters, which puts each code
// directly under its tensor value.
void Tensor_Lines(int unit, std::string_view text, const std::array<float, 6>& values,
                  const std::array<float, 6>& codes) {
  File_Units::Write(unit, "(a,6f11.5)", text, values);
  File_Units::Write(unit, "(a,6f11.5)", "                         Refinement codes: ", codes);
}

}  // namespace

// A positioned molecule gets its centre, orientation, tensors, Biso, Occ and codes; any other gets
// coordinates and reference atoms alone. The record is only read, so values are listed as stored,
// without converting coordinates.
void Write_Molecule_Info(const Molecule_Record& mol, std::optional<int> unit_in) {
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  const char kind = mol.Coordinates_Type;
  File_Units::Write(unit, "(/,/,a,a)", " =>  MOLECULE of name :  ", Name(mol));
  File_Units::Write_Line(
      unit, By_Kind(kind, "            Type of Molecular description: CARTESIAN COORDINATES",
                    "            Type of Molecular description: FRACTIONAL COORDINATES",
                    "            Type of Molecular description: SPHERICAL COORDINATES",
                    "            Type of Molecular description: Z-MATRIX",
                    "            Type of Molecular description: UNKNOWN "));
  File_Units::Write(unit, "(a,i3)", "                          Number of atoms: ", mol.N_Atoms);
  // A negative count becomes zero before the cast; cast directly it would turn into a huge
  // unsigned loop limit.
  const std::size_t n = static_cast<std::size_t>(std::max(mol.N_Atoms, 0));
  if (mol.Is_Positioned) {
    File_Units::Write(unit, "(a,3f11.5)",
                      "         Fractional coordinates of centre: ", mol.Centre);
    File_Units::Write(unit, "(a,3f11.5)",
                      "                         Refinement codes: ", mol.Centre_Codes);
    // Rounded to the printed digits from the double-precision product: a
    // single-precision one would end some angles one digit off.
    std::array<double, 3> radians{};
    for (int k = 0; k < 3; ++k) radians[k] = mol.Orientation[k] * Degrees_To_Radians;
    // Only a capital 'E' selects the Euler label; any other orientation type is listed as polar
    // angles. The angles appear as stored, followed by the same three in radians, so 180 is
    // followed by 3.14159.
    File_Units::Write(unit, "(a,3f11.5,a,3f9.5,a)",
                      mol.Orientation_Type == 'E' ? "   Orientation EULER angles (alp,bet,gam): "
                                                  : "   Orientation POLAR angles (PHI,THE,CHI): ",
                      mol.Orientation, " (radians:", radians, ")");
    File_Units::Write(unit, "(a,3f11.5)",
                      "                         Refinement codes: ", mol.Orientation_Codes);
    // Each tensor letter counts only at its own place: "TLS" lists all three, "T S" lists T and S,
    // and "LT" lists none. The size test lets a shorter text pass as having no letter there.
    auto flag = [&](std::size_t k, char c) {
      return mol.TLS_Type.size() > k && mol.TLS_Type[k] == c;
    };
    if (flag(0, 'T')) {
      Tensor_Lines(unit, "       T-tensor (T11,T22,T33,T12,T13,T23): ", mol.T_Tensor, mol.T_Codes);
    }
    if (flag(1, 'L')) {
      Tensor_Lines(unit, "       L-tensor (L11,L22,L33,L12,L13,L23): ", mol.L_Tensor, mol.L_Codes);
    }
    // S has nine separate values, so it is written by rows with the three codes to the right of
    // the values, not on a line below as for T and L.
    if (flag(2, 'S')) {
      static constexpr std::string_view texts[3] = {"       S-tensor             (S11,S12,S13): ",
                                                    "     + Refinement codes     (S21,S22,S23): ",
                                                    "                            (S31,S32,S33): "};
      for (int k = 0; k < 3; ++k) {
        File_Units::Write(unit, "(a,3f11.5,5x,3f11.5)", texts[k], mol.S_Tensor[k], mol.S_Codes[k]);
      }
    }
    // The three coordinate columns hold the same stored numbers for every kind; only the headings
    // tell whether they are lengths, fractions or angles. Heading and rows both start at column 29
    // and must be changed together.
    File_Units::Write(
        unit, "(t29,a)",
        By_Kind(
            kind,
            "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
            "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ",
            "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ",
            "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ",
            "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ "));
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3 codes = At(mol.Atom_Coord_Codes, i);
      const float biso_code = At(mol.Atom_Biso_Codes, i), occ_code = At(mol.Atom_Occ_Codes, i);
      File_Units::Write(unit, "(t29,a,2x,a,3f12.5,3i4,2f12.5)",
                        Padded_To_Width(At(mol.Atom_Names, i), Molecule_Atom_Name_Width),
                        Padded_To_Width(At(mol.Atom_Types, i), Molecule_Atom_Type_Width),
                        At(mol.Atom_Coords, i), At(mol.Atom_Connectivity, i), At(mol.Atom_Biso, i),
                        At(mol.Atom_Occ, i));
      // Sizes are compared, so negative codes count as well. One coded value is enough to print
      // the whole line: an occupancy code alone appears after four zeros.
      const bool coded = std::fabs(codes[0]) > Code_Shown || std::fabs(codes[1]) > Code_Shown ||
                         std::fabs(codes[2]) > Code_Shown || std::fabs(biso_code) > Code_Shown ||
                         std::fabs(occ_code) > Code_Shown;
      if (coded) {
        // The 12 blank columns match the three i4 reference numbers of the row above, so the last
        // two codes fall under Biso and Occ.
        File_Units::Write(unit, "(t41,3f12.5,12x,2f12.5)", codes, biso_code, occ_code);
      }
    }
  } else {
    // Biso, Occ and refinement codes are left out here even when the record holds them.
    File_Units::Write(unit, "(t29,a)",
                      By_Kind(kind, "Atom    Type        XC          YC          ZC    N1  N2  N3 ",
                              "Atom    Type        X           Y           Z     N1  N2  N3 ",
                              "Atom    Type    distance      Theta       Phi     N1  N2  N3 ",
                              "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ",
                              "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "));
    for (std::size_t i = 0; i < n; ++i) {
      File_Units::Write(unit, "(t29,a,2x,a,3f12.5,3i4)",
                        Padded_To_Width(At(mol.Atom_Names, i), Molecule_Atom_Name_Width),
                        Padded_To_Width(At(mol.Atom_Types, i), Molecule_Atom_Type_Width),
                        At(mol.Atom_Coords, i), At(mol.Atom_Connectivity, i));
    }
  }
  // Only these kinds hold positions along axes; an average of distances and angles would not be a
  // centre.
  if (Upper(kind) == 'C' || Upper(kind) == 'F') {
    // The centre of the atoms summed: a dummy atom (ZE when positioned, DU
    // otherwise) takes no part in the sum or in the count.
    const std::string excluded = mol.Is_Positioned ? "ZE  " : "DU  ";
    Vec3 sum{};
    int summed = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Both sides are four characters wide, so "ZE" matches with or without trailing blanks,
      // while "Ze" is summed like any other atom.
      if (Padded_To_Width(At(mol.Atom_Types, i), Molecule_Atom_Type_Width) == excluded) continue;
      const Vec3 x = At(mol.Atom_Coords, i);
      for (int k = 0; k < 3; ++k) sum[k] += x[k];
      ++summed;
    }
    // The mean is unweighted: x values 0 and 1 with a dummy at 5 give 0.5, not 2. When no atom was
    // summed, the division is skipped and the centre is listed as zeros.
    if (summed > 0) {
      for (float& s : sum) s /= static_cast<float>(summed);
    }
    File_Units::Write(unit, "(/,/,a,3f10.5)",
                      "  => Geometrical centre of molecule ( " + Name(mol) + " ):", sum);
  }
  // Printed for every molecule, positioned or not, as the record holds it; nothing here works the
  // matrix out from the angles.
  File_Units::Write(unit, "(/,a)", "  => Euler Matrix of molecule ( " + Name(mol) + " ):");
  for (int i = 0; i < 3; ++i) File_Units::Write(unit, "(t29,3f10.5)", mol.Euler_Matrix[i]);
}

// The heading reports n as given, while the rows stop at the end of the span: n = 5 with three
// records prints 5 and then three rows.
void Write_Free_Atoms(std::span<const ORBX_Atoms::Atom_Record> atoms, int n,
                      std::optional<int> unit_in) {
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  File_Units::Write_Line(unit, " ");
  File_Units::Write(unit, "(a,i4)", " => Number of Free Atoms: ", n);
  File_Units::Write_Line(unit, " ");
  File_Units::Write(unit, "(t5,a)",
                    " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  File_Units::Write(unit, "(t5,a)", std::string(68, '='));
  const std::size_t shown = std::min(static_cast<std::size_t>(std::max(n, 0)), atoms.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const ORBX_Atoms::Atom_Record& a = atoms[i];
    // The position fills the first three of the five number fields. Occ comes before Biso here,
    // the reverse of the order on the lines of an ATOM block.
    File_Units::Write(
        unit, "(t5,a,t16,a,t21,5f11.4)", Padded_To_Width(a.label, ORBX_Atoms::Label_Width),
        Padded_To_Width(a.chem_symbol, ORBX_Atoms::Chem_Symbol_Width), a.x, a.occ, a.biso);
  }
}

// The unit is settled once and handed to each section writer, so cell, space group, free atoms and
// molecules end up in the same listing in this order.
void Write_Molecular_Crystal(const Molecular_Crystal_Record& crystal, std::optional<int> unit_in) {
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  File_Units::Write(unit, "(/,/,a)", "      Molecular Crystal Information  ");
  File_Units::Write_Line(unit, "      ----------------------------- ");
  File_Units::Write_Line(unit, " ");
  ORBX_Cell::Write_Cell_Metrics(crystal.Cell, unit);
  File_Units::Write_Line(unit, " ");
  File_Units::Write_Line(unit, " ");
  ORBX_Space_Groups::Write_SpaceGroup_Info(crystal.SpaceGroup, unit);
  File_Units::Write_Line(unit, " ");
  // Without free atoms the whole section is dropped, including its heading and count.
  if (crystal.N_Free > 0) {
    File_Units::Write_Line(unit, " ");
    Write_Free_Atoms(crystal.Free_Atoms, crystal.N_Free, unit);
    File_Units::Write_Line(unit, " ");
  }
  // Limits the loop to molecules really stored: a negative N_Mol lists none, and N_Mol = 4 with
  // two stored lists two.
  const std::size_t n_mol =
      std::min(static_cast<std::size_t>(std::max(crystal.N_Mol, 0)), crystal.Molecules.size());
  for (std::size_t k = 0; k < n_mol; ++k) {
    File_Units::Write_Line(unit, " ");
    Write_Molecule_Info(crystal.Molecules[k], unit);
    File_Units::Write_Line(unit, " ");
  }
}

}  // namespace ORBX_Molecules
