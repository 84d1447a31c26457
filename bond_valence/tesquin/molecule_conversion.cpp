// The conversion of every molecule: with a frame, placed in the crystal by
// its three points and converted into the four representations, listed and
// written as blocks; without one, converted in the simpler way and listed.
#include <cmath>

#include "geometry_maps/orbx_geometry.h"
#include "tesquin.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Tesquin {

namespace {

namespace M = ORBX_Molecules;
using ORBX_Cell::Mat3;
using ORBX_Cell::Vec3;

void Out(std::string_view s) { File_Units::Write_Line(Output_Unit, s); }
void Term(std::string_view s) { File_Units::Write_Line(File_Units::Stdout_Unit, s); }
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

Vec3 Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Norm(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Runs one conversion with the error flag cleared; a failure marks its
// result and keeps the message.
template <class F>
void Convert(F f, bool& failed, std::string& message) {
  M::Reset_Error_Molecules();
  f();
  if (M::Molecules_Error) {
    failed = true;
    message = M::Molecules_Error_Message;
  }
}

void Error_Report(int i, std::string_view message) {
  const std::string head = Format_IO::Write("(a,i2)", " => ERROR for Molecule #", i);
  Out("");
  Out(head);
  Out("   " + Trimmed(message));
  Out("");
  Term("");
  Term(head);
  Term("    " + Trimmed(message));
  Term("");
}

}  // namespace

bool Reference_Frame(const Frame_Points& p, const ORBX_Cell::Cell_Type& cell, float& phi,
                     float& theta, float& chi, Mat3& matrix, std::string& message) {
  Vec3 a{}, b{};
  for (int c = 0; c < 3; ++c) {
    a[c] = p[0][c] - p[2][c];
    b[c] = p[1][c] - p[2][c];
  }
  const Vec3 z = Times(cell.Cr_Orth_cel, a), w = Times(cell.Cr_Orth_cel, b);
  const float lz = Norm(z), lw = Norm(w);
  if (!(lz > 1e-4f) || !(lw > 1e-4f) || !(Norm(Cross(z, w)) > 1e-4f * lz * lw)) {
    message = "The points P1, P2, P3 of XYZ_Frame span no plane: no reference frame";
    return false;
  }
  ORBX_Geometry::Reset_Error_Geom();
  ORBX_Geometry::Molecule_Orientation_Angles(p[0], p[1], p[2], cell.Cr_Orth_cel, phi, theta, chi,
                                             &matrix, "D");
  if (ORBX_Geometry::Err_Geom) {
    message = Trimmed(ORBX_Geometry::Err_Geom_Mess);
    return false;
  }
  return true;
}

void Convert_Molecules(Tesquin_Data& d) {
  if (d.Cell_Given) ORBX_Cell::Write_Cell_Metrics(d.Cell, Output_Unit);
  for (int i = 1; i <= d.N_Molecules; ++i) {
    M::Molecule_Record& mol = d.Input_Molecules[i - 1];
    if (d.Has_Reference[i - 1]) {
      const Frame_Points& p = d.Reference_Points[i - 1];
      Out("");
      Out(Format_IO::Write("(a,i2)", " => INPUT MOLECULE #", i));
      // A frame needs the cell that turns its points into directions.
      if (!d.Cell_Given) {
        Error_Report(i, "XYZ_Frame needs the cell: no valid CELL line has been given");
        M::Write_Molecule_Info(mol, Output_Unit);
        continue;
      }
      float phi = 0, theta = 0, chi = 0;
      Mat3 R{};
      std::string message;
      if (!Reference_Frame(p, d.Cell, phi, theta, chi, R, message)) {
        Error_Report(i, message);
        M::Write_Molecule_Info(mol, Output_Unit);
        continue;
      }
      Out("  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
      Out("  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
      Out("");
      Out(" => Euler Matrix (get_euler_from_fract)                      "
          "Input Points                      Fractional to Cartesian");
      for (int k = 0; k < 3; ++k)
        Out(Format_IO::Write("(3(10x,3f10.5))", R[k], p[k], d.Cell.Cr_Orth_cel[k]));
      // The frame places the molecule in the crystal.  Its angles are polar
      // angles whatever kind the block gave (Euler angles read as polar ones
      // would turn the molecule away from the frame, and its Z-matrix block
      // away from the spherical and Cartesian ones).
      mol.Centre = p[2];
      mol.Orientation = {phi, theta, chi};
      mol.Orientation_Type = 'P';
      M::Molecule_Rotation_Matrix(mol.Orientation_Type, phi, theta, chi, mol.Euler_Matrix);
      mol.Euler_Matrix_Set = true;
      mol.Is_Positioned = true;
      M::Write_Molecule_Info(mol, Output_Unit);

      // Each atom carries its number in the input, so that the blocks can
      // find it again in a representation whose atoms the connectivity of a
      // Z-matrix renumbered.
      for (int k = 0; k < mol.N_Atoms; ++k) mol.Atom_Aux_A[static_cast<std::size_t>(k)] = k + 1;
      Failed_Representations failed;
      std::string last;
      switch (mol.Coordinates_Type) {
        case 'F':
          d.Mol_Fractional = mol;
          Convert([&] { M::Fractional_to_Spherical(mol, d.Cell, &d.Mol_Spherical); },
                  failed.Spherical, last);
          Convert([&] { M::Spherical_to_Cartesian(d.Mol_Spherical, &d.Mol_Cartesian); },
                  failed.Cartesian, last);
          Convert([&] { M::Fractional_to_Zmatrix(mol, d.Cell, &d.Mol_Zmatrix); }, failed.Zmatrix,
                  last);
          break;
        case 'C':
          d.Mol_Cartesian = mol;
          Convert([&] { M::Cartesian_to_Spherical(mol, &d.Mol_Spherical); }, failed.Spherical,
                  last);
          Convert([&] { M::Cartesian_to_Fractional(mol, d.Cell, &d.Mol_Fractional); },
                  failed.Fractional, last);
          // With the cell, whose frame places the molecule, a first atom off
          // the molecule's origin moves the centre onto it.
          Convert([&] { M::Cartesian_to_Zmatrix(mol, &d.Mol_Zmatrix, &d.Cell); }, failed.Zmatrix,
                  last);
          break;
        case 'S':
          d.Mol_Spherical = mol;
          Convert([&] { M::Spherical_to_Fractional(mol, d.Cell, &d.Mol_Fractional); },
                  failed.Fractional, last);
          Convert([&] { M::Spherical_to_Cartesian(mol, &d.Mol_Cartesian); }, failed.Cartesian,
                  last);
          Convert([&] { M::Spherical_to_ZMatrix(mol, &d.Mol_Zmatrix, &d.Cell); }, failed.Zmatrix,
                  last);
          break;
        case 'Z':
          d.Mol_Zmatrix = mol;
          Convert([&] { M::Zmatrix_to_Spherical(mol, &d.Mol_Spherical); }, failed.Spherical, last);
          Convert([&] { M::Zmatrix_to_Fractional(mol, d.Cell, &d.Mol_Fractional); },
                  failed.Fractional, last);
          Convert([&] { M::Zmatrix_to_Cartesian(mol, &d.Mol_Cartesian); }, failed.Cartesian, last);
          break;
        default:
          break;
      }
      if (failed.Any()) Error_Report(i, last);
      Out("");
      Out(Format_IO::Write("(a,i2)", " => OUTPUT MOLECULE #", i));
      if (!failed.Spherical) M::Write_Molecule_Info(d.Mol_Spherical, Output_Unit);
      if (!failed.Fractional) M::Write_Molecule_Info(d.Mol_Fractional, Output_Unit);
      if (!failed.Cartesian) M::Write_Molecule_Info(d.Mol_Cartesian, Output_Unit);
      if (!failed.Zmatrix) M::Write_Molecule_Info(d.Mol_Zmatrix, Output_Unit);
      Write_Rigid_Body_Block(d, failed, Output_Unit);
    } else {
      Term(" => No XYZ_Frame instruction has been given for molecule # " + std::to_string(i));
      if (d.Cell_Given) {
        Term(" => Transformation to Z-matrix of molecule # " + std::to_string(i));
        M::Fractional_to_Cartesian(mol, d.Cell, &d.Mol_Cartesian);
        M::Fractional_to_Zmatrix(mol, d.Cell, &d.Mol_Zmatrix);
        d.Mol_Fractional = mol;
        M::Write_Molecule_Info(d.Mol_Fractional, Output_Unit);
        M::Write_Molecule_Info(d.Mol_Cartesian, Output_Unit);
        M::Write_Molecule_Info(d.Mol_Zmatrix, Output_Unit);
      } else {
        Term(" => Transformation from Z-matrix to cartesian of molecule # " + std::to_string(i));
        M::Zmatrix_to_Spherical(mol, &d.Mol_Spherical);
        M::Zmatrix_to_Cartesian(mol, &d.Mol_Cartesian);
        M::Write_Molecule_Info(mol, Output_Unit);
        M::Write_Molecule_Info(d.Mol_Spherical, Output_Unit);
        M::Write_Molecule_Info(d.Mol_Cartesian, Output_Unit);
      }
      M::Reset_Error_Molecules();
    }
  }
}

}  // namespace Tesquin
