// Decoding of the codewords: phase exclusion, the decoding pass with the
// anisotropy modes of the atoms and the helix rule, and the complete
// operation with automatic numbering.
#include <cmath>

#include "codewords_internal.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/reading_errors.h"
#include "engine/setup_base/codewords.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"

namespace Run_Setup {

using namespace Codeword_Detail;

int Codeword_Number(float code) {
  // In single precision, as the codes are stored: 10.5 / 10 is 1.05.
  return static_cast<int>(std::fabs(code) / 10.0f);
}

float Codeword_Multiplier(float code, int n) {
  const float m = std::fabs(code) - static_cast<float>(10 * n);
  return code < 0.0f ? -m : m;
}

float Make_Codeword(int n, float m) {
  const float c = static_cast<float>(10 * n) + std::fabs(m);
  return m < 0.0f ? -c : c;
}

namespace Codeword_Detail {

bool Decode_Quantity(Quantity q, int& highest) {
  const int n = Codeword_Number(q.code);
  const int max_param = Limits().MaxPARAM;
  if (n > max_param) {
    Run_Services::Set_Reading_Error(
        {"                        Error in a code: " + Format_IO::Write("(f12.2)", q.code),
         "    The maximum number of parameters is: " + Format_IO::Write("(i4)", max_param)});
    return false;
  }
  highest = std::max(highest, n);
  const float m = Codeword_Multiplier(q.code, n);
  q.Set_Number(n);
  q.code = m;
  Dynamic_Array<float>& valx = Arrays().VALX;
  if (valx.Allocated() && m > 0.0f && std::fabs(valx(n)) <= 1e-6f) valx(n) = q.value;
  return true;
}

}  // namespace Codeword_Detail

namespace {

// Step 1 and 2: whether the call starts plain, Aut forced by an excluded
// pattern, and the phases that contribute to no refined pattern.
void Exclude_Phases(Data_Model::Engine_Records& R) {
  const int npat = Patterns_In_Use();
  for (int i = 1; i <= Phases_In_Use(R); ++i) {
    bool used = false;
    for (int p = 1; p <= npat && !used; ++p)
      used = Phase_Pattern(R, i, p).Phase_Contributes + Pattern(R, p).Pattern_Used == 2;
    Phase(R, i).Phase_Fixed = !used;
  }
}

// The decoding pass; false after an error.
bool Decoding_Pass(Data_Model::Engine_Records& R, int& highest) {
  highest = 0;
  for (int i = 1; i <= Phases_In_Use(R); ++i) {
    Phase_Record& ph = Phase(R, i);
    if (std::abs(ph.JBT) != Data_Model::Phase_Job::Profile_Matching_Scale &&
        std::abs(ph.JBT) != Data_Model::Phase_Job::Profile_Matching_Intensities) {
      int first = 0, last = 0;
      Atom_Range(R, i, first, last);
      Decode_Phase_Atom_Codes(R, i, last - first + 1, first - 1, highest, ph.Phase_Fixed);
    }
    for (int v = 1; v <= Vectors_Of(R, i); ++v)
      for (int c = 1; c <= 3; ++c) {
        Quantity q = Kvec_Quantity(R, i, v, c);
        if (ph.Phase_Fixed) q.code = 0.0f;
        if (!Decode_Quantity(q, highest)) return false;
      }
    if (MagDom_Record* m = Domains_Of(R, i)) {
      const int n = Domain_Count(*m);
      // The last domain's population follows from the others (they sum to
      // one), so its code is cleared.
      if (n >= 1) {
        if (m->Chirality) {
          m->Population_Code(n, 2) = 0.0f;
        } else {
          for (int d = 1; d <= n; ++d) m->Population_Code(d, 2) = 0.0f;
          m->Population_Code(n, 1) = 0.0f;
        }
      }
      const int components = m->Chirality ? 2 : 1;
      for (int d = 1; d <= n; ++d)
        for (int c = 1; c <= components; ++c)
          if (!Decode_Quantity(Domain_Quantity(*m, d, c), highest)) return false;
    }
  }
  // After an error in an atom code the decoding went on, so that every
  // code cell but those of the failed phase's atoms holds a multiplier.
  const int npat = Patterns_In_Use();
  for (int p = 1; p <= npat; ++p) {
    const bool excluded = Pattern(R, p).Pattern_Used == 0;
    for (int i = 1; i <= Phases_In_Use(R); ++i)
      for (int k = 1; k <= MPAR; ++k) {
        Quantity q = Phase_Quantity(R, i, k, p);
        if (excluded) q.code = 0.0f;
        if (!Decode_Quantity(q, highest)) return false;
      }
    for (int k = 1; k <= NGL; ++k) {
      Quantity q = Global_Quantity(R, k, p);
      if (excluded) q.code = 0.0f;
      if (!Decode_Quantity(q, highest)) return false;
    }
  }
  return true;
}

}  // namespace

void Decode_Phase_Atom_Codes(Data_Model::Engine_Records& R, int phase, int atom_count,
                             int atom_offset, int& highest, bool fixed) {
  Phase_Record& ph = Phase(R, phase);
  float cos_a = 0.0f, cos_b = 0.0f, cos_g = 0.0f;
  if (ph.Hel == Helix_Kind::Fourier_Orthogonal) {
    const Phase_Pattern_Record& first = Phase_Pattern(R, phase, 1);
    cos_a = static_cast<float>(
        std::cos(first.Phase_Values[Phase_Slot::Cell_alpha] * ORBX_Kit::Degrees_To_Radians));
    cos_b = static_cast<float>(
        std::cos(first.Phase_Values[Phase_Slot::Cell_beta] * ORBX_Kit::Degrees_To_Radians));
    cos_g = static_cast<float>(
        std::cos(first.Phase_Values[Phase_Slot::Cell_gamma] * ORBX_Kit::Degrees_To_Radians));
  }
  ph.Aniso_Mode = 0;
  const int last = std::min(atom_offset + atom_count, NATS);
  for (int a = atom_offset + 1; a <= last; ++a) {
    const int kind = Atom(R, a).N_t;
    if (kind == 2 || kind == 3) ph.Aniso_Mode = std::max(ph.Aniso_Mode, 1);
    if (kind == 4 || kind == 5) ph.Aniso_Mode = std::max(ph.Aniso_Mode, 3);
    for (int k = 1; k <= NAT_P; ++k) {
      Quantity q = Atom_Quantity(R, a, k);
      if (fixed) q.code = 0.0f;
      if (!Decode_Quantity(q, highest)) return;  // the phase's other atoms are skipped
      if (k >= 9 && k <= 11 && std::fabs(q.value) >= 1e-9f)
        ph.Aniso_Mode = std::max(ph.Aniso_Mode, 2);
    }
    if (ph.Hel == Helix_Kind::Fourier_Orthogonal)
      Apply_Helix_Rule(R, phase, a, cos_a, cos_b, cos_g);
  }
  if (std::abs(ph.JBT) == Data_Model::Phase_Job::Rigid_Body) ph.Aniso_Mode = 1;
}

void Apply_Helix_Rule(Data_Model::Engine_Records& R, int phase, int atom, float cos_a, float cos_b,
                      float cos_g) {
  Atom_Param_Record& a = Atom(R, atom);
  Slots<float, NAT_P>& v = a.Atom_Values;
  const int jbt = Phase(R, phase).JBT;
  if (jbt == Data_Model::Phase_Job::Magnetic && a.Atom_Numbers[8] != 0) {
    // Components along the crystal axes, in the metric of unit vectors
    // along them: I . R = 0 solved for I3.
    const float r1 = v[6], r2 = v[7], r3 = v[8], i1 = v[9], i2 = v[10];
    const float den = r1 * cos_b + r3 + r2 * cos_a;
    // A real part along which no I3 can make I perpendicular (the
    // denominator vanishes) keeps the I3 it has.
    if (std::fabs(den) > 1e-12f)
      v[11] =
          -(i1 * r1 + i2 * r2 + (i2 * r1 + i1 * r2) * cos_g + (i1 * cos_b + i2 * cos_a) * r3) / den;
    a.Atom_Codes[11] = 0.0f;
    a.Atom_Numbers[11] = 0;
  } else if (jbt == -Data_Model::Phase_Job::Magnetic && a.Atom_Numbers[7] != 0) {
    // Spherical components: 6 modulus, 7 phi, 8 theta of the real part, 9-11
    // the same of the imaginary part, in degrees.
    const double phi_r = v[7], theta_r = v[8], theta_i = v[11];
    if (std::fabs(theta_r - theta_i) > 90.0) {
      v[10] = v[7];
      v[11] = static_cast<float>(theta_r + 90.0);
    } else {
      // cos(phi_I - phi_R) = -cot(theta_R) cot(theta_I).  A moment along the
      // polar axis (sin theta 0) makes the cotangent infinite: the product
      // is then taken at its limit, and the cosine is kept within [-1, 1].
      const double num = -std::cos(theta_r * ORBX_Kit::Degrees_To_Radians) *
                         std::cos(theta_i * ORBX_Kit::Degrees_To_Radians);
      const double den = std::sin(theta_r * ORBX_Kit::Degrees_To_Radians) *
                         std::sin(theta_i * ORBX_Kit::Degrees_To_Radians);
      double x = 0.0;
      if (std::fabs(den) > 1e-12)
        x = num / den;
      else if (std::fabs(num) > 1e-12)
        x = (num > 0.0) == (den >= 0.0) ? 1.0 : -1.0;
      x = std::clamp(x, -1.0, 1.0);
      v[10] = static_cast<float>(phi_r + std::acos(x) / ORBX_Kit::Degrees_To_Radians);
    }
    a.Atom_Codes[10] = 0.0f;
    a.Atom_Numbers[10] = 0;
  }
}

void Decode_All_Codewords(Data_Model::Engine_Records& R, int& highest) {
  Exclude_Phases(R);
  Decoding_Pass(R, highest);
}

void Highest_Code_Number(Data_Model::Engine_Records& R, int& highest) {
  highest = 0;
  For_Each_Quantity(R, [&](Quantity q) {
    highest = std::max(highest, Codeword_Number(q.code));
    return true;
  });
}

void Decode_Codewords(Data_Model::Engine_Records& R) {
  Global_Control& g = Global(R);
  const bool plain = !g.Aut && g.NREF_Count == 0;
  const int npat = Patterns_In_Use();
  int used = 0;
  for (int p = 1; p <= npat; ++p) used += Pattern(R, p).Pattern_Used;
  if (used < npat) g.Aut = true;

  int highest = 0;
  Decode_All_Codewords(R, highest);
  if (Run_Services::Error_Code() == 0) {
    if (g.Aut) {
      Renumber_Codes(R, highest);
      if (Run_Services::Error_Code() == 0) g.Maximum_Lcode = highest;
    } else {
      g.Maximum_Lcode = highest;
    }
  }
  g.Codes_Decoded = true;
  for (int i = 1; i <= Phases_In_Use(R); ++i)
    Take_Mode_Amplitudes(Phase(R, i), Phase_Pattern(R, i, 1));
  if (plain && Run_Services::Error_Code() == 0) {
    // An Aut forced only by excluded patterns lasts for this call.
    g.NREF_Count = 0;
    g.Aut = false;
  }
}

void Phase_Has_Atom_Codes(Data_Model::Engine_Records& R) {
  for (int i = 1; i <= Phases_In_Use(R); ++i) {
    Phase_Record& ph = Phase(R, i);
    bool refined = false;
    int first = 0, last = 0;
    Atom_Range(R, i, first, last);
    for (int a = first; a <= last && !refined; ++a)
      for (int k = 1; k <= NAT_P && !refined; ++k) refined = Atom(R, a).Atom_Numbers[k] != 0;
    if (!refined && (std::abs(ph.JBT) == Data_Model::Phase_Job::Rigid_Body ||
                     std::abs(ph.JBT) == Data_Model::Phase_Job::Symmetry_Modes)) {
      const int furth = std::clamp(ph.Furth, 0, MPAR - 97);
      for (int e = 1; e <= furth && !refined; ++e)
        refined = Phase_Pattern(R, i, 1).Phase_Numbers[Data_Model::Phase_Slot::Further(e)] != 0;
    }
    if (!refined) ph.Atoms_Fixed = true;
  }
}

}  // namespace Run_Setup
