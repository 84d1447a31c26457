// The set-up of the groups of a rigid-body phase, once per phase and cycle:
// the positions of the grouped atoms from their groups' centres,
// orientations and the atoms' internal coordinates, the rotation matrices
// and their derivatives, the centres of mass, the TLS tensors, and the
// conversion of free atoms' Uij into betas.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "geometry_maps/orbx_geometry.h"
#include "molecules/orbx_molecules.h"
#include "rigid_bodies_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace Rigid_Bodies {

namespace {

using Data_Model::Atom_Param_Record;

constexpr float Two_Pi_Squared = 19.739208802178716f;

// Nearest integer, halves away from zero.
int Nint(float x) { return static_cast<int>(std::lround(x)); }

// Callers rely on this not returning: they go on to use the values they have just checked without
// an else branch.
[[noreturn]] void Stop(std::vector<std::string> screen, std::string box) {
  // The end of the faulted run copies the screen lines to the listing.
  Run_Services::Raise_Fault({.Screen_Lines = screen, .Box_Text = box});
}

std::string Atom_Name(const Atom_Param_Record& a, int number) {
  return "atom " + std::string(Data_Model::Cut_Field(a.Atom_Label, 6)) + " (atom no. " +
         std::to_string(number) + ")";
}

Mat3 Rz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// The element-wise derivative of Rz by its angle; the constant 1 on the axis becomes 0, so this is
// not a rotation.
Mat3 dRz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{-s, -c, 0}, {c, -s, 0}, {0, 0, 0}}};
}
Mat3 Ry(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Mat3 dRy(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{-s, 0, c}, {0, 0, 0}, {-c, 0, -s}}};
}

// Each derivative replaces one factor of Rz(phi) Ry(theta) Rz(chi) by its own derivative and keeps
// the order, since the factors do not commute. The three angles must be set before the call.
void Build_Matrices(Group_Record& g) {
  g.Orientation = Product(Rz(g.Phi), Ry(g.Theta));
  g.Chi_Matrix = Rz(g.Chi);
  g.Rotation = Product(g.Orientation, g.Chi_Matrix);
  g.dTheta = Product(Product(Rz(g.Phi), dRy(g.Theta)), g.Chi_Matrix);
  g.dPhi = Product(Product(dRz(g.Phi), Ry(g.Theta)), g.Chi_Matrix);
  g.dChi = Product(g.Orientation, dRz(g.Chi));
}

// Gives (r, theta, phi) in the order Spherical_Vector takes, so the two undo each other.
Real3 Polar(const Real3& v) {
  Real3 s{};
  ORBX_Vector_Algebra::Vector_To_Spherical(v, s[0], s[1], s[2]);
  return s;
}

// r, theta, phi of an atom's internal coordinates P9-P11 by its KIND.
Real3 Internal_Spherical(const Atom_Param_Record& a) {
  const auto& v = a.Atom_Values;
  // Whatever the kind, the result is spherical, so later steps need one formula for the position.
  // Kinds other than 1 and 2 are taken as spherical already.
  switch (a.Mag) {
    case 1:
      return Polar({v[9], v[10], v[11]});
    case 2: {
      ORBX_Vector_Algebra::Real_Vector3 x{};
      ORBX_Vector_Algebra::Cylindrical_To_Vector_sp(v[9], v[10], v[11], x);
      return Polar({x[0], x[1], x[2]});
    }
    default:
      return {v[9], v[10], v[11]};
  }
}

void Fill_Jacobian(int a, const Group_Record& G, const Atom_Param_Record& at);

Real3 Position(const Atom_Param_Record& a) {
  return {a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
}

// A Z-matrix molecule: its atoms' distances, bond angles and torsions
// (P9-P11, angles in radians) against the atoms named by P6-P8 (the first
// atom's P6-P8 are the group's kind and angles), built in the molecule frame
// by the molecule library, then placed as the atoms of a standard group.
void Place_Zmatrix_Molecule(Data_Model::Slots<Atom_Param_Record, Data_Model::NATS>& atoms,
                            const Mat3& W, int g, int first, int count, bool list) {
  namespace mol = ORBX_Molecules;
  Rigid_Body_Tables& tb = Tables();
  const Group_Record& G = tb.Groups[g];
  mol::Molecule_Record m;
  mol::Setup_Molecule_Arrays(m, count);
  m.Coordinates_Type = 'Z';
  constexpr float To_Degrees = 57.29577951308232f;
  for (int j = 0; j < count; ++j) {
    const auto& v = atoms[first + j].Atom_Values;
    m.Atom_Names[static_cast<std::size_t>(j)] = std::string(Data_Model::Cut_Field(atoms[first + j].Atom_Label, 6));
    m.Atom_Coords[static_cast<std::size_t>(j)] = {v[9], v[10] * To_Degrees, v[11] * To_Degrees};
    // The references are stored as floats and rounded to atom numbers. The first atom gets zeros,
    // since its slots hold other things.
    m.Atom_Connectivity[static_cast<std::size_t>(j)] =
        j == 0 ? std::array<int, 3>{} : std::array<int, 3>{Nint(v[6]), Nint(v[7]), Nint(v[8])};
  }
  // The molecule as read, then in Cartesian and fractional coordinates, on
  // the listing of the first cycle.
  Engine_Molecule listed;
  if (list) {
    Reset_Engine_Molecule(listed, count);
    listed.Molecule_Name = "RGB_" + tb.Atom_Label_Prefix[first];
    listed.Connectivity_Set = true;
    listed.Coordinates_Type = 'Z';
    listed.TLS_Kind = "ISO";
    const auto& v = atoms[first].Atom_Values;
    listed.Centre = {v[12], v[13], v[14]};
    // The listing wants phi, theta, chi, while the slots hold theta in P7 and phi in P8; hence the
    // swapped order.
    listed.Orientation = {v[8] * To_Degrees, v[7] * To_Degrees, v[15] * To_Degrees};
    listed.Euler_Matrix = G.Rotation;
    listed.Euler_Matrix_Set = true;
    for (int j = 0; j < count; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      const Atom_Param_Record& at = atoms[first + j];
      listed.Atom_Name[k] = m.Atom_Names[k];
      listed.Atom_Type[k] = std::string(Data_Model::Cut_Field(at.Typ, 4));
      listed.Atom_Coor[k] = m.Atom_Coords[k];
      listed.Biso[k] = at.Atom_Values[4];
      listed.Occ[k] = at.Atom_Values[5];
      listed.Atom_Conn[k] = m.Atom_Connectivity[k];
    }
    Write_Engine_Molecule(listed, Run_Services::Run_File_Unit(2));
  }
  // The library's error flag is shared state; clearing it first means that the test below sees a
  // failure of this molecule alone.
  mol::Reset_Error_Molecules();
  mol::Zmatrix_to_Cartesian(m);
  if (mol::Molecules_Error)
    Stop({" => Z-matrix molecule opened by " + Atom_Name(atoms[first], first) + ": " +
          mol::Molecules_Error_Message},
         " The Z-matrix of a rigid-body molecule cannot be built");
  for (int j = 0; j < count; ++j) {
    const int a = first + j;
    const auto& p = m.Atom_Coords[static_cast<std::size_t>(j)];
    // The Cartesian coordinates are kept as spherical ones, because Fill_Jacobian reads
    // Atom_Spherical and must find this atom's entry already set.
    tb.Atom_Spherical[a] = Polar({p[0], p[1], p[2]});
    const Real3 d = Times(G.Rotation, Spherical_Vector(tb.Atom_Spherical[a]));
    tb.Rb_Rotated_Cartesian[a] = d;
    Fill_Jacobian(a, G, atoms[a]);
    const Real3 w = Times(W, d);
    // From here on P1-P3 hold the placed fractional position, which the fractional listing below
    // reads back.
    for (int k = 0; k < 3; ++k) atoms[a].Atom_Values[k + 1] = G.Centre[k] + w[k];
  }
  if (!list) return;
  // Atoms 2 and 3 take their places from atom 1, or from 2 and 1.
  for (int j = 0; j < std::min(count, 3); ++j) {
    auto& n = listed.Atom_Conn[static_cast<std::size_t>(j)];
    n = j == 0 ? std::array<int, 3>{} : j == 1 ? std::array<int, 3>{1, 0, 0}
        : n[0] == 1 ? std::array<int, 3>{1, 2, 0} : std::array<int, 3>{2, 1, 0};
  }
  // The same record is listed twice more, first with the coordinates of the molecule's own frame,
  // then with the fractional positions just written to the atoms.
  listed.Coordinates_Type = 'C';
  for (int j = 0; j < count; ++j) listed.Atom_Coor[static_cast<std::size_t>(j)] = m.Atom_Coords[static_cast<std::size_t>(j)];
  Write_Engine_Molecule(listed, Run_Services::Run_File_Unit(2));
  listed.Coordinates_Type = 'F';
  for (int j = 0; j < count; ++j)
    listed.Atom_Coor[static_cast<std::size_t>(j)] = Position(atoms[first + j]);
  Write_Engine_Molecule(listed, Run_Services::Run_File_Unit(2));
}

}  // namespace

// Each d[q] is the change of the Cartesian vector by one coordinate. The cylindrical case reads p
// and the spherical one reads spherical. For r 2, theta 90 degrees and phi 0, a step in theta
// moves the atom along (0, 0, -2) and one in phi along (0, 2, 0). On the polar axis the phi column
// vanishes.
void Internal_Partials(int kind, const Real3& p, const Real3& spherical, std::array<Real3, 3>& d) {
  switch (kind) {
    case 1:
      d = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      return;
    case 2: {
      const float c = std::cos(p[1]), s = std::sin(p[1]);
      d = {{{c, s, 0}, {-p[0] * s, p[0] * c, 0}, {0, 0, 1}}};
      return;
    }
    default: {
      const float r = spherical[0], ct = std::cos(spherical[1]), st = std::sin(spherical[1]);
      const float cp = std::cos(spherical[2]), sp = std::sin(spherical[2]);
      d = {{{st * cp, st * sp, ct}, {r * ct * cp, r * ct * sp, -r * st}, {-r * st * sp, r * st * cp, 0}}};
      return;
    }
  }
}

namespace {

// Atom_Spherical[a] and the matrices of G must belong to the current set-up; stale ones would give
// derivatives that do not match the position.
void Fill_Jacobian(int a, const Group_Record& G, const Atom_Param_Record& at) {
  Rigid_Body_Tables& tb = Tables();
  tb.Atom_Jacobian[a] = Position_Derivatives(G, at, tb.Atom_Spherical[a]);
}

}  // namespace

std::array<Real3, 6> Position_Derivatives(const Group_Record& G, const Atom_Param_Record& at,
                                          const Real3& spherical) {
  // The offset is M u0. An angle of the group changes only M, so rows 0-2 apply the derivative
  // matrices to u0; an internal coordinate changes only u0, so rows 3-5 rotate its partials. The
  // rows stay Cartesian: the crystal matrix is not applied.
  const Real3 u0 = Spherical_Vector(spherical);
  std::array<Real3, 3> du{};
  Internal_Partials(at.Mag, {at.Atom_Values[9], at.Atom_Values[10], at.Atom_Values[11]}, spherical,
                    du);
  std::array<Real3, 6> J{};
  J[0] = Times(G.dTheta, u0), J[1] = Times(G.dPhi, u0), J[2] = Times(G.dChi, u0);
  for (int q = 0; q < 3; ++q) J[3 + q] = Times(G.Rotation, du[q]);
  return J;
}

namespace {

// Free atoms whose P9-P14 are Uij (P15 = 1) get betas, 2 pi^2 W U W^T, once:
// P15 becomes 0.  The atoms converted, by global number.
std::vector<bool> Betas_From_Uij(const Data_Model::Pattern_Calculation& c,
                                 Data_Model::Slots<Atom_Param_Record, Data_Model::NATS>& atoms,
                                 const Mat3& W, int natoms, int offset) {
  // Indexed by global atom number, so the entries up to offset are there but stay false.
  std::vector<bool> converted(static_cast<std::size_t>(offset + natoms + 1), false);
  for (int a = offset + 1; a <= offset + natoms; ++a) {
    // In a grouped atom these slots are internal coordinates and the group's centre, so only atoms
    // numbered 0 are looked at.
    if (Tables().Group_Atom_Number[a] != 0) continue;
    auto& v = atoms[a].Atom_Values;
    float sum = 0.0f;
    for (int k = 9; k <= 14; ++k) sum += std::abs(v[k]);
    // An atom without displacement terms is passed over before P15 is read, so its P15 stays as it
    // is.
    if (sum < 1e-7f) continue;
    const int n = Nint(v[15]);
    if (n == 1) {
      const Mat3 U{{{v[9], v[12], v[13]}, {v[12], v[10], v[14]}, {v[13], v[14], v[11]}}};
      const Mat3 B = Crystal_Tensor(W, U);
      // The six terms are stored in the order 11, 22, 33, 12, 13, 23. For orthogonal axes with a =
      // 4, W[0][0] is 0.25, so U11 = 0.01 gives 19.739 * 0.0625 * 0.01 = 0.01234.
      v[9] = Two_Pi_Squared * B[0][0], v[10] = Two_Pi_Squared * B[1][1];
      v[11] = Two_Pi_Squared * B[2][2], v[12] = Two_Pi_Squared * B[0][1];
      v[13] = Two_Pi_Squared * B[0][2], v[14] = Two_Pi_Squared * B[1][2];
      converted[static_cast<std::size_t>(a)] = true;
      // The run's Dum option marks the conversion; the control file written
      // at the end carries it.
      const_cast<Data_Model::Global_Control&>(c.global).IDUM = 1;
    } else if (n != 0) {
      Stop({"Error in converting atomic temperature factors"}, "Parameter xl(iat,15) is 1 (Uij)");
    }
    // Clearing the mark keeps the next cycle from scaling the betas a second time.
    v[15] = 0.0f;
  }
  return converted;
}

}  // namespace

// One pass over the atoms opens each group at the atom numbered 1 and places its members at once;
// Z-matrix atoms are only noted. Then come the conversion of Uij and the listing, then the
// Z-matrix molecules, which need the complete list of their atoms. Without listing the tensors,
// masses and conversion are left out.
void Set_Up_Groups(const Data_Model::Pattern_Calculation& c, int phase, int natoms, int offset,
                   bool listing) {
  Rigid_Body_Tables& tb = Tables();
  const Data_Model::Phase_Record& ph = c.phases[phase];
  // The set-up writes the parameters it generates back into the run's
  // records, as the control-file writer and the listings read them.
  auto& atoms = const_cast<Data_Model::Slots<Atom_Param_Record, Data_Model::NATS>&>(c.atoms);
  auto& tls_values =
      const_cast<Data_Model::Phase_Pattern_Record&>(c.phase_patterns[phase]).Phase_Values;
  const Mat3& Cr = ph.Phase_Cell.Cr_Orth_cel;
  const Mat3& W = ph.Phase_Cell.Orth_Cr_cel;
  // This depends on the kind of run, not on the listing argument.
  const bool search = !Data_Model::Least_Squares_Run(c.global.ICRYG);

  tb.Groups_Set_Up[phase] = true;
  if (natoms > Max_Phase_Atoms)
    Stop({}, Format_IO::Write("(a,i3)", " Number of atoms greater than the maximum:",
                              Max_Phase_Atoms));
  // Group numbers run on through the phases, so the count left by the phase before must be in
  // place when this one starts.
  int g = tb.Groups_Before_Phase[phase];
  const int first_group = g + 1;
  // The last phase parameter taken by a TLS block. It starts at 97, so the first block begins at
  // 98 and the second at 119.
  int tls_counter = First_Tls_Parameter - 1;
  // The Z-matrix molecules of the phase: group, first atom, atom count.
  struct Molecule_Span {
    int group = 0, first = 0, count = 0;
  };
  std::vector<Molecule_Span> molecules;

  const auto open_group = [&](int a) {
    Atom_Param_Record& at = atoms[a];
    auto& v = at.Atom_Values;
    ++g;
    if (g > Max_Groups)
      Stop({}, Format_IO::Write("(a,i3)", "  Number of groups greater than maximum: ", Max_Groups));
    Group_Record& G = tb.Groups[g];
    // Wipes what the last cycle left. The mass and its centre are summed up in member and would
    // otherwise grow from cycle to cycle.
    G = Group_Record{};
    G.Label = tb.Atom_Label_Prefix[a];
    G.First_Atom = a;
    // A negative P6 asks for a listing, which a search does not want, so the sign is dropped for
    // good.
    if (search) v[6] = std::abs(v[6]);
    int kind = Nint(v[6]);
    // The two decimals of P6 carry the option: 5.01 is kind 5 with option 1, and 2.03 is a
    // satellite of group 3. The absolute value makes -5.01 give option 1 as well.
    G.Sub_Option = std::abs(Nint(100.0f * (v[6] - static_cast<float>(kind))));
    if (kind == 0) {
      kind = 1;
      v[6] = 1.0f;
    }
    G.Kind = kind;
    if (std::abs(kind) > 5)
      Stop({Format_IO::Write("(a,i2,a)", " => Group No", g, " unknown option")},
           " abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
    switch (std::abs(kind)) {
      case Group_Kind::Tls:
        if (listing) {
          G.Is_Tls = true;
          // The block takes the 21 parameters after tls_counter, so its last one, tls_counter +
          // 21, must not pass MPAR.
          if (tls_counter >= Data_Model::MPAR - Tls_Block + 1)
            Stop({"==> Dimension of MPAR = " + std::to_string(Data_Model::MPAR) +
                  " too low ! Dimension required : " + std::to_string(tls_counter + Tls_Block)},
                 "Dimension out of range with TLS option");
          const int p = tls_counter + 1;
          G.Tls_First = p;
          // The trace of S is zero: S22 follows from S11 and S33.
          tls_values[p + Tls_S22] = -(tls_values[p + Tls_S11] + tls_values[p + Tls_S33]);
          for (int k = 0; k < 6; ++k) G.T[k] = tls_values[p + Tls_T + k];
          for (int k = 0; k < 6; ++k) G.L[k] = tls_values[p + Tls_L + k];
          for (int k = 0; k < 9; ++k) G.S[k] = tls_values[p + Tls_S + k];
          tls_counter += Tls_Block;
        }
        // A TLS group is oriented like a standard one, so it goes on to take its angles, with or
        // without its tensors.
        [[fallthrough]];
      case Group_Kind::Standard:
      case Group_Kind::Zmatrix:
        G.Theta = v[7], G.Phi = v[8], G.Chi = v[15];
        break;
      case Group_Kind::From_Positions: {
        float phi = 0, theta = 0, chi = 0;
        // The frame comes from three points: the opening atom's position, P9-P11 and P12-P14. The
        // last one also serves as the centre. They are read here, before member overwrites P9-P11
        // with internal coordinates.
        ORBX_Geometry::Molecule_Orientation_Angles(Position(at), {v[9], v[10], v[11]},
                                                   {v[12], v[13], v[14]}, Cr, phi, theta, chi);
        v[7] = theta, v[8] = phi, v[15] = chi;
        // The next set-up will find a standard group with the angles stored here, the sign still
        // asking for the listing. G.Kind stays 3 for this pass, which is how member knows that it
        // must derive the internal coordinates.
        v[6] = v[6] >= 0.0f ? 1.0f : -1.0f;
        G.Theta = theta, G.Phi = phi, G.Chi = chi;
        break;
      }
      case Group_Kind::Satellite: {
        G.Main = G.Sub_Option;
        const int ref1 = Nint(v[16]);
        // P16 packs two global atom numbers: 12.14 names atom 12 as the first reference and atom
        // 14 as the second.
        const int ref2 = Nint(100.0f * (v[16] - static_cast<float>(ref1)));
        G.Ref_Atoms = {ref1, ref2};
        // The reference must be an atom met while the main group is the
        // last one opened (of this phase, or the phase's own group count).
        int count = tb.Groups_Before_Phase[phase];
        bool found = false;
        for (int b = offset + 1; b <= offset + natoms && !found; ++b) {
          std::string prefix;
          int number = 0;
          Split_Atom_Label(atoms[b].Atom_Label, prefix, number);
          // Counting the opening atoms repeats the numbering of the main pass, so count is the
          // global number of the group open at atom b. A free atom met before the next group opens
          // counts as well.
          if (number == 1) ++count;
          if (b == ref1 && count == G.Main) found = true;
        }
        if (!found || G.Main < first_group)
          Stop({Format_IO::Write("(a,i2,a)", " => The satellite group No", g,
                                 " has not a reference group"),
                "   or the reference group is not correct"},
               " Satellite group without ref. group");
        // The search above also looks at atoms further down, so a main group behind its satellite
        // is found there and has to be refused here.
        if (g <= G.Main) Stop({}, "Put Main Group before its satellites");
        G.Ref1_Position = Position(atoms[ref1]);
        // The satellite's centre follows the reference atom; the stored P12-P14 are replaced at
        // each set-up.
        v[12] = G.Ref1_Position[0], v[13] = G.Ref1_Position[1], v[14] = G.Ref1_Position[2];
        if (ref2 < 1 || ref2 > offset + natoms || ref2 <= offset) {
          // A second reference of 0 means that the satellite takes theta and phi from its main
          // group; another number outside the phase is an error.
          if (ref2 != 0)
            Stop({" satellite group opened by " + Atom_Name(at, a) +
                  " names a second reference outside its phase"},
                 " Satellite group without ref. group");
          G.Theta = tb.Groups[G.Main].Theta, G.Phi = tb.Groups[G.Main].Phi;
        } else {
          G.Ref2_Position = Position(atoms[ref2]);
          Real3 d{};
          // The line from the second reference to the first becomes the satellite's own z axis,
          // because M turns z into the direction (theta, phi). A difference along Cartesian x
          // gives theta = pi/2 and phi = 0. The cell matrix is applied first, since angles cannot
          // be read from fractional differences.
          for (int k = 0; k < 3; ++k) d[k] = G.Ref1_Position[k] - G.Ref2_Position[k];
          const Real3 s = Polar(Times(Cr, d));
          G.Theta = s[1], G.Phi = s[2];
        }
        v[7] = G.Theta, v[8] = G.Phi;
        // Chi, the turn about that axis, is not fixed by the references and stays the satellite's
        // own parameter.
        G.Chi = v[15];
        break;
      }
      default:
        break;
    }
    // This must follow the switch, since some kinds find their angles only there.
    Build_Matrices(G);
    G.Centre = std::abs(kind) == Group_Kind::Satellite ? G.Ref1_Position
                                                       : Real3{v[12], v[13], v[14]};
  };

  const auto member = [&](int a) {
    Atom_Param_Record& at = atoms[a];
    auto& v = at.Atom_Values;
    // At the start of a phase g still names the last group of the phase before, which this atom
    // must not join.
    if (g < first_group)
      Stop({" => " + Atom_Name(at, a) + " of phase " + std::to_string(phase) +
            " is a group member before any group of its phase is opened"},
           "  Atoms in a group must have the same label");
    Group_Record& G = tb.Groups[g];
    tb.Atom_Group[a] = g;
    if (tb.Atom_Label_Prefix[a] != G.Label)
      Stop({" =>PB : Atoms in a group must have the same label i.e, \"" + Label_Field(G) + "\""},
           "  Atoms in a group must have the same label");
    const int kind = std::abs(G.Kind);
    if (kind == Group_Kind::Zmatrix) {
      // A new span starts when the group changes. Placing takes count atoms in a row from first,
      // so the atoms of a molecule must stand together in the list.
      if (molecules.empty() || molecules.back().group != g) molecules.push_back({g, a, 0});
      ++molecules.back().count;
      // Position_Derivatives has no case for distances and angles against other atoms, so a
      // refinement code on these slots stops the run.
      for (int q = 9; q <= 11; ++q)
        if (at.Atom_Numbers[q] != 0)
          Stop({" => The internal coordinates of " + Atom_Name(at, a) +
                " are Z-matrix values: refine the molecule by its centre and orientation"},
               " Z-matrix internal coordinates cannot be refined");
      return;
    }
    if (kind == Group_Kind::From_Positions) {
      // Internal coordinates from the given position, in the frame just
      // derived; the atom is spherical from now on.
      const Real3 x = Position(at);
      Real3 dx{};
      for (int k = 0; k < 3; ++k) dx[k] = x[k] - G.Centre[k];
      // The way back from a position: fractional difference to Cartesian, then the transpose of M,
      // which is its inverse. The common steps below rebuild the same position up to rounding.
      const Real3 s = Polar(Times_Transposed(G.Rotation, Times(Cr, dx)));
      v[9] = s[0], v[10] = s[1], v[11] = s[2];
      at.Mag = 0;
    }
    tb.Atom_Spherical[a] = Internal_Spherical(at);
    const Real3 d = Times(G.Rotation, Spherical_Vector(tb.Atom_Spherical[a]));
    tb.Rb_Rotated_Cartesian[a] = d;
    Fill_Jacobian(a, G, at);
    const Real3 w = Times(W, d);
    // P1-P3 of a grouped atom are a result: whatever they held is replaced at each set-up.
    for (int k = 0; k < 3; ++k) v[k + 1] = G.Centre[k] + w[k];
    if (!listing) return;
    // A satellite's atoms count towards the mass of its main group.
    const int cg = kind == Group_Kind::Satellite ? G.Main : g;
    Group_Record& C = tb.Groups[cg];
    // The option of a satellite is a group number, so without the second test a satellite of group
    // 1 would pass for one that asks for a centre of mass.
    if (C.Sub_Option == 1 && std::abs(C.Kind) != Group_Kind::Satellite) {
      std::string symbol(Data_Model::Cut_Field(at.Typ, Atom_Param_Record::Typ_Width));
      float m = 0.0f;
      if (!Atomic_Mass_Of(symbol, m))
        Stop({" => Undefined atom : " +
              ORBX_Kit::Padded_To_Width(at.Typ, Atom_Param_Record::Typ_Width) +
              " in centre of mass calculations"},
             " Problem with IPG=1 option");
      const float m0 = C.Mass;
      // A running weighted mean. With mass 12 at offset 0, an atom of mass 4 at offset 1 moves the
      // centre to 4 / 16 = 0.25.
      for (int k = 0; k < 3; ++k) C.Mass_Centre[k] = (C.Mass_Centre[k] * m0 + m * d[k]) / (m0 + m);
      C.Mass = m0 + m;
      tb.Atom_Mass[a] = m;
    }
  };

  for (int a = offset + 1; a <= offset + natoms; ++a) {
    Atom_Param_Record& at = atoms[a];
    // Cleared for each atom, as an atom that is now free, or has no part in a centre of mass,
    // would keep old entries.
    tb.Atom_Mass[a] = 0.0f;
    tb.Atom_Group[a] = 0;
    int number = 0;
    if (!Split_Atom_Label(at.Atom_Label, tb.Atom_Label_Prefix[a], number))
      Stop({" => The label of " + Atom_Name(at, a) + " is not a group prefix and a number"},
           " Atom label with a group number that is not an integer");
    tb.Group_Atom_Number[a] = number;
    if (number == 0) {
      // For a free atom this table holds the full Cartesian position, not an offset from a centre.
      tb.Rb_Rotated_Cartesian[a] = Times(Cr, Position(at));
      continue;
    }
    // The opening atom is also the first member, so it goes through both calls, in this order.
    if (number == 1) open_group(a);
    member(a);
  }
  // Hands the numbering on to the next phase, which starts its groups from this count.
  tb.Groups_Before_Phase[phase + 1] = g;
  tb.Group_Count = g;
  // The conversion runs as an argument of the call, so the betas are in place before the listing
  // is written. Without listing it does not run and Uij stay Uij.
  if (listing)
    Write_Group_Listing(c, phase, natoms, offset, Betas_From_Uij(c, atoms, W, natoms, offset),
                        Run_Services::Run_File_Unit(2), Run_Services::Summary_Unit());
  // The phase's Z-matrix molecules are placed after its groups are set up
  // and listed.
  for (const Molecule_Span& m : molecules)
    Place_Zmatrix_Molecule(atoms, W, m.group, m.first, m.count, listing && tb.Groups_Cycle == 1);
  if (!listing) return;
  const std::string code(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code));
  // With an empty code nothing is written and the flag stays down, so a later set-up can still
  // write the file.
  if (!Program_State().Ort_File_Written && !code.empty()) {
    Program_State().Ort_File_Written = true;
    Write_Ort_File(c, phase, natoms, offset, code);
  }
}

void Set_Rigid_Body_Groups(const Data_Model::Pattern_Calculation& c, int phase, int natoms,
                           int offset) {
  Set_Up_Groups(c, phase, natoms, offset, true);
}

}  // namespace Rigid_Bodies
