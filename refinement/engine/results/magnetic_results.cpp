// The magnetic block of a cycle's results: the magnetic-domain populations
// and the moment parameters of a magnetic phase after their shifts, with
// the relations among them restored (populations summing to one, angles
// within a turn, magnetic phases reduced to their fractional part, the
// imaginary part of a helix perpendicular to its real part), listed with
// the moduli and components derived from them and their deviations
// propagated from the covariance of the cycle.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/codewords.h"
#include "engine_results_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Results {

namespace {

using Data_Model::Arrays;
// Radians per degree. It converts angles and also turns a derivative per radian into one per
// degree.
constexpr double Degree = 0.017453292519943295;

// The fraction is dropped towards zero, not rounded: a deviation of 0.0256 scaled by 1000 is
// printed as 25.
int Truncated(double x) { return static_cast<int>(x); }

std::string Label_Of(const Data_Model::Atom_Param_Record& atom) {
  return ORBX_Kit::Padded_To_Width(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
}

// The covariance of slots i and j of an atom (multipliers applied), 0 when
// either is fixed.
double Covariance(const Data_Model::Atom_Param_Record& atom, int i, int j, int n_refined) {
  // Atom_Numbers holds the number of the refined parameter behind a slot and Atom_Codes its
  // multiplier. With multipliers 1 and -0.5 and an RJAC element of 0.04 the result is -0.02. Two
  // slots tied to the same parameter read the same diagonal element, so their full correlation
  // enters the propagated deviations. The upper test keeps the indices within the refined part of
  // RJAC.
  const int ni = atom.Atom_Numbers[i], nj = atom.Atom_Numbers[j];
  if (ni < 1 || nj < 1 || ni > n_refined || nj > n_refined) return 0.0;
  return static_cast<double>(atom.Atom_Codes[i]) * atom.Atom_Codes[j] * Arrays().RJAC(ni, nj);
}

// The remainder of x modulo 360, with the sign of x.
float Modulo_Turn(float x) { return std::fmod(x, 360.0f); }

// cos(alpha), cos(beta), cos(gamma) of the phase: those of the first pattern
// in use to which it contributes, else of its own cell.
std::array<double, 3> Cell_Cosines(Data_Model::Engine_Records& R, int ph) {
  // Only the cosines may come from a pattern; the lengths and the orthogonalising matrices used by
  // Modulus and Spherical_Components are those of Phase_Cell.
  const Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
    if (pp.Phase_Contributes == 0 || !Profiles::Pattern_In_Use(R, p)) continue;
    // Elements 4 to 6 of the pattern's cell constants are the angles in degrees, whereas the
    // phase's own angles are indexed from 0.
    return {std::cos(pp.Cell_Constants[4] * Degree), std::cos(pp.Cell_Constants[5] * Degree),
            std::cos(pp.Cell_Constants[6] * Degree)};
  }
  return {std::cos(phase.Phase_Cell.angles[0] * Degree), std::cos(phase.Phase_Cell.angles[1] * Degree),
          std::cos(phase.Phase_Cell.angles[2] * Degree)};
}

// Step 2: the domain populations.
void Domain_Results(Data_Model::Engine_Records& R, Cycle_Context& c,
                    const Data_Model::Phase_Record& phase) {
  // The domain records are numbered from 1, so an index of 0 means that the phase has none, and
  // nothing is listed.
  const int index = phase.MagDom_Index;
  if (index < 1 || index > Data_Model::Max_MagDom_Records) return;
  Data_Model::MagDom_Record& d = Data_Model::MagDom_Records(R)[index];
  // The clamp also protects the fixed-size array t, whose first index runs from 1 to n and whose
  // second is k - 1.
  const int n = std::clamp(d.Domain_Count, 0, Data_Model::Max_Domains);
  if (n == 0) return;
  const float relaxation = Data_Model::Global(R).R_pr;
  Triple t[Data_Model::Max_Domains + 1][2];
  // All shifts are applied before any sum is formed, because the dependent population has to
  // balance the new values. The parameter number is rounded rather than cut, so that a stored
  // 2.9999 would still select parameter 3.
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 2; ++k)
      t[i][k - 1] =
          c.Apply(d.Population(i, k), static_cast<int>(std::lround(d.Population_Number(i, k))),
                  d.Population_Code(i, k), relaxation);
  // One population is not free but takes what the others leave. Without chirality it is the last
  // of the first column: 0.5 and 0.3 leave 0.2 for a third domain, and a single domain gets 1.
  float sum = 0.0f;
  if (!d.Chirality) {
    for (int i = 1; i < n; ++i) sum += d.Population(i, 1);
    d.Population(n, 1) = 1.0f - sum;
    t[n][0].value = d.Population(n, 1);
  } else {
    // With chirality both columns share the total of one, and the last entry of the second column
    // is the dependent one. For two domains with 0.3 and 0.2 in the first column and 0.4 for the
    // first chiral partner, the second partner gets 0.1.
    for (int i = 1; i <= n; ++i) sum += d.Population(i, 1);
    for (int i = 1; i < n; ++i) sum += d.Population(i, 2);
    d.Population(n, 2) = 1.0f - sum;
    // The triple was filled before the balance, so its value is replaced by the balanced one; its
    // shift and sigma stay as Apply returned them.
    t[n][1].value = d.Population(n, 2);
  }
  c.L(Format_IO::Write_Records("(/,/,a,/)",
                               " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "));
  c.S(Format_IO::Write_Records("(/,/,a,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): "));
  // The L lines carry value, shift and sigma, the S lines only value and sigma, which is why each
  // population is written twice with different formats.
  for (int i = 1; i <= n; ++i) {
    const Triple& a = t[i][0];
    c.L(Format_IO::Write("(a,i2,a,3f12.5)", "      Domain #", i, " Pop:", a.value, a.shift, a.sigma));
    c.S(Format_IO::Write("(a,i2,a,2f12.5)", "      Domain #", i, " Pop:", a.value, a.sigma));
    if (d.Chirality) {
      const Triple& b = t[i][1];
      c.L(Format_IO::Write("(a,i2,a,3f12.5)", " Chir-Domain #", i, " Pop:", b.value, b.shift,
                           b.sigma));
      c.S(Format_IO::Write("(a,i2,a,2f12.5)", " Chir-Domain #", i, " Pop:", b.value, b.sigma));
    }
  }
  c.L(" ");
  c.S(" ");
}

// Step 3: the column headers.
void Headers(const Cycle_Context& c, const Data_Model::Phase_Record& phase, bool spherical) {
  // The test on the absolute job type has to come first, because both signs of the user-defined
  // type share these headers. The headings name the columns written by Atom_Lines, so a change of
  // slot order or field width there has to be made here too.
  if (std::abs(phase.JBT) == Data_Model::Phase_Job::Magnetic_Spherical) {
    c.L(Format_IO::Write_Records(
        "(/,5(a,/))", " =>   User-defined Magnetic Parameters :",
        " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
        "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
        "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
        "              P15      dP15      sP15"));
    c.S(Format_IO::Write_Records("(/,a,/,/,4(a,/))", " ==>  User-defined Magnetic Parameters",
                                 " Name       P6       P7        P8        P9       P10       P11",
                                 "           sP6      sP7       sP8       sP9      sP10      sP11",
                                 "           P12      P13       P14       P15                    ",
                                 "          sP12     sP13      sP14      sP15     "));
  } else if (!spherical && phase.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    c.L(Format_IO::Write_Records(
        "(/,5(a,/))", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
        " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
        "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
        "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
        "          MPhas     dMPhas   sMPhas"));
    c.S(Format_IO::Write_Records("(/,/,a,/)", " ==>  COEFFICIENTS OF BASIS VECTORS: "));
    c.S("  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
    std::string line = "      ";
    // The bound of 9 matches the nine coefficient columns and the single digit that the format
    // leaves for k.
    for (int k = 1; k <= std::clamp(phase.N_Bas, 0, 9); ++k)
      line += Format_IO::Write("(a,i1,a,i1,a)", "  C", k, ":", phase.Coef_Imag_Flags[k], "  ");
    c.S(line);
    c.S(" ");
  } else if (!spherical) {
    c.L(Format_IO::Write_Records(
        "(2(/,/,a))", " => Magnetic moment parameters, shifts, and standard deviations",
        " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM "
        "  MPhas dMPhas sMPhas"));
    c.S(Format_IO::Write_Records(
        "(/,a,/,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
        "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas"));
  } else if (!c.out_listing) {
    // Both headers of the spherical forms go out only with the listing.
  } else if (phase.Hel == Data_Model::Helix_Kind::Real_Space) {
    c.L(Format_IO::Write_Records(
        "(/,/,a,/,a,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
        "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
        "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas"));
    c.S(Format_IO::Write_Records("(/,/,a,/,a,/,a)",
                                 " => Magnetic moment parameters and standard deviations",
                                 "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                                 "             sMr       sMi      sChi      sPhi    sTheta     sPhas"));
  } else {
    c.L(Format_IO::Write_Records(
        "(/,/,a,/,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
        " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas "
        "dMPhas sMPhas "));
    c.S(Format_IO::Write_Records("(/,a,/,/,a,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                                 "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                                 "          Mx      sMx      My      sMy      Mz      sMz"));
  }
}

// Step 5's rules on the values of an atom after the shift of refined slot s.
void Restore_Relations(const Data_Model::Phase_Record& phase, bool spherical,
                       Data_Model::Atom_Param_Record& atom, int s) {
  // v refers to the atom's own values, so the rules change the record directly. The caller applies
  // them after each refined slot, and a fixed slot does not trigger them.
  auto& v = atom.Atom_Values;
  if (phase.Hel == Data_Model::Helix_Kind::Real_Space) {
    // Slots 6 and 7 are the moduli Mr and Mi of the helix. A modulus of zero would make the moment
    // independent of its angles, so a value near zero is replaced by 0.0001, a small negative one
    // such as -0.00005 included.
    if ((s == 6 || s == 7) && std::abs(v[s]) < 1e-4f) v[s] = 1e-4f;
    // Slots 8 to 10 are Chi, Phi and Theta in degrees. The return that follows keeps the general
    // rules, the reduction of the phase in slot 12 among them, from acting on a real-space helix.
    if (s >= 8 && s <= 10) v[s] = Modulo_Turn(v[s]);
    return;
  }
  // In the spherical form slots 6 and 9 are the moduli of the real and imaginary parts and slot 12
  // is the phase in turns, so these are left out. The others are angles in degrees: 370 becomes 10
  // and -370 becomes -10.
  if (s > 6 && s != 9 && s != 12 && spherical) v[s] = Modulo_Turn(v[s]);
  // This acts after the shift of whichever slot s is, not only after slot 6, so the modulus is
  // kept off zero even when it is fixed and just an angle is refined.
  if (phase.JBT < 0 && std::abs(v[6]) < 0.001f) v[6] = 0.001f;
  if (phase.JBT == Data_Model::Phase_Job::Magnetic_Spherical) {
    // These slots hold user-defined parameters. Slots 6 and 8 are left unwrapped, and the return
    // keeps slot 12 from being reduced to a fraction, as here it is no magnetic phase.
    if (s == 7 || s > 8) v[s] = Modulo_Turn(v[s]);
    return;
  }
  // trunc cuts towards zero, so the sign survives: 1.25 becomes 0.25 and -1.25 becomes -0.25.
  if (s == 12) v[s] -= std::trunc(v[s]);
}

// Whether the imaginary part of an atom's moment is listed: not when its
// propagation vector is equivalent to its opposite.
bool Imaginary_Shown(const Data_Model::Phase_Record& phase, const Data_Model::Atom_Param_Record& a) {
  // A positive Vek is the number of the vector itself. A negative one is mapped to its partner:
  // with the flag "Y" and Nvk = 4, -1 becomes 3, half the list further on; without the flag it
  // becomes 2, the next vector. With no vector, or a number outside 1 to N_EQ, the imaginary part
  // is shown.
  if (a.Vek == 0) return true;
  int k = a.Vek;
  if (k < 0)
    k = ORBX_Kit::Trim(phase.Nvk_Pair_Flag) == "Y" ? -a.Vek + phase.Nvk / 2 : -a.Vek + 1;
  if (k < 1 || k > Data_Model::N_EQ) return true;
  return phase.K_Equivalent[k] != 1;
}

// The modulus of components (Mx, My, Mz) along the cell axes and its
// deviation from the covariance of the slots first..first+2.
void Modulus(const Data_Model::Phase_Record& phase, const std::array<double, 3>& cosines,
             const Data_Model::Atom_Param_Record& atom, int first, int n_refined, bool report,
             double& M, double& sigma) {
  const auto& v = atom.Atom_Values;
  const auto& cell = phase.Phase_Cell;
  // The components are lengths along unit vectors of the cell axes. Dividing by the cell lengths
  // makes them fractional, and the matrix then gives orthogonal components whose ordinary norm is
  // the modulus.
  const double m[3] = {v[first], v[first + 1], v[first + 2]};
  double u[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      u[i] += cell.Cr_Orth_cel[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * m[j] /
              cell.lengths[static_cast<std::size_t>(j)];
  M = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double ca = cosines[0], cb = cosines[1], cg = cosines[2];
  // g is half the gradient of M squared, so the derivative of M by component i is g[i] / M. For
  // right angles and m = (3, 4, 0), M is 5; with independent deviations of 0.1 on both components,
  // q is 0.01 * (9 + 16) = 0.25 and sigma is 0.5 / 5 = 0.1.
  const double g[3] = {m[0] + m[1] * cg + m[2] * cb, m[0] * cg + m[1] + m[2] * ca,
                       m[0] * cb + m[1] * ca + m[2]};
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += g[i] * g[j] * Covariance(atom, first + i, first + j, n_refined);
  // A variance below zero means that the covariance elements do not fit together. Atom_Lines asks
  // for the message only for the real part; in either case the deviation is then formed from the
  // absolute value.
  if (q < 0.0 && report)
    Run_Services::Observer().Screen(" Something is going wrong in magnetic moment!");
  // sigma has to be formed before M is set to zero, and the threshold avoids the division by a
  // vanishing modulus.
  sigma = M < 1e-12 ? 0.0 : std::sqrt(std::abs(q)) / M;
  if (M < 1e-12) M = 0.0;
}

// Components along the axes of a spherical moment (slots first..first+2:
// modulus, phi, theta) with their deviations.
void Spherical_Components(const Data_Model::Phase_Record& phase,
                          const Data_Model::Atom_Param_Record& atom, int first, int n_refined,
                          double M[3], double sigma[3]) {
  const auto& v = atom.Atom_Values;
  const auto& cell = phase.Phase_Cell;
  // phi turns from the orthogonal x axis in the xy plane and theta opens from z, so phi = 0 and
  // theta = 90 point along x.
  const double mod = v[first], phi = v[first + 1] * Degree, theta = v[first + 2] * Degree;
  const double u[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                       std::cos(theta)};
  // The derivatives of the unit vector are taken per radian; the factor Degree is put in later,
  // when they enter J.
  const double du_phi[3] = {-std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), 0.0};
  const double du_theta[3] = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi),
                              -std::sin(theta)};
  for (int i = 0; i < 3; ++i) {
    double r = 0, rp = 0, rt = 0;
    for (int j = 0; j < 3; ++j) {
      // The matrix row gives the fractional component along cell axis i, and the cell length turns
      // it into a component along the unit vector of that axis, which is the form Modulus starts
      // from.
      const double o = cell.Orth_Cr_cel[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      r += o * u[j], rp += o * du_phi[j], rt += o * du_theta[j];
    }
    const double L = cell.lengths[static_cast<std::size_t>(i)];
    M[i] = L * mod * r;
    // d/d(modulus), d/d(phi), d/d(theta) per degree.
    const double J[3] = {std::abs(mod) < 1e-12 ? 0.0 : L * r, L * mod * rp * Degree,
                         L * mod * rt * Degree};
    // J holds derivatives by slot value, per degree for the angles, to match the covariance. Take
    // orthogonal axes with modulus 2, phi 0 and theta 90: a deviation of 0.05 on the modulus gives
    // 0.05 on the first component, and 1 degree on phi gives 2 * 0.01745 = 0.035 on the second.
    // With a vanishing modulus all three derivatives are zero, and so is the deviation.
    double q = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) q += J[a] * J[b] * Covariance(atom, first + a, first + b, n_refined);
    sigma[i] = std::sqrt(std::abs(q));
  }
}

// The structural phase named "magph" with the magnetic phase's number, of
// symmetry modes, and its atoms' displaced positions by label.
struct Linked_Positions {
  // The two vectors run in parallel: labels[l] belongs to x[l]. Both stay empty when no linked
  // phase is found.
  std::vector<std::string> labels;
  std::vector<std::array<float, 3>> x;
};

// Only phases numbered below ph are searched, and the first that matches is taken, so phase 1 can
// never have a link. For phase 3 the key "magph3" may stand anywhere in the title.
Linked_Positions Linked_Phase(Data_Model::Engine_Records& R, int ph) {
  Linked_Positions out;
  if (ph <= 1) return out;
  const std::string key = "magph" + std::to_string(ph);
  for (int i = 1; i < ph; ++i) {
    const Data_Model::Phase_Record& s = Data_Model::Phase(R, i);
    if (std::abs(s.JBT) != Data_Model::Phase_Job::Symmetry_Modes ||
        s.Phase_Title.find(key) == std::string::npos)
      continue;
    const int offset = Data_Model::Phase_Atom_Offset(R, i);
    for (int a = 1; a <= std::max(s.Nat, 0); ++a) {
      const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + a);
      // The displaced position is built in a copy, so the atoms of the structural phase keep their
      // undisplaced values.
      std::array<float, 3> x{atom.Atom_Values[1], atom.Atom_Values[2], atom.Atom_Values[3]};
      const std::string label(Data_Model::Cut_Field(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width));
      // An atom may appear in several mode vectors, and their displacements add up. A coordinate
      // of 0.25 with Coeff 0.5, Vx 0.1 and amplitude 0.2 becomes 0.26.
      for (const Data_Model::Mode_Vector_Record& mv : s.Mode_Vectors) {
        if (Data_Model::Cut_Field(mv.Atm, Data_Model::Mode_Vector_Record::Atm_Width) != label) continue;
        // Mode numbers start at 1; a vector whose number has no amplitude adds nothing.
        if (mv.Nm < 1 || mv.Nm > static_cast<int>(s.Mode_Amplitudes.size())) continue;
        const float amp = s.Mode_Amplitudes[static_cast<std::size_t>(mv.Nm - 1)].Amplitude;
        x[0] += mv.Coeff * mv.Vx * amp, x[1] += mv.Coeff * mv.Vy * amp, x[2] += mv.Coeff * mv.Vz * amp;
      }
      out.labels.push_back(label);
      out.x.push_back(x);
    }
    break;
  }
  return out;
}

// Step 6: the lines of one atom.
void Atom_Lines(Data_Model::Engine_Records& R, const Cycle_Context& c,
                const Data_Model::Phase_Record& phase, bool spherical,
                const std::array<double, 3>& cosines, const Data_Model::Atom_Param_Record& atom,
                const Atom_Triples& t, bool imaginary_line) {
  const std::string label = Label_Of(atom);
  // The two helpers flatten the chosen slots into one row, in the order given: vss puts value,
  // shift and sigma side by side for the listing, while values takes either all values or all
  // sigmas for the two-row S form.
  const auto vss = [&](std::initializer_list<int> slots) {
    std::vector<float> row;
    for (int s : slots) row.insert(row.end(), {t[s].value, t[s].shift, t[s].sigma});
    return row;
  };
  const auto values = [&](std::initializer_list<int> slots, bool sigma) {
    std::vector<float> row;
    for (int s : slots) row.push_back(sigma ? t[s].sigma : t[s].value);
    return row;
  };
  const int jcil = Data_Model::Global(R).JCIL;
  // The forms are tried from the most special to the general, and each special one returns. The
  // ten slots give 30 numbers, hence three listing lines of nine and one of three.
  if (std::abs(phase.JBT) == Data_Model::Phase_Job::Magnetic_Spherical) {
    c.L(Format_IO::Write_Records("(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", label,
                                 vss({6, 7, 8, 9, 10, 11, 12, 13, 14, 15})));
    c.S(Format_IO::Write_Records(
        "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4),/,9x,4(1x,f9.4),/,9x,4(1x,f9.4))", label,
        values({6, 7, 8, 9, 10, 11}, false), values({6, 7, 8, 9, 10, 11}, true),
        values({12, 13, 14, 15}, false), values({12, 13, 14, 15}, true)));
    return;
  }
  if (phase.Hel == Data_Model::Helix_Kind::Real_Space) {
    // The row ends with slot 12, the phase; slot 11 has no column in this form.
    c.L(Format_IO::Write_Records("(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", label,
                                 vss({6, 7, 8, 9, 10, 12})));
    c.S(Format_IO::Write_Records("(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4))", label,
                                 values({6, 7, 8, 9, 10, 12}, false),
                                 values({6, 7, 8, 9, 10, 12}, true)));
    return;
  }
  if (std::abs(phase.JBT) == Data_Model::Phase_Job::Magnetic &&
      phase.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    // Coefficients C7 to C9 are stored in slots 13 to 15, because slot 12 is taken by the magnetic
    // phase, which is listed last. The array slots below repeats this order.
    c.L(Format_IO::Write_Records("(3x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", label,
                                 vss({6, 7, 8, 9, 10, 11, 13, 14, 15, 12})));
    using Item = Format_IO::Out_Item;
    // Text, integers and reals alternate, so the record is gathered as a list of typed items.
    // Their order and kinds must follow the format exactly: five items in the format for each
    // coefficient, with the name "C" and its number k counted apart, then label and phase around
    // them.
    std::vector<Item> items;
    const auto text = [&](std::string_view v) { items.push_back({Item::Kind::Text, 0, 0.0, v}); };
    const auto integer = [&](long long v) { items.push_back({Item::Kind::Integer, v, 0.0, {}}); };
    const auto real = [&](double v) { items.push_back({Item::Kind::Real4, 0, v, {}}); };
    text(label);
    const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int k = 1; k <= 9; ++k) {
      const Triple& x = t[static_cast<std::size_t>(slots[k - 1])];
      text("C");
      integer(k);
      text("=");
      real(x.value);
      text("(");
      // The deviation is shown in units of the fourth decimal, matching f9.4, and is rounded here:
      // 0.0023 appears as 23.
      integer(std::lround(10000.0 * x.sigma));
      text(")");
    }
    text("Phase/2pi=");
    real(t[12].value);
    text("(");
    integer(std::lround(10000.0 * t[12].sigma));
    text(")");
    c.S(Format_IO::Write_Records(
        "(3x,a,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,a),/,"
        "10x,a,f9.4,a,i4,a)",
        std::span<const Item>(items)));
    return;
  }
  if (!spherical) {
    double M = 0, sM = 0;
    // M and its deviation are not refined parameters but follow from slots 6 to 8, so they have no
    // shift column.
    Modulus(phase, cosines, atom, 6, c.n_refined, true, M, sM);
    // Deviations in brackets count units of the last printed decimal: the factor is 1000 for the
    // components with three decimals and 10000 for modulus and phase with four.
    c.S(Format_IO::Write("(1x,a,1x,3(f7.3,'(',i3,')',1x),2x,2(f7.4,'(',i4,')',3x))", label,
                         t[6].value, Truncated(1000.0 * t[6].sigma), t[7].value,
                         Truncated(1000.0 * t[7].sigma), t[8].value, Truncated(1000.0 * t[8].sigma),
                         static_cast<float>(M), Truncated(10000.0 * sM), t[12].value,
                         Truncated(10000.0 * t[12].sigma)));
    // These records go out in pairs, a tagged line of values followed by SIGM with the deviations
    // in the same order.
    if (Data_Model::Rpa_File(jcil)) {
      c.P(Format_IO::Write("(a,a,5f10.5)", "MOMR ", label, t[6].value, t[7].value, t[8].value,
                           static_cast<float>(M), t[12].value));
      c.P(Format_IO::Write("(a,5f10.5)", "SIGM     ", t[6].sigma, t[7].sigma, t[8].sigma,
                           static_cast<float>(sM), t[12].sigma));
    }
    // The row has to follow the column headers: three triples, then M and sM, then the triple of
    // the phase.
    std::vector<float> row = vss({6, 7, 8});
    row.insert(row.end(), {static_cast<float>(M), static_cast<float>(sM)});
    const std::vector<float> phase_row = vss({12});
    row.insert(row.end(), phase_row.begin(), phase_row.end());
    c.L(Format_IO::Write("(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)", label, row));
    if (!imaginary_line) return;
    double Mi = 0, sMi = 0;
    // The imaginary components are in slots 9 to 11. The phase has no imaginary counterpart, so
    // the listing line repeats the one of slot 12.
    Modulus(phase, cosines, atom, 9, c.n_refined, false, Mi, sMi);
    if (Mi == 0.0) sMi = 0.0;
    c.S(Format_IO::Write("(6x,3(f7.3,'(',i3,')',1x),2x,f7.4,'(',i4,')',a)", t[9].value,
                         Truncated(1000.0 * t[9].sigma), t[10].value, Truncated(1000.0 * t[10].sigma),
                         t[11].value, Truncated(1000.0 * t[11].sigma), static_cast<float>(Mi),
                         Truncated(10000.0 * sMi), "-> Imag. components"));
    if (Data_Model::Rpa_File(jcil)) {
      c.P(Format_IO::Write("(a,a,4f10.5)", "MOMI ", label, t[9].value, t[10].value, t[11].value,
                           static_cast<float>(Mi)));
      c.P(Format_IO::Write("(a,4f10.5)", "SIGM     ", t[9].sigma, t[10].sigma, t[11].sigma,
                           static_cast<float>(sMi)));
    }
    std::vector<float> irow = vss({9, 10, 11});
    irow.insert(irow.end(), {static_cast<float>(Mi), static_cast<float>(sMi)});
    irow.insert(irow.end(), phase_row.begin(), phase_row.end());
    c.L(Format_IO::Write("(9x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)", irow, "-> Imaginary components"));
    return;
  }
  // Spherical moments: the listing line first.
  std::vector<float> row = vss({6, 7, 8, 12});
  c.L(Format_IO::Write("(1x,a,2x,3(3f8.3,1x),3f7.4)", label, row));
  c.S(Format_IO::Write("(1x,a,1x,3(f8.3,'(',f6.3,')',1x),2x,f7.4,'(',i4,')')", label, t[6].value,
                       t[6].sigma, t[7].value, t[7].sigma, t[8].value, t[8].sigma, t[12].value,
                       Truncated(10000.0 * t[12].sigma)));
  // The tags SPHR and SPHI set polar values apart from the components under MOMR and MOMI.
  if (Data_Model::Rpa_File(jcil)) {
    c.P(Format_IO::Write("(a,a,4f10.5)", "SPHR ", label, t[6].value, t[7].value, t[8].value,
                         t[12].value));
    c.P(Format_IO::Write("(a,4f10.5)", "SIGM     ", t[6].sigma, t[7].sigma, t[8].sigma,
                         t[12].sigma));
  }
  double M[3], s[3];
  // The components derived from modulus and angles go to the S output only. M and s are filled
  // again for the imaginary part, so they must be written before that call.
  Spherical_Components(phase, atom, 6, c.n_refined, M, s);
  c.S(Format_IO::Write("(1x,a,1x,3(f8.3,'(',f6.3,')',1x))", "    ", static_cast<float>(M[0]),
                       static_cast<float>(s[0]), static_cast<float>(M[1]), static_cast<float>(s[1]),
                       static_cast<float>(M[2]), static_cast<float>(s[2])));
  if (!imaginary_line) return;
  c.L(Format_IO::Write("(9x,3(3f8.3,1x),a)", vss({9, 10, 11}), "-> Imaginary components"));
  c.S(Format_IO::Write("(8x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components')", t[9].value,
                       t[9].sigma, t[10].value, t[10].sigma, t[11].value, t[11].sigma));
  if (Data_Model::Rpa_File(jcil)) {
    c.P(Format_IO::Write("(a,a,3f10.5)", "SPHI ", label, t[9].value, t[10].value, t[11].value));
    c.P(Format_IO::Write("(a,3f10.5)", "SIGM     ", t[9].sigma, t[10].sigma, t[11].sigma));
  }
  Spherical_Components(phase, atom, 9, c.n_refined, M, s);
  c.S(Format_IO::Write_Records("(6x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components',/)",
                               static_cast<float>(M[0]), static_cast<float>(s[0]),
                               static_cast<float>(M[1]), static_cast<float>(s[1]),
                               static_cast<float>(M[2]), static_cast<float>(s[2])));
}

// Step 7: the soft moment restraints.
void Moment_Restraint_Sums(Data_Model::Engine_Records& R, const Cycle_Context& c,
                           const Data_Model::Phase_Record& phase) {
  // A phase without moment restraints gets no block at all.
  if (phase.Mom <= 0) return;
  const Data_Model::Restraint_Statistics& st = phase.Restraint_Stats[Data_Model::Restraint_Moment];
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  // The mean weighted square times the number of restraints is their sum, which is scaled by Chi2.
  // Four restraints with a mean of 0.8 and a Chi2 of 2.5 give SM = 8; against S2 = 400 the ratio
  // is 0.02. A zero S2 prints a ratio of 0 instead of dividing.
  const float sm = static_cast<float>(st.Applied) * g.Chi2_Final * st.Mean_wr2;
  const float s2 = g.Weighted_Residual_Total;
  std::vector<std::string> lines = Format_IO::Write_Records(
      "(/,a,/,a,i2,a,e12.3,4x,a,f12.5,/,a,e12.3,/,a,e12.3)", " => Restraints(mag):",
      "         Sum{W(Mobs-Mcal)**2}/", st.Applied, " =", st.Mean_wr2, " SM/S2 =",
      s2 != 0.0f ? sm / s2 : 0.0f, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
      "    S2=     Sum{w(yobs-ycal)**2} =", s2);
  lines.push_back(Format_IO::Write("(a,i2,a,f10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", st.Applied,
                                   "}=", st.Rms_r));
  c.L(lines);
  c.S(lines);
}

}  // namespace

// The sign of JBT plays no part here. The two job types that mix structure and magnetism count as
// magnetic only when MagMat is set.
bool Magnetic_Phase(const Data_Model::Phase_Record& phase) {
  const int jbt = std::abs(phase.JBT);
  return jbt == Data_Model::Phase_Job::Magnetic ||
         jbt == Data_Model::Phase_Job::Magnetic_Spherical ||
         ((jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
           jbt == Data_Model::Phase_Job::Displacement_Modes) &&
          phase.MagMat != 0);
}

// Slots 13 to 15 are in use only for user-defined parameters and for basis-function coefficients
// C7 to C9, the latter when JBT is not negative. Both slot loops of Magnetic_Results take their
// end from here, so a value of 12 leaves those slots unshifted.
int Last_Moment_Slot(const Data_Model::Phase_Record& phase) {
  return std::abs(phase.JBT) == Data_Model::Phase_Job::Magnetic_Spherical ||
                 (phase.JBT >= 0 && phase.Isy == Data_Model::Symmetry_Input::Basis_Functions)
             ? 15
             : 12;
}

// The test works by exclusion, so a newly added atom kind would be treated as carrying a moment.
bool Moment_Atom(const Data_Model::Atom_Param_Record& atom) {
  return atom.N_t != Data_Model::Atom_Kind::Isotropic &&
         atom.N_t != Data_Model::Atom_Kind::Anisotropic;
}

// Domains and headers are written first, then each moment atom is shifted, corrected and listed,
// and the restraint sums close the block. triples must be in atom order, its first entry belonging
// to the phase's first atom; slots below 6 are left as the caller filled them.
void Magnetic_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int ph,
                      std::vector<Atom_Triples>& triples) {
  Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  if (!Magnetic_Phase(phase)) return;
  // The sign of the job type alone selects spherical components over components along the cell
  // axes.
  const bool spherical = phase.JBT < 0;
  Domain_Results(R, c, phase);
  Headers(c, phase, spherical);
  const std::array<double, 3> cosines = Cell_Cosines(R, ph);
  const Linked_Positions linked = Linked_Phase(R, ph);
  const int last_slot = Last_Moment_Slot(phase);
  // Every moment slot, the basis-function coefficients C7 to C9 included,
  // moves with the atoms' factor.
  const float relaxation = Data_Model::Global(R).R_at;
  const int offset = Data_Model::Phase_Atom_Offset(R, ph);
  // Atoms beyond the end of triples are neither shifted nor listed. n counts from 0, while the
  // atom records count from 1.
  for (int n = 0; n < phase.Nat && n < static_cast<int>(triples.size()); ++n) {
    Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
    if (!Moment_Atom(atom)) continue;
    Atom_Triples& t = triples[static_cast<std::size_t>(n)];
    const std::string label(Data_Model::Cut_Field(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width));
    // The magnetic atom takes over the displaced position of the first linked atom with the same
    // label; without a match it keeps its own.
    for (std::size_t l = 0; l < linked.labels.size(); ++l)
      if (linked.labels[l] == label) {
        for (int q = 0; q < 3; ++q) atom.Atom_Values[q + 1] = linked.x[l][static_cast<std::size_t>(q)];
        break;
      }
    // A parameter is published as its first slot leaves the shift; the
    // relations restored after each slot change the atom's values only.
    for (int s = 6; s <= last_slot; ++s) {
      t[static_cast<std::size_t>(s)] = c.Apply(atom.Atom_Values[s], atom.Atom_Numbers[s],
                                               atom.Atom_Codes[s], relaxation);
      // A slot with number 0 is not refined, and its value is not touched on its own account: a
      // fixed angle of 400 stays 400.
      if (atom.Atom_Numbers[s] != 0) Restore_Relations(phase, spherical, atom, s);
    }
    // The rule joins several slots, so it can run only after all of them have been shifted. With
    // basis functions the slots hold coefficients instead of moment components, and the rule is
    // left out.
    if (phase.Hel == Data_Model::Helix_Kind::Fourier_Orthogonal &&
        phase.Isy != Data_Model::Symmetry_Input::Basis_Functions)
      Run_Setup::Apply_Helix_Rule(R, ph, offset + n + 1, static_cast<float>(cosines[0]),
                                  static_cast<float>(cosines[1]), static_cast<float>(cosines[2]));
    // Wrapping, the lower limits and the helix rule may have changed the atom after its triples
    // were taken, so the values are read back before listing. Shifts and sigmas remain those of
    // the refinement step.
    for (int s = 6; s <= last_slot; ++s)
      t[static_cast<std::size_t>(s)].value = atom.Atom_Values[s];
    // The imaginary line needs both conditions: a vector that is not equivalent to its opposite
    // and an Aniso_Mode of 2.
    const bool imaginary_line = Imaginary_Shown(phase, atom) && phase.Aniso_Mode == 2;
    Atom_Lines(R, c, phase, spherical, cosines, atom, t, imaginary_line);
  }
  Moment_Restraint_Sums(R, c, phase);
}

}  // namespace Results
