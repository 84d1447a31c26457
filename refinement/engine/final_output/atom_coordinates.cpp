// The atom-coordinate file of a phase ("<code><k>.atm"): its cell and
// group, then every position of each atom that the phase's operators
// generate, carried into the transformed cell of the control file,
// reduced into the unit cell and kept once (within 0.0002, also modulo the
// centring vectors).  A cell transformation with |Jdi| 2 adds the inverted
// and centring-translated images of the kept positions.
//
// A magnetic phase gets its propagation vectors and, for every position
// its operators give a magnetic atom, the moment they carry there with its
// phase (as atom lines of the control file, or as ATOM and MK_P lines for
// Jdi -1).
//
// The expansion works on copies: the phase's operators, multiplicity and
// records are left as the run had them, for the outputs written after it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/results/vector_conversions.h"
#include "engine/run_services/run_files.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "final_output_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Final_Output {

namespace {

using Internal::Pad;
using Internal::Trim;
using Vec3 = std::array<double, 3>;
// Generates the symmetry images of a phase's atoms, drops repeated ones and prints the rest.
// Write_Atom_Coordinates_File writes the heading, gathers the cell transformation, supercell and
// centring vectors in an Expansion, then either hands over to Write_Magnetic_Records or expands
// the atoms itself. In both paths an image goes through Transformed and is looked up by Kept in a
// list that starts empty for each atom, so different atoms on one site are all written. Positions
// are kept in double and narrowed to float for most output lines. The tolerance applies to each
// coordinate separately.
constexpr double Same = 0.0002;

// Each coordinate into [-0.00001, 0.99999).
double Reduced(double v) {
  // A tiny negative is left alone; through floor it would climb to nearly 1 and come back with
  // rounding added.
  if (v >= -0.00001 && v < 0.0) return v;
  v -= std::floor(v);
  // A value such as 0.999995 becomes -0.000005, so that an atom at 0 blurred by rounding does not
  // turn up at the far side of the cell.
  if (v >= 0.99999) v -= 1.0;
  return v;
}
Vec3 Reduced(const Vec3& v) { return {Reduced(v[0]), Reduced(v[1]), Reduced(v[2])}; }
// Reduced(v) and the whole number added to v to give it.
double Reduced(double v, double& tau) {
  const double r = Reduced(v);
  // Rounded because r - v is whole only up to rounding error. For v = -0.3, r is 0.7 and tau 1;
  // for v = 1.25, r is 0.25 and tau -1.
  tau = std::round(r - v);
  return r;
}
// Moves by one cell at most, 1.25 to 0.25 or -0.25 to 0.75, so the input must lie within a cell of
// the range. The callers pass reduced positions that were negated or shifted by one centring
// vector.
double Reduced_Once(double v) {
  if (v >= 0.99999) v -= 1.0;
  if (v < 0.0) v += 1.0;
  return v;
}

// Does not wrap round the cell; it relies on positions having been reduced first.
bool Close_To(const Vec3& a, const Vec3& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > Same) return false;
  return true;
}

struct Expansion {
  // t is the transformation as given, or the identity when none is; it is printed. tinv is what
  // the positions are multiplied by.
  std::array<std::array<double, 3>, 3> t{}, tinv{};
  std::array<int, 3> cells{1, 1, 1};  // the supercell of a modulated phase
  // In units of the phase's own cell: it is subtracted before tinv is applied.
  Vec3 origin{};
  std::vector<Vec3> centring;  // the vectors after the null one
};

// Inverse by cofactors over the determinant. For a matrix without a usable inverse it returns
// false and leaves r as it was, so the caller has to supply a substitute.
bool Invert(const std::array<std::array<double, 3>, 3>& m, std::array<std::array<double, 3>, 3>& r) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Rows follow j and columns follow i, which gives the transposed cofactor, and taking the
      // indices cyclically supplies the signs. For i = 0, j = 1 the entry is (m[2][1] * m[0][2] -
      // m[2][2] * m[0][1]) / det.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          (m[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j1)] *
               m[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j2)] -
           m[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j2)] *
               m[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j1)]) /
          det;
    }
  return true;
}

// Whether p is one of the kept positions, directly or modulo a centring
// vector taken with any signs.
bool Kept(const std::vector<Vec3>& kept, const Vec3& p, const std::vector<Vec3>& centring) {
  // An empty centring list leaves just the direct comparison, which some callers want.
  for (const Vec3& q : kept) {
    if (Close_To(q, p)) return true;
    for (const Vec3& l : centring)
      for (int s = 0; s < 8; ++s) {
        // The bits of s choose the signs of the three components. With l = (0.5, 0.5, 0), q =
        // (0.75, 0.25, 0) and p = (0.25, 0.75, 0) the differences are 0.5 and -0.5, matched at s =
        // 1, where the first component is negated.
        bool all = true;
        for (std::size_t i = 0; i < 3 && all; ++i) {
          const double sign = (s >> i & 1) != 0 ? -1.0 : 1.0;
          all = std::fabs(q[i] - p[i] + sign * l[i]) <= Same;
        }
        if (all) return true;
      }
  }
  return false;
}

using Float3 = std::array<float, 3>;
// A position carried into the transformed cell and reduced.
Vec3 Transformed(const Expansion& e, const Vec3& q) {
  // Origin first, then tinv. For a cell doubled along the first axis and no origin shift, 0.5
  // becomes 0.25.
  Vec3 d{};
  for (std::size_t i = 0; i < 3; ++i) d[i] = q[i] - e.origin[i];
  Vec3 p{};
  for (std::size_t i = 0; i < 3; ++i)
    p[i] = e.tinv[i][0] * d[0] + e.tinv[i][1] * d[1] + e.tinv[i][2] * d[2];
  return Reduced(p);
}

// The image q of an atom of a supercell phase moved into cell c and by
// its displacement there.
Vec3 Displaced(const Data_Model::Phase_Record& ph, const Data_Model::Atom_Param_Record& a, int op,
               const Vec3& q, const std::array<int, 3>& c) {
  // op counts from 1, so callers add 1 to their loop index. The cell numbers are added in units of
  // the phase's own cell; Transformed brings the sum into the larger one.
  const std::array<double, 3> d = Structure_Factors::Modulation_Displacement(ph, a, op, c);
  return {q[0] + c[0] + d[0], q[1] + c[1] + d[1], q[2] + c[2] + d[2]};
}


// The sign multiplies the whole product, so one catalogue matrix serves both signs of a rotation
// code.
Float3 Times(const ORBX_Space_Groups::Int_Matrix3& m, int sign, const Float3& v) {
  Float3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = static_cast<float>(sign * (m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2]));
  return r;
}
Float3 Orth_Times(const Data_Model::Phase_Record& ph, const Float3& v) {
  Float3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = static_cast<float>(ph.Phase_Cell.Orth_Cr_cel[i][0] * v[0] +
                              ph.Phase_Cell.Orth_Cr_cel[i][1] * v[1] +
                              ph.Phase_Cell.Orth_Cr_cel[i][2] * v[2]);
  return r;
}

// One operator of a magnetic phase with what it does to the moments of
// each magnetic matrix m: the signed rotation code and the phase.
// The number of independent propagation vectors of a phase.
int Vector_Count(const Data_Model::Phase_Record& ph) {
  // With the flag "Y" the vectors are stored in pairs and half of them are independent: Nvk = -4
  // gives 2. The sign of Nvk plays no part in the count.
  return Trim(ph.Nvk_Pair_Flag) == "Y" ? std::abs(ph.Nvk) / 2 : std::abs(ph.Nvk);
}

// JBTV and the propagation vectors of a magnetic or supercell phase; for a
// supercell phase then its multipliers and the cell transformation.
void Write_Vector_Records(Data_Model::Engine_Records& R, int unit,
                          const Data_Model::Phase_Record& ph, int phase, const Expansion& e) {
  using Detail::Put;
  const int jbt = std::abs(ph.JBT);
  // Axial phases get a null vector ahead of their own one, because the moment along the cone axis
  // does not turn from cell to cell.
  const bool axial =
      jbt == Data_Model::Phase_Job::Magnetic_Spherical &&
      Data_Model::Phase_Pattern(R, phase, 1).Irf == Data_Model::Reflection_Source::Generated;
  const int nk = Vector_Count(ph);
  const auto k_of = [&](int j) {
    return Float3{ph.Kvec_Values(j, 1), ph.Kvec_Values(j, 2), ph.Kvec_Values(j, 3)};
  };
  Put(unit, "(a,i3)", std::string("JBTV "), 1);
  if (axial) {
    Put(unit, "(a,i3)", std::string("VECK "), nk + 1);
    // Null vector as number 1, the phase's vector as number 2: the MK_P lines of
    // Write_Magnetic_Records refer to these numbers.
    Put(unit, "(a,i1,a,3f9.5)", std::string("Vk_"), 1, std::string(" "), 0.0f, 0.0f, 0.0f);
    const Float3 k = k_of(1);
    Put(unit, "(a,i1,a,3f9.5)", std::string("Vk_"), 2, std::string(" "), k[0], k[1], k[2]);
  } else {
    Put(unit, "(a,i3)", std::string("VECK "), nk);
    for (int j = 1; j <= std::min(nk, Data_Model::N_EQ); ++j) {
      const Float3 k = k_of(j);
      // Vectors beyond 9 show their number with as many digits as it takes.
      Put(unit, "(a,i0,a,3f9.5,3x,a)", std::string("Vk_"), j, std::string(" "), k[0], k[1], k[2],
          Pad(" MAG", 16));
    }
  }

  // What follows describes the supercell, which just the displacement-mode phases have.
  if (jbt != Data_Model::Phase_Job::Displacement_Modes) return;
  Put(unit, "(a,3i4)", std::string("M_CEL"), e.cells[0], e.cells[1], e.cells[2]);
  // One line per row of t, each ending with the origin component of that row.
  for (std::size_t i = 0; i < 3; ++i)
    Put(unit, "(a,3f6.1,f8.3)", std::string("CELL_T"), e.t[i][0], e.t[i][1], e.t[i][2], e.origin[i]);
}

// The records of a magnetic phase: each position its operators give every
// magnetic atom, with the moment those operators carry there and its
// phase, in the layout of the control file's atoms (Jdi not -1) or as
// ATOM and MK_P lines (Jdi -1).
void Write_Magnetic_Records(Data_Model::Engine_Records& R, int unit,
                            const Data_Model::Phase_Record& ph, int phase, int offset,
                            const Expansion& e) {
  namespace sg = ORBX_Space_Groups;
  using Detail::Put;
  const int jbt = std::abs(ph.JBT);
  const bool cone = jbt == Data_Model::Phase_Job::Magnetic_Spherical;
  const bool axial = cone && Data_Model::Phase_Pattern(R, phase, 1).Irf ==
                                 Data_Model::Reflection_Source::Generated;
  const int nk = Vector_Count(ph);
  const auto k_of = [&](int j) {
    return Float3{ph.Kvec_Values(j, 1), ph.Kvec_Values(j, 2), ph.Kvec_Values(j, 3)};
  };
  const bool supercell = jbt == Data_Model::Phase_Job::Displacement_Modes;
  // Taken once for the phase; the position in this list, plus 1, is the operator number passed to
  // Displaced.
  const std::vector<Magnetic_Operator> ops = Magnetic_Operators(ph);
  const auto& cell = ph.Phase_Cell;
  const double d = std::acos(-1.0) / 180.0;
  Float3 u1{}, u2{}, u3{};
  // Without atoms, offset + 1 would belong to another phase or to none, so the axes stay zero.
  if (cone && ph.Nat > 0) {
    // The direction of the cone axis is read from the first atom and serves for all atoms of the
    // phase: value 9 is the angle in the plane, value 10 the tilt from the third axis, in degrees.
    const auto& v = Data_Model::Atom(R, offset + 1).Atom_Values;
    const double cp = std::cos(v[9] * d), sp = std::sin(v[9] * d), ct = std::cos(v[10] * d),
                 st = std::sin(v[10] * d);
    const double a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
    // u3 lies along the cone axis, u1 and u2 across it, each component scaled by its cell length.
    // With both angles 0 they are (a, 0, 0), (0, b, 0) and (0, 0, c).
    u1 = {static_cast<float>(a * cp * ct), static_cast<float>(b * sp * ct), static_cast<float>(-c * st)};
    u2 = {static_cast<float>(-a * sp), static_cast<float>(b * cp), 0.0f};
    u3 = {static_cast<float>(a * cp * st), static_cast<float>(b * sp * st), static_cast<float>(c * ct)};
  }
  Results::Matrix3 orth{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t q = 0; q < 3; ++q) orth[r][q] = static_cast<float>(cell.Orth_Cr_cel[r][q]);
  const Results::Vector3 lengths{static_cast<float>(cell.lengths[0]),
                                 static_cast<float>(cell.lengths[1]),
                                 static_cast<float>(cell.lengths[2])};
  // The sign of JBT matters here, unlike in the tests on jbt: a negative job holds its moments as
  // spherical values, which are converted to crystal components below.
  const bool spherical = ph.JBT == -Data_Model::Phase_Job::Magnetic ||
                         ph.JBT == -Data_Model::Phase_Job::Nuclear_Magnetic ||
                         ph.JBT == -Data_Model::Phase_Job::Displacement_Modes;
  const auto scaled = [](float s, const Float3& v) { return Float3{s * v[0], s * v[1], s * v[2]}; };

  // Atoms are numbered from 1 through all phases; those of this phase follow offset.
  for (int g = offset + 1; g <= offset + ph.Nat; ++g) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, g);
    // Phases that mix nuclear and magnetic atoms list just the atoms with a moment in this layout;
    // the other atoms are passed over.
    if ((jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
         jbt == Data_Model::Phase_Job::Displacement_Modes) &&
        std::abs(ph.Jdi) == Data_Model::Coordinate_Output::Atom_File &&
        !Data_Model::Moment_Kind(a.N_t))
      continue;
    const auto& v = a.Atom_Values;
    const auto& code = a.Atom_Codes;
    int vk = a.Vek;
    // A negative Vek refers to the partner of a vector. With pairs and nk = 2, Vek -1 gives vector
    // 3, the first of the second half; without the flag it gives vector 2.
    if (vk < 0) vk = Trim(ph.Nvk_Pair_Flag) == "Y" ? nk + std::abs(vk) : std::abs(vk) + 1;
    if (vk == 0 || vk > Data_Model::N_EQ) vk = 1;
    // Without vectors k is null, and whole-cell shifts then add nothing to the phase.
    const Float3 k = ph.Nvk == 0 ? Float3{} : k_of(vk);
    // Values 6 to 8 are the real part of the moment and 9 to 11 the imaginary part. They are
    // replaced below for cone and spherical phases.
    Float3 mr{v[6], v[7], v[8]}, mi{v[9], v[10], v[11]}, mf{};
    if (cone) {
      // Value 6 is the size of the moment and value 7 the opening angle of the cone: the sine part
      // turns in the plane of u1 and u2, the cosine part lies along u3. At 90 degrees nothing
      // remains along the axis.
      const float sin_psi = static_cast<float>(std::sin(v[7] * d));
      const float cos_psi = static_cast<float>(std::cos(v[7] * d));
      mr = Orth_Times(ph, scaled(v[6] * sin_psi, u1));
      mi = Orth_Times(ph, scaled(v[6] * sin_psi, u2));
      if (axial) mf = Orth_Times(ph, scaled(v[6] * cos_psi, u3));
    } else if (spherical) {
      mr = Results::Spherical_To_Crystal(v[6], v[7], v[8], orth, lengths);
      mi = Results::Spherical_To_Crystal(v[9], v[10], v[11], orth, lengths);
    }
    const Float3 x0{v[1], v[2], v[3]};
    std::vector<Vec3> kept;
    for (std::size_t j = 0; j < ops.size(); ++j) {
      const Magnetic_Operator& op = ops[j];
      Vec3 q{x0[0], x0[1], x0[2]};
      // A cone phase keeps the listed position; the others apply rotation and translation.
      if (!cone)
        for (std::size_t i = 0; i < 3; ++i)
          q[i] = op.rotation[i][0] * x0[0] + op.rotation[i][1] * x0[1] +
                 op.rotation[i][2] * x0[2] + op.translation[i];
      Vec3 r{}, tau{};
      // tau records the whole cells by which each coordinate was moved, since the moment in
      // another cell has another phase.
      for (std::size_t i = 0; i < 3; ++i) r[i] = Reduced(q[i], tau[i]);
      // Every cell of a supercell phase, the atom displaced by its waves;
      // an image met before drops the rest of its operator.
      bool dropped = false;
      // Phases without a supercell have 1 x 1 x 1 cells, so the three loops run once.
      for (int c1 = 0; c1 < e.cells[0] && !dropped; ++c1)
        for (int c2 = 0; c2 < e.cells[1] && !dropped; ++c2)
          for (int c3 = 0; c3 < e.cells[2] && !dropped; ++c3) {
      const Vec3 p = Transformed(e, supercell ? Displaced(ph, a, static_cast<int>(j) + 1, q, {c1, c2, c3}) : q);
      // Images of the first operator are kept unchecked, in every cell. For later ones a repeat
      // ends all three loops through dropped, as break leaves just the innermost. No centring
      // vectors are passed, so images that differ by one are both written.
      if (j > 0 && Kept(kept, p, {})) {
        dropped = true;
        break;
      }
      kept.push_back(p);
      // Phases count in whole turns: with k = (0.5, 0, 0) and x = 1.25, tau is -1 and contributes
      // -0.5.
      float phi = static_cast<float>(k[0] * tau[0] + k[1] * tau[1] + k[2] * tau[2]) + v[12];
      Float3 re = mr, im = mi;
      if (cone) {
        // For a cone the position inside the cell counts as well; its part of k is taken off and
        // the atom's value 8 added.
        phi += v[8] - static_cast<float>(k[0] * r[0] + k[1] * r[1] + k[2] * r[2]);
      } else if (a.Mag != 0) {
        const std::size_t m = static_cast<std::size_t>(a.Mag - 1);
        // Mag numbers the magnetic matrices from 1. A matrix that the operator does not have
        // counts as code 0, which makes the moment zero; an atom with Mag 0 skips this and keeps
        // its moment unturned.
        const int c = m < op.codes.size() ? op.codes[m] : 0;
        if (c == 0) {
          re = {};
          im = {};
        } else {
          // The size of the code picks the matrix and its sign reverses the moment, for both the
          // real and the imaginary part.
          const sg::Int_Matrix3 s = sg::Rotation_Catalogue_Entry(std::abs(c));
          re = Times(s, c < 0 ? -1 : 1, mr);
          im = Times(s, c < 0 ? -1 : 1, mi);
        }
        if (m < op.phases.size()) phi += op.phases[m];
      }
      // Padding fills short labels and substr cuts long ones, so the columns that follow stay in
      // place.
      const std::string label = Pad(a.Atom_Label, 6).substr(0, 6);
      const std::string type = Pad(a.Typ, 4).substr(0, 4);
      // The lines show r, the position in the phase's own cell; p serves just to find repeats.
      const float rx = static_cast<float>(r[0]), ry = static_cast<float>(r[1]),
                  rz = static_cast<float>(r[2]);
      if (ph.Jdi == Data_Model::Coordinate_Output::Atom_File_Moments) {
        const int number = std::max(1, std::abs(a.Vek));
        const auto atom_line = [&] {
          Put(unit, "(a,a,1x,5f9.5,5x,a)", std::string("ATOM "), label, rx, ry, rz, v[4], 1.0f,
              type);
        };
        const auto mk_line = [&](int n, const Float3& x, const Float3& y, float ph_) {
          Put(unit, "(a,i3,1x,6f9.3,f9.5)", std::string("MK_P "), n, x[0], x[1], x[2], y[0], y[1],
              y[2], ph_);
        };
        if (cone) {
          atom_line();
          // Matches the VECK records: the part along the axis goes with null vector 1, without
          // imaginary part or phase, and the turning part with vector 2.
          if (axial) {
            mk_line(1, mf, {}, 0.0f);
            mk_line(2, re, im, phi);
          } else {
            mk_line(number, re, im, phi);
          }
        } else {
          // An atom record with Vek beyond 1 in size adds a further vector to an atom, so it gives
          // a moment line without a second ATOM line.
          if (std::abs(a.Vek) <= 1) atom_line();
          mk_line(number, re, im, phi);
        }
        continue;
      }
      // Each value line is followed by its codes. The computed phase stands in place of value 12
      // at the end of the third line, which is why code 12 comes last, after 13 to 15.
      Put(unit, "(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)", label, type,
          a.Mag, a.Vek, rx, ry, rz, v[4], 1.0f, re[0], re[1], re[2], code[1], code[2], code[3],
          code[4], code[5], code[6], code[7], code[8], im[0], im[1], im[2], v[13], v[14], v[15],
          phi, code[9], code[10], code[11], code[13], code[14], code[15], code[12]);
          }
    }
  }
}

// The number is that of the kept position: label Fe1 and n = 3 give "Fe1_3", filled to 8
// characters.
std::string Name(const std::string& label, std::size_t n) {
  return ORBX_Kit::Padded_To_Width(
      std::string(ORBX_Kit::Trim(label)) + "_" + std::to_string(n), 8);
}

}  // namespace

// The operators of a magnetic phase, completed by the centre of symmetry
// when the phase is centric (Cen 2): copies, the phase keeps its own.
std::vector<Magnetic_Operator> Magnetic_Operators(const Data_Model::Phase_Record& ph) {
  namespace sg = ORBX_Space_Groups;
  // Both counts are held within their limits, so a count out of range does not lead the loops past
  // the operator tables.
  const int nsym = std::clamp(ph.Nsym, 0, Data_Model::N_EQ);
  const int nmag = std::clamp(ph.MagMat, 0, Data_Model::NMAGM);
  const int jbt = std::abs(ph.JBT);
  // Time reversal of the centre is considered for symmetry given by a symbol with the magnetic
  // mark, and for these two jobs; otherwise the codes keep their sign.
  const bool time_reversal = ph.Isy == Data_Model::Symmetry_Input::Symbol && ph.Mag_Mark == 1 &&
                             (jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
                              jbt == Data_Model::Phase_Job::Displacement_Modes);
  std::vector<Magnetic_Operator> ops;
  for (int j = 1; j <= nsym; ++j) {
    Magnetic_Operator o;
    const int index = ph.SymOp_Index[j];
    o.rotation = sg::Rotation_Catalogue_Entry(std::abs(index));
    // A negative index means the catalogue rotation with all its signs changed.
    if (index < 0)
      for (auto& row : o.rotation)
        for (int& x : row) x = -x;
    for (std::size_t i = 0; i < 3; ++i) o.translation[i] = ph.SymOp_Trans[j][static_cast<int>(i) + 1];
    // Matrix m ends up at entry m - 1 of codes and phases.
    for (int m = 1; m <= nmag; ++m) {
      o.codes.push_back(ph.MagOp_Index(m, j));
      o.phases.push_back(ph.MPhas(m, j));
    }
    ops.push_back(o);
  }
  if (ph.Cen == Data_Model::Centrosymmetry::Centric)
    for (int j = 1; j <= nsym; ++j) {
      // A copy of operator j, so the original stays in the list. With Nsym 4 the inverted ones
      // become operators 5 to 8.
      Magnetic_Operator o = ops[static_cast<std::size_t>(j - 1)];
      for (auto& row : o.rotation)
        for (int& x : row) x = -x;
      for (double& t : o.translation) t = -t;
      // The moment is axial: the inverted operator turns it as the operator
      // does, reversed when the symmetry gives the centre with time
      // reversal.
      if (time_reversal)
        for (int& c : o.codes) c *= ph.Time_Reversal[nsym + 1] < 0 ? -1 : 1;
      // The inverted operators have phases of their own, stored after the first nsym; beyond N_EQ
      // there is no entry and the phase is 0.
      for (int m = 1; m <= nmag; ++m)
        o.phases[static_cast<std::size_t>(m - 1)] =
            nsym + j <= Data_Model::N_EQ ? ph.MPhas(m, nsym + j) : 0.0f;
      ops.push_back(o);
    }
  // The result holds at least one operator, so callers can rely on a first one. A spherical job is
  // cut to its first operator, and the identity is used when the list is empty.
  if (ph.JBT == Data_Model::Phase_Job::Magnetic_Spherical || ops.empty()) {
    Magnetic_Operator identity;
    identity.rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    identity.codes.assign(static_cast<std::size_t>(nmag), 1);
    identity.phases.assign(static_cast<std::size_t>(nmag), 0.0f);
    if (ops.empty()) ops.push_back(identity);
    ops.resize(1);
  }
  return ops;
}

void Write_Atom_Coordinates_File(Data_Model::Engine_Records& R, int phase, int atom_offset) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const int jbt = std::abs(ph.JBT);
  // A displacement-mode phase counts as magnetic unless it asks for the multiple cell; then it
  // takes the supercell loop further down.
  const bool magnetic = jbt == Data_Model::Phase_Job::Magnetic ||
                        jbt == Data_Model::Phase_Job::Magnetic_Spherical ||
                        jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
                        (jbt == Data_Model::Phase_Job::Displacement_Modes &&
                         ph.Jdi != Data_Model::Coordinate_Output::Multiple_Cell);
  const bool supercell = jbt == Data_Model::Phase_Job::Displacement_Modes;
  Detail::Open_Checked(R, 18, 0, phase);
  // Looked up after the opening call, under the same file number 18.
  const int unit = Run_Services::Run_File_Unit(18);
  using Detail::Put;
  Put(unit, "(a,i3)", std::string("TITLE  Atom coordinates of phase no:"), phase);
  const auto& c = ph.Phase_Cell;
  Put(unit, "(a,6f11.6)", std::string("CELL "), c.lengths[0], c.lengths[1], c.lengths[2],
      c.angles[0], c.angles[1], c.angles[2]);
  Put(unit, "SPGR " + ORBX_Kit::Padded_To_Width(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width));

  Expansion e;
  std::array<std::array<double, 3>, 3> t{};
  bool given = false;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const int r = static_cast<int>(i) + 1, q = static_cast<int>(j) + 1;
      // For the transposed choice, rows and columns change places here, so the code below needs no
      // second case.
      const double v = ph.Jdi == Data_Model::Coordinate_Output::Multiple_Cell_Transposed
                           ? ph.Cell_Transformation(q, r)
                           : ph.Cell_Transformation(r, q);
      t[i][j] = v;
      given = given || v != 0.0;
    }
  // A matrix of zeros stands for no transformation and is replaced by the identity.
  if (!given)
    for (std::size_t i = 0; i < 3; ++i) t[i][i] = 1.0;
  e.t = t;
  // When t has no inverse the positions stay in the phase's own cell, shifted by the origin.
  if (!Invert(t, e.tinv)) e.tinv = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (std::size_t i = 0; i < 3; ++i) e.origin[i] = ph.Cell_Transformation_Origin[static_cast<int>(i) + 1];
  const auto& group = ph.Phase_SpaceGroup;
  // Vector 0 is the null vector, which would merely repeat the direct comparison. Both the table
  // size and the stated count bound the loop.
  for (std::size_t m = 1; m < group.Centring_Vectors.size() &&
                          static_cast<int>(m) < group.Centring_Count;
       ++m)
    e.centring.push_back({group.Centring_Vectors[m][0], group.Centring_Vectors[m][1],
                          group.Centring_Vectors[m][2]});
  // At least one vector is asked for; if no supercell can be found, a single cell is used.
  if (supercell && !Structure_Factors::Kvector_Supercell(ph, std::max(Vector_Count(ph), 1), e.cells))
    e.cells = {1, 1, 1};
  // These records come before the atoms, whose lines refer to the vector numbers.
  if (magnetic || supercell) Write_Vector_Records(R, unit, ph, phase, e);
  if (magnetic) {
    Write_Magnetic_Records(R, unit, ph, phase, atom_offset, e);
    Detail::Close_Checked(unit);
    return;
  }
  const std::vector<ORBX_Space_Groups::Symmetry_Operator>& ops = group.Operators;

  for (int g = atom_offset + 1; g <= atom_offset + ph.Nat; ++g) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, g);
    const Vec3 x0{a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
    // Operator 1, then In .. Fin when both are given.
    std::vector<std::size_t> applied;
    // A zero at either end means the whole list. In 3 and Fin 5 give operators 1, 3, 4, 5, that is
    // indices 0, 2, 3, 4; In 1 does not add the first operator twice. With In above Fin nothing is
    // applied and no image is made.
    if (a.In == 0 || a.Fin == 0) {
      for (std::size_t j = 0; j < ops.size(); ++j) applied.push_back(j);
    } else if (a.In <= a.Fin) {
      if (a.In != 1) applied.push_back(0);
      for (int j = a.In; j <= a.Fin && j <= static_cast<int>(ops.size()); ++j)
        applied.push_back(static_cast<std::size_t>(j - 1));
    }
    std::vector<Vec3> kept;
    // Storing and writing go together, so the size of kept is also the running number in the name.
    auto put = [&](const Vec3& p) {
      kept.push_back(p);
      Put(unit, "(a8,1x,3f8.5)", Name(a.Atom_Label, kept.size()), p[0], p[1], p[2]);
    };
    std::vector<Vec3> images;
    std::vector<int> image_ops;  // the operator of each image, 1-based
    // Without operators the listed position is the single image, counted as operator 1.
    if (ops.empty()) images.push_back(x0), image_ops.push_back(1);
    for (std::size_t j : applied) {
      const auto& op = ops[j];
      Vec3 q{};
      for (std::size_t i = 0; i < 3; ++i)
        q[i] = op.Rotation[i][0] * x0[0] + op.Rotation[i][1] * x0[1] + op.Rotation[i][2] * x0[2] +
               op.Translation[i];
      images.push_back(q);
      image_ops.push_back(static_cast<int>(j) + 1);
    }
    for (std::size_t j = 0; j < images.size() && !supercell; ++j) {
      const Vec3 p = Transformed(e, images[j]);
      // With the centring vectors passed, images that differ by one of them count as the same, so
      // one of each set is written here.
      if (j > 0 && Kept(kept, p, e.centring)) continue;
      put(p);
    }
    // A supercell phase: every cell, the atom displaced by its waves, as
    // an atom line with its cell and displacement.
    for (std::size_t j = 0; j < images.size() && supercell; ++j) {
      // The undisplaced position in the phase's own cell, printed beside the displaced one.
      const Vec3 r = Reduced(images[j]);
      bool dropped = false;
      for (int c1 = 0; c1 < e.cells[0] && !dropped; ++c1)
        for (int c2 = 0; c2 < e.cells[1] && !dropped; ++c2)
          for (int c3 = 0; c3 < e.cells[2] && !dropped; ++c3) {
            const std::array<int, 3> cell{c1, c2, c3};
            // Displaced adds this same displacement to the position; it is fetched again to be
            // printed.
            const std::array<double, 3> d =
                Structure_Factors::Modulation_Displacement(ph, a, image_ops[j], cell);
            const Vec3 p = Transformed(e, Displaced(ph, a, image_ops[j], images[j], cell));
            // As for magnetic phases, a repeat drops the remaining cells of this operator, and the
            // first image is kept in every cell.
            if (j > 0 && Kept(kept, p, e.centring)) {
              dropped = true;
              break;
            }
            kept.push_back(p);
            const auto& v = a.Atom_Values;
            const auto& code = a.Atom_Codes;
            Put(unit, "(a,1x,a,i3,1x,i2,1x,5f8.5,2i5,3x,3f10.5,3f4.1,/16x,5f8.2,13x,3f10.5)",
                Pad(a.Atom_Label, 6).substr(0, 6), Pad(a.Typ, 4).substr(0, 4), a.Mag, a.Vek,
                static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), v[4],
                1.0f, 0, 0, static_cast<float>(r[0]), static_cast<float>(r[1]),
                static_cast<float>(r[2]), static_cast<float>(c1), static_cast<float>(c2),
                static_cast<float>(c3), code[1], code[2], code[3], code[4], code[5],
                static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
          }
    }
    if (std::abs(ph.Jdi) == Data_Model::Coordinate_Output::Multiple_Cell) {
      // Fixed before the loop, because put lengthens kept while it is being read.
      const std::size_t n = kept.size();
      if (ph.Cen == Data_Model::Centrosymmetry::Centric)
        for (std::size_t k = 0; k < n; ++k) {
          // An image at (0.25, 0.1, 0) gives (0.75, 0.9, 0).
          const Vec3 y{Reduced_Once(-kept[k][0]), Reduced_Once(-kept[k][1]), Reduced_Once(-kept[k][2])};
          // Compared without centring vectors: copies that differ by one are wanted here.
          if (!Kept(kept, y, {})) put(y);
        }
      // Counted again so that the inverted images are translated too. Each vector starts from
      // these n2 positions, not from the output of the vector before: 2 positions, doubled to 4 by
      // the centre, give at most 8 with one vector.
      const std::size_t n2 = kept.size();
      for (const Vec3& l : e.centring)
        for (std::size_t k = 0; k < n2; ++k) {
          const Vec3 y{Reduced_Once(kept[k][0] + l[0]), Reduced_Once(kept[k][1] + l[1]),
                       Reduced_Once(kept[k][2] + l[2])};
          if (!Kept(kept, y, {})) put(y);
        }
    }
  }
  Detail::Close_Checked(unit);
}

}  // namespace Final_Output
