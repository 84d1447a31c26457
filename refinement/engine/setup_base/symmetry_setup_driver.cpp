// The symmetry set-up of the phases after a reading: pairs of propagation
// vectors, dlim values, and with automatic numbering the requests of each
// phase and the site-symmetry codewords of its cell and atoms.  Explicit
// VARY requests fill only codewords that are still zero, FIX requests come
// later and win, the site symmetry comes last: a fixed coordinate stays
// fixed and a requested one is tied correctly.
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/symmetry_setup.h"
#include "symmetry_setup_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Symmetry_Detail;

namespace {

namespace sg = ORBX_Space_Groups;

constexpr float Unset = 0.001f;  // a codeword below this in magnitude asks for nothing

void Complete_Vector_Pairs(Data_Model::Engine_Records& R, int phase, int& lcode) {
  Phase_Record& ph = Phase(R, phase);
  if (ph.Nvk_Pair_Flag != "Y") return;
  const int l = std::min(ph.Nvk, N_EQ / 2);
  for (int j = 1; j <= l; ++j)
    for (int c = 1; c <= 3; ++c) {
      float& code = ph.Kvec_Codes(j, c);
      if (Global(R).Aut && Codeword_Number(code) == 0 && std::fabs(code) > 0.0001f) {
        ++lcode;
        code = code < 0.0f ? -(std::fabs(code) + 10.0f * lcode) : code + 10.0f * lcode;
      }
      ph.Kvec_Values(l + j, c) = -ph.Kvec_Values(j, c);
      ph.Kvec_Codes(l + j, c) = -code;
    }
  ph.Nvk = 2 * l;
}

bool Is_Anisotropic(int n_t) {
  return n_t == Atom_Kind::Anisotropic || n_t == Atom_Kind::Form_Factor_Anisotropic;
}

// The kind of an atom once a B to be turned into betas has been turned.
int Kind_With_Betas(int n_t) {
  return n_t == Atom_Kind::Anisotropic_From_Biso ||
                 n_t == Atom_Kind::Form_Factor_Anisotropic_From_Biso
             ? -n_t
             : n_t;
}

// The earlier atom of the phase on the same site with the same kind, whose
// position and displacement codewords a mixed site shares.  The kinds are
// compared as they are once converted, which they are when the set-up
// reaches the atom, so that the SAME numbers can look ahead to the same
// sharing.
int Equivalent_Atom(Data_Model::Engine_Records& R, int first, int a) {
  const Atom_Param_Record& atom = Atom(R, a);
  for (int e = a - 1; e >= first; --e) {
    const Atom_Param_Record& other = Atom(R, e);
    const std::array<float, 3> x{atom.Atom_Values[1], atom.Atom_Values[2], atom.Atom_Values[3]};
    const std::array<float, 3> y{other.Atom_Values[1], other.Atom_Values[2], other.Atom_Values[3]};
    if (ORBX_Numerics::Real_Vectors_Close(x, y, 3) &&
        Kind_With_Betas(other.N_t) == Kind_With_Betas(atom.N_t))
      return e;
  }
  return 0;
}

void Number_Unset(float& code, int& lcode) {
  if (std::fabs(code) < Unset) code = static_cast<float>(10 * ++lcode + 1);
}

void Constrain_Atom(Data_Model::Engine_Records& R, int phase, int a, int first,
                    const Constraint_Commands& c, int& lcode) {
  Atom_Param_Record& atom = Atom(R, a);
  Slots<float, NAT_P>& v = atom.Atom_Values;
  Slots<float, NAT_P>& code = atom.Atom_Codes;
  const std::string label(ORBX_Kit::Trim_Right(atom.Atom_Label));
  if (atom.N_t == Atom_Kind::Anisotropic_From_Biso ||
      atom.N_t == Atom_Kind::Form_Factor_Anisotropic_From_Biso) {
    std::array<float, 6> betas{}, beta_codes{};
    Biso_To_Betas(R, phase, v[4], code[4], betas, beta_codes);
    for (int k = 0; k < 6; ++k) {
      v[13 + k] = betas[static_cast<std::size_t>(k)];
      code[13 + k] = beta_codes[static_cast<std::size_t>(k)];
    }
    v[4] = code[4] = 0.0f;
    atom.N_t = -atom.N_t;
  }
  if (c.vary_b || c.vary.b.Has(label)) {
    if (Is_Anisotropic(atom.N_t))
      for (int k = 13; k <= 18; ++k) Number_Unset(code[k], lcode);
    else
      Number_Unset(code[4], lcode);
  }
  if (const int e = Equivalent_Atom(R, first, a); e != 0) {
    const Atom_Param_Record& other = Atom(R, e);
    for (int k = 1; k <= 3; ++k) {
      v[k] = other.Atom_Values[k];
      code[k] = other.Atom_Codes[k];
    }
    if (other.N_t != Atom_Kind::Isotropic)
      for (int k = 13; k <= 18; ++k) code[k] = other.Atom_Codes[k];
    else
      code[4] = other.Atom_Codes[4];
    return;
  }
  const sg::SpaceGroup_Record& g = Phase(R, phase).Phase_SpaceGroup;
  const Site_Position x{v[1], v[2], v[3]};
  const Site_Stabilizer s = Stabilizer_Of(x, g);
  const auto set_unset = [&](int k, float value) {
    if (std::fabs(code[k]) < Unset) code[k] = value;
  };
  if (c.vary.xyz.Has(label))
    for (int k = 1; k <= 3; ++k) set_unset(k, 1.0f);
  if (c.vary.x.Has(label)) set_unset(1, 1.0f);
  if (c.vary.y.Has(label)) set_unset(2, 1.0f);
  if (c.vary.z.Has(label)) set_unset(3, 1.0f);
  if (c.vary_xyz)
    for (int k = 1; k <= 3; ++k) set_unset(k, c.xyz_multiplier);
  for (const std::string& t : c.fixed_types)
    if (ORBX_Kit::Trim_Right(t) == ORBX_Kit::Trim_Right(atom.Typ)) code.fill(0.0f);
  if (const int pair = Same_Pair_Of(c.same_words, atom.Typ); pair >= 0) {
    const std::size_t k = static_cast<std::size_t>(pair);
    // A value that does not read leaves B as it is; the tie holds in any case.
    float value = 0.0f;
    if (Format_IO::Read_List(c.same_words[2 * k + 1], value) == 0 && value < 0.0f)
      v[4] = std::fabs(value);
    code[4] = static_cast<float>(10 * c.same_numbers[k] + 1);
  }
  if (c.fix.xyz.Has(label)) code[1] = code[2] = code[3] = 0.0f;
  if (c.fix.x.Has(label)) code[1] = 0.0f;
  if (c.fix.y.Has(label)) code[2] = 0.0f;
  if (c.fix.z.Has(label)) code[3] = 0.0f;
  if (c.fix.b.Has(label)) {
    if (atom.N_t == Atom_Kind::Anisotropic ||
        std::abs(atom.N_t) == Atom_Kind::Form_Factor_Anisotropic)
      for (int k = 13; k <= 18; ++k) code[k] = 0.0f;
    else
      code[4] = 0.0f;
  }
  if (c.fix_xyz) code[1] = code[2] = code[3] = 0.0f;
  if (c.fix_b) {
    code[4] = 0.0f;
    if (Is_Anisotropic(atom.N_t))
      for (int k = 13; k <= 18; ++k) code[k] = 0.0f;
  }
  std::array<float, 3> xyz_codes{code[1], code[2], code[3]};
  Get_atompos_ctr(x, g, lcode, xyz_codes, &s);
  for (int k = 1; k <= 3; ++k) code[k] = xyz_codes[static_cast<std::size_t>(k - 1)];
  if (Is_Anisotropic(atom.N_t)) {
    std::array<float, 6> betas{}, beta_codes{};
    for (int k = 0; k < 6; ++k) {
      betas[static_cast<std::size_t>(k)] = v[13 + k];
      beta_codes[static_cast<std::size_t>(k)] = code[13 + k];
    }
    get_atombet_ctr(x, betas, g, lcode, beta_codes, &s);
    for (int k = 0; k < 6; ++k) {
      v[13 + k] = betas[static_cast<std::size_t>(k)];
      code[13 + k] = beta_codes[static_cast<std::size_t>(k)];
    }
  }
}

void Constrain_Phase(Data_Model::Engine_Records& R, int phase, int& lcode) {
  Phase_Record& ph = Phase(R, phase);
  Constraint_Commands c;
  Read_Title_Requests(R, phase, c);
  Read_Constraint_Commands(R, phase, c, lcode);
  CELL_const(R, phase, c.vary_cell, c.fix_cell);
  const int jbt = ph.JBT;
  if (!(jbt == Phase_Job::Crystal_Structure || std::abs(jbt) == Phase_Job::Nuclear_Magnetic ||
        std::abs(jbt) == Phase_Job::Symmetry_Modes))
    return;
  sg::Lattice_Centring_Vectors(ph.Phase_SpaceGroup.Lattice_Letter);
  const int first = Phase_Atom_Offset(R, phase) + 1;
  const int last = std::min(first + ph.Nat - 1, NATS);
  for (int a = first; a <= last; ++a) Constrain_Atom(R, phase, a, first, c, lcode);
}

}  // namespace

void Phase_Symmetry_Setup(Data_Model::Engine_Records& R) {
  Global_Control& g = Global(R);
  int& lcode = g.Maximum_Lcode;
  Highest_Code_Number(R, lcode);
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  for (int i = 1; i <= std::min(g.NPHASE, NPHT); ++i) {
    Complete_Vector_Pairs(R, i, lcode);
    Apply_Dlim_Pairs(R, i, Phase(R, i).Phase_Title);
    if (!g.Aut || g.ICRYG == Run_Kind::Simulated_Annealing) continue;
    Constrain_Phase(R, i, lcode);
  }
  // Maximum_Lcode ends at the highest number handed out, also those that
  // a site then fixed or tied: the decoding of the codes closes the gaps.
  ORBX_Numerics::Reset_Comparison_Tolerance();
}

// On the process's records.
void Biso_To_Betas(int phase, float b, float b_code, std::array<float, 6>& betas,
                   std::array<float, 6>& codes) {
  Biso_To_Betas(Data_Model::Records(), phase, b, b_code, betas, codes);
}
void CELL_const(int phase, bool vary_cell, bool fix_cell) {
  CELL_const(Data_Model::Records(), phase, vary_cell, fix_cell);
}
void Cell_Constraints(int phase, int pattern) {
  Cell_Constraints(Data_Model::Records(), phase, pattern);
}
void Phase_Symmetry_Setup() { Phase_Symmetry_Setup(Data_Model::Records()); }

}  // namespace Run_Setup
