// Rigid_Bodies: the atoms of a rigid-body phase (job type 4) grouped into
// rigid bodies, optionally with TLS displacement tensors, and the squared
// structure factors of such phases with the derivatives of every refined
// atom, group and TLS parameter.
//
//   Split_Atom_Label        the group prefix and number of an atom label
//   Atomic_Mass_Of          the mass of an element of the centre-of-mass table
//   Set_Rigid_Body_Groups   the groups of one phase from the current
//                           parameters: positions, rotation matrices and
//                           their derivatives, centres of mass, TLS tensors
//   Rigid_Body_Sf           |F|^2 of one reflection, derivatives in DERIV
//   Rigid_Body_Sf_Fast      the same without derivatives and without TLS
//   Tls_Displacement, Tls_Exponent_Derivatives   U of a TLS atom and the
//                           derivatives of its displacement exponent
//
// Conventions
// - The atom slots 1-16 of a rigid-body phase are the parameters P1-P16:
//   x, y, z, Biso, Occ, the group kind P6, the group's theta P7 and phi P8,
//   internal coordinates P9-P11 (by the atom's KIND, Mag: 0 spherical, 1
//   Cartesian, 2 cylindrical), the group centre P12-P14, chi P15 and the
//   satellite references P16.  Free atoms keep beta11..beta23 in P9-P14.
// - Angles are in radians.  Rotations are M = Rz(phi) Ry(theta) Rz(chi).
// - One matrix convention throughout, that of the positions: an atom of a
//   group sits at x = centre + W d, W = Orth_Cr_cel of the phase's cell and
//   d the Cartesian offset M u of its internal position u.  Hence a
//   Cartesian U gives beta = 2 pi^2 W U W^T, the Cartesian scattering vector
//   of h' is W^T h', and a fractional gradient g becomes W^T g on d.
// - TLS: the k-th TLS group (kind 5) of a phase owns the phase parameters
//   98 + 21 (k - 1) ... in the order T11 T22 T33 T12 T13 T23, L11 ... L23,
//   S11 S22 S33 S12 S13 S23 S21 S31 S32.  S22 is not free: every set-up
//   writes S22 = -(S11 + S33) and the derivatives take the same element as
//   the dependent one.  U = T + A L A^T + A S + (A S)^T with A r-cross
//   (A = [[0, r3, -r2], [-r3, 0, r1], [r2, -r1, 0]]) and r the atom's
//   offset from the TLS origin (the centre of mass with sub-option 1, else
//   the group centre).
// - Derivatives are written times the multiplier of the parameter's code,
//   as its shift is applied.  Every failure of the set-up is fatal
//   (Run_Services::Fatal_Stop); the stops of the group rules keep their
//   fixed lines and boxes, the further checks name the atom.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "molecules/orbx_molecules.h"
#include "symmetry/orbx_cell.h"

namespace Rigid_Bodies {

using Real3 = std::array<float, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;  // m[i][j]: row i, column j

inline constexpr int Max_Groups = 90;
inline constexpr int Max_Phase_Atoms = 830;
inline constexpr int Tls_Block = 21;
// The parts of a TLS block from its first parameter: T (6), L (6) and S
// (9, in the order S11 S22 S33 S12 S13 S23 S21 S31 S32).
inline constexpr int Tls_T = 0, Tls_L = 6, Tls_S = 12;
inline constexpr int Tls_S11 = Tls_S, Tls_S22 = Tls_S + 1, Tls_S33 = Tls_S + 2;
inline constexpr int First_Tls_Parameter = 98;

// Group kinds (|P6| rounded).
namespace Group_Kind {
inline constexpr int Standard = 1;
inline constexpr int Satellite = 2;
inline constexpr int From_Positions = 3;
inline constexpr int Zmatrix = 4;
inline constexpr int Tls = 5;
}  // namespace Group_Kind

struct Group_Record {
  static constexpr std::size_t Label_Width = 2;  // as the listings and messages show it
  std::string Label;        // prefix of the atom that opened the group
  int First_Atom = 0;       // global number of that atom
  int Kind = 0;             // signed; negative asks for the listing
  int Sub_Option = 0;       // centre of mass (1), or the main group of a satellite
  int Main = 0;             // satellites: the main group
  std::array<int, 2> Ref_Atoms{};
  Real3 Ref1_Position{}, Ref2_Position{};
  float Theta = 0, Phi = 0, Chi = 0;
  Real3 Centre{};           // fractional
  Mat3 Orientation{};       // Rz(phi) Ry(theta)
  Mat3 Chi_Matrix{};        // Rz(chi)
  Mat3 Rotation{};          // M
  Mat3 dTheta{}, dPhi{}, dChi{};
  float Mass = 0;
  Real3 Mass_Centre{};      // Cartesian offset of the centre of mass from the centre
  bool Is_Tls = false;
  int Tls_First = 0;        // first phase parameter of its TLS block (kind 5)
  std::array<float, 6> T{}, L{};
  std::array<float, 9> S{};  // S11 S22 S33 S12 S13 S23 S21 S31 S32
};

// The engine's record of a Z-matrix molecule of a rigid-body phase: the
// fields of the listing, per atom the name, species, coordinates of the
// kind Coordinates_Type ('C' Cartesian, 'F' fractional, 'S' spherical,
// 'Z' distance, bond angle, torsion in degrees), Biso, Occ and N1 N2 N3.
struct Engine_Molecule {
  std::string Molecule_Name;
  int N_Atoms = 0;
  bool Euler_Matrix_Set = false, Connectivity_Set = false;
  char Coordinates_Type = ' ';
  std::string TLS_Kind = "   ";
  Real3 Centre{}, Orientation{};  // fractional; PHI, THETA, CHI in degrees
  std::array<float, 6> T_Tensor{}, L_Tensor{};
  Mat3 S_Tensor{}, Euler_Matrix{};
  std::vector<std::string> Atom_Name, Atom_Type;
  std::vector<Real3> Atom_Coor;
  std::vector<float> Biso, Occ;
  std::vector<std::array<int, 3>> Atom_Conn;
};
// Gives the record its default contents and n atoms (blank names and
// types, zero coordinates); n <= 0 leaves it without atoms.
void Reset_Engine_Molecule(Engine_Molecule& m, int n);
// The error state of the engine's molecule routines (never cleared by them).
inline bool Engine_Molecules_Error = false;
inline std::string Engine_Molecules_Error_Message;
// N1, N2, N3 of every atom from its bonds (distances within [dmin, dmax],
// 0.6 and 3.0 by default; never between two atoms named exactly "H"), the
// atoms kept in their order: an atom bonded to no lower one gets N1 = 1.
void Connectivity(Engine_Molecule& m, std::optional<float> dmin = {},
                  std::optional<float> dmax = {});
// The molecule's Cartesian coordinates (of its own frame, Euler_Matrix
// placing it) turned into a Z-matrix: the connectivity first when it is not
// set (the error flag raised after it, by it or before, gives the message
// of a wrong connectivity), then the frame of atoms 1, 2, 3 taken into the
// orientation (Euler_Matrix, Orientation in polar angles) and atom 1 into
// the centre with the cell. A failure leaves the message and the molecule's
// coordinates as they were.
void Cartesian_to_Zmatrix(Engine_Molecule& m, const ORBX_Cell::Cell_Type& cell,
                          std::optional<float> dmin = {}, std::optional<float> dmax = {});
// The Z-matrix point routines of the molecule library, for the engine.
inline bool Zmatrix_Point(const Real3& dtt, Real3& P, const Real3& A, const Real3& B,
                          const Real3& C) {
  return ORBX_Molecules::Zmatrix_Point_Position(dtt, P, A, B, C);
}
inline bool Zmatrix_Coordinates_Of_Point(Real3& dtt, const Real3& P, const Real3& A,
                                         const Real3& B, const Real3& C) {
  return ORBX_Molecules::Zmatrix_Point_Coordinates(dtt, P, A, B, C);
}
// d(offset of the atom from its group's centre)/d(theta, phi, chi of the
// group) in rows 0-2 and /d(its internal coordinates P9, P10, P11) in rows
// 3-5, Cartesian, from the group's matrices of the current set-up and the
// atom's parameters in R.
void Rb_Position_Derivatives(Data_Model::Engine_Records& R, int group, int atom,
                             std::array<Real3, 6>& table);

// The listing of a molecule: name, kind of coordinates, centre,
// orientation, the tensors TLS_Kind names, one line per atom, the
// geometrical centre (Cartesian and fractional kinds) and the Euler matrix.
std::vector<std::string> Engine_Molecule_Lines(const Engine_Molecule& m);
void Write_Engine_Molecule(const Engine_Molecule& m, int unit);

// The tables the set-up fills and the structure factors read; module data
// of the engine, kept for the program's life.
struct Rigid_Body_Tables {
  std::array<Group_Record, Max_Groups + 1> Groups{};  // 1..90
  int Group_Count = 0;                                 // last group opened by any set-up
  // Per global atom.
  std::array<std::string, Data_Model::NATS + 1> Atom_Label_Prefix{};
  std::array<int, Data_Model::NATS + 1> Group_Atom_Number{};
  std::array<int, Data_Model::NATS + 1> Atom_Group{};  // 0 for a free atom
  std::array<Real3, Data_Model::NATS + 1> Atom_Spherical{};
  std::array<Real3, Data_Model::NATS + 1> Rb_Rotated_Cartesian{};
  std::array<float, Data_Model::NATS + 1> Atom_Mass{};
  // d(offset)/d(theta, phi, chi of its group) and d(offset)/d(P9, P10, P11)
  // of a grouped atom, for the derivatives.
  std::array<std::array<Real3, 6>, Data_Model::NATS + 1> Atom_Jacobian{};  // in its centre of mass (0: not in one)
  // Per phase.
  std::array<int, Data_Model::NPHT + 2> Groups_Before_Phase{};
  std::array<bool, Data_Model::NPHT + 1> Groups_Set_Up{};
  int Groups_Cycle = -1;
};
Rigid_Body_Tables& Tables();
// Forgets every set-up: each run starts its groups afresh (its cycle
// numbers start again).
void Reset_Tables();

// What the rigid-body code keeps for the program's life, across its runs:
// the atom file "<code><phase>.ort" is written once, by the first set-up
// with listing of the program, for that set-up's phase alone, and the
// listing's banner is printed once, by the same set-up.
struct Rigid_Body_Program_State {
  bool Ort_File_Written = false;
  bool Banner_Printed = false;
};
Rigid_Body_Program_State& Program_State();

// The label's text up to its first digit (cut to 2 characters) and the
// integer from that digit on; no digit: the first two characters and 0.
// False when what follows the first digit is not an integer (C1a).
bool Split_Atom_Label(std::string_view label, std::string& prefix, int& number);

// The mass of the element of `symbol` (its first two characters, turned to
// upper case in place); false when the table has no such element.
bool Atomic_Mass_Of(std::string& symbol, float& mass);

// Sets up the groups of `phase` (atoms offset + 1 .. offset + natoms) from
// the current parameters: writes the generated positions, kinds and angles
// back into the atoms, S22 of every TLS block into the phase parameters of
// pattern c.p, and the tables.
void Set_Rigid_Body_Groups(const Data_Model::Pattern_Calculation& c, int phase, int natoms,
                           int offset);

// |F|^2 (times the phase's intensity multiplier) of reflection `reflection`
// of pattern c.p: the Friedel average, or A^2 + B^2 for single-crystal
// intensities (|Irf| 4, |iPow| < 2), with the derivatives of that same
// quantity added to c.deriv.  Sets the phase up at its first reflection of
// a cycle (the run's Current_Cycle).
void Rigid_Body_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                   int natoms, int offset, int icent, const Real3& h, float s2, float& f2);
// Without derivatives and without TLS displacements (grouped atoms have no
// displacement beyond Biso): the global searches' form.
void Rigid_Body_Sf_Fast(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                        int nsym, int natoms, int offset, int icent, const Real3& h, float s2,
                        float& f2);

// The principal axes of T (x 100, A^2) and L (degrees^2) of group `group`
// on unit1, and also on unit2, headed, when key1 equals key2.
void Write_TL_Diagonalisation(const std::string& label, const std::array<float, 6>& t_tensor,
                              const std::array<float, 6>& l_tensor, int group, int unit1,
                              int unit2, int key1, int key2);

// U (Cartesian, symmetric) of an atom at offset r from the TLS origin.
Mat3 Tls_Displacement(const std::array<float, 6>& T, const std::array<float, 6>& L,
                      const std::array<float, 9>& S, const Real3& r);
// The derivatives of E = -2 pi^2 s^T U s, s = W^T h', by the 21 TLS
// parameters (S22 dependent: its place is 0, those of S11 and S33 carry
// d/dS11 - d/dS22 and d/dS33 - d/dS22), and by r in dr.
void Tls_Exponent_Derivatives(const Real3& h, const Mat3& W, const Real3& r,
                              const std::array<float, 6>& L, const std::array<float, 9>& S,
                              std::array<float, Tls_Block>& D, Real3& dr);

}  // namespace Rigid_Bodies
