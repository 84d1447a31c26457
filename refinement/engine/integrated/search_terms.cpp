// The scattering-factor cache of the searches and the nuclear structure
// factor of one reflection from it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/integrated/search_terms.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "engine/structure_factors/structure_factors.h"
#include "text_math/kit_math.h"

namespace Global_Search {

namespace {

// Scales (coefficient 11 - f) / s2 in Natm_Nref_Check, which has the form of the Mott-Bethe
// relation between X-ray and electron scattering factors.
constexpr float Electron_Factor = 0.023934f;

// The magnetic form factor A exp(-a s2) + B exp(-b s2) + C exp(-c s2) + D of
// species v, or its table at 2000 sin(theta)/lambda.
float Magnetic_Form_Factor(const Data_Model::Pattern_Record& pat, int v, float s2) {
  const Data_Model::Species_Table_Record& sp = pat.Species;
  // A negative NSCAT marks species 1 to -NSCAT as tabulated: with -3, species 1 to 3 use the table
  // and species 4 the exponentials. For s2 = 0.25 the table is entered at 1000.
  if (pat.NSCAT < 0 && v <= -pat.NSCAT) {
    float value = 0.0f;
    Structure_Factors::Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), v, value);
    return value;
  }
  const auto k = [&](int i) { return sp.Coefficients(i, v); };
  return k(1) * std::exp(-k(2) * s2) + k(3) * std::exp(-k(4) * s2) + k(5) * std::exp(-k(6) * s2) +
         k(7);
}

}  // namespace

namespace {

// Only the diagonal and the upper triangle are filled. Each off-diagonal element is the full
// coefficient of its cross product, so Stl2 adds it once and without a factor 2.
Metric Metric_Of(const Data_Model::Phase_Pattern_Record& pp) {
  const auto v = [&](int k) { return pp.Phase_Values[Data_Model::Phase_Slot::Metric(k)]; };
  Metric m{};
  m[0][0] = v(1), m[1][1] = v(2), m[2][2] = v(3);
  m[1][2] = v(4), m[0][2] = v(5), m[0][1] = v(6);
  return m;
}

}  // namespace

Metric Reciprocal_Metric(const Data_Model::Pattern_Calculation& c, int phase) {
  return Metric_Of(c.phase_patterns[phase]);
}

// For a cubic cell of edge 4 the diagonal is 1/16, and (2,0,0) gives 0.25 * 4/16 = 0.0625. Its
// root 0.25 is 1/(2d) with d = 2.
float Stl2(const Metric& m, const Real3& h) {
  return 0.25f * (m[0][0] * h[0] * h[0] + m[1][1] * h[1] * h[1] + m[2][2] * h[2] * h[2] +
                  m[1][2] * h[1] * h[2] + m[0][2] * h[0] * h[2] + m[0][1] * h[0] * h[1]);
}

// The sign of the stored code is dropped before decoding. An IHKL outside 1..N_EQ leaves the
// integer indices alone; otherwise (1,0,0) with the vector (0,0,0.5) becomes (1,0,0.5).
Real3 Scattering_Vector(const Data_Model::Pattern_Calculation& c, int phase, int m) {
  const Reflection_Terms::Reflection_Code code =
      Reflection_Terms::Decode_Reflection(std::abs(c.arrays.IREFS(m, c.p)));
  Real3 h = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  const int v = c.arrays.IHKL(m, c.p);
  if (v >= 1 && v <= Data_Model::N_EQ)
    for (int i = 0; i < 3; ++i) h[static_cast<std::size_t>(i)] += c.phases[phase].Kvec_Values(v, i + 1);
  return h;
}

void Natm_Nref_Check(const Data_Model::Pattern_Calculation& c, int phase, int atom_offset,
                     int first, int last, const Metric& m) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const int nat = ph.Nat;
  // The range runs downwards, so first 1000 and last 901 make 100 reflections, or 2000 rows for 20
  // atoms. The 64-bit product cannot wrap before it is compared with MaxPOINT. An empty range
  // gives no positive count and returns below.
  const long long nref = static_cast<long long>(first) - last + 1;
  const long long rows = static_cast<long long>(nat) * nref;
  if (rows > c.limits.MaxPOINT) {
    // The first line is a value line (the product in I8), shown as it stands.
    const int shown = static_cast<int>(std::min<long long>(rows, std::numeric_limits<int>::max()));
    Run_Services::Raise_Fault(
        {.Screen_Lines = {Run_Services::Value_Line(
             "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", shown, 0.0f, 1,
             "(f16.4)")},
         .Box_Text =
             " To overcome this problem increase MaxPOINT above NATM x NREF in kestrano.dim"});
  }
  if (first < last) return;
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Species_Table_Record& sp = pat.Species;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  Sxtal_Intensities::Extinction_Warning warning;
  long long r = 0;
  // Row r simply counts on, so the reflections must go down and the atoms must form the inner
  // loop. With first 1000 and 20 atoms, atom 5 of reflection 998 lands in row 45, where the
  // intensity functions look for it.
  for (int ref = first; ref >= last; --ref) {
    const Real3 h = Scattering_Vector(c, phase, ref);
    const float s2 = Stl2(m, h);
    // In time of flight each reflection has its own wavelength, kept in REFS column 5; the other
    // job types share the one of the phase.
    const float lambda =
        pp.Jtyp == Data_Model::Job_Type::Neutron_Tof ? A.REFS(ref, 5, c.p) : pp.Lambda;
    Sxtal_Intensities::Extinction_Correction(c, ref, phase, h, s2, lambda, warning);
    for (int j = 1; j <= nat; ++j) {
      ++r;
      const int a = atom_offset + j;
      const int s = c.atoms[a].Atom_Species_Index(1, c.p);
      float f = 0.0f;
      // An atom whose species index is zero or negative gets a factor of 0, but its row is still
      // written, which keeps the rows in step.
      if (s > 0) {
        // A species in the tabulated range whose table has no points falls back to the
        // exponentials.
        if (pat.NSCAT < 0 && s <= -pat.NSCAT && sp.Table_Points[s] > 0) {
          f = Structure_Factors::Species_Scattering_Factor(c, phase, s, s2);
        } else {
          // Coefficient 9 is the constant term, and coefficients 1 to 8 are four amplitude and
          // exponent pairs: i = 2 takes 3 and 4.
          f = sp.Coefficients(9, s) + sp.Real_Part[s];
          for (int i = 1; i <= 4; ++i)
            f += sp.Coefficients(2 * i - 1, s) * std::exp(-sp.Coefficients(2 * i, s) * s2);
          // The division needs s2 above 0; at exactly 0 the unconverted f is kept. With
          // coefficient 11 at 14, f = 10 and s2 = 0.25 the result is about 0.383.
          if (std::abs(pp.Jtyp) == Data_Model::Job_Type::Electron && s2 > 0.0f)
            f = (sp.Coefficients(11, s) - f) * Electron_Factor / s2;
        }
      }
      A.VAR(r, 1) = f;
      const int v = c.atoms[a].Atom_Species_Index(2, c.p);
      // Without a magnetic species column 2 keeps whatever it held before, so a reader must check
      // the species index first.
      if (v != 0) A.VAR(r, 2) = Magnetic_Form_Factor(pat, std::abs(v), s2);
    }
  }
}

// Positions, occupancies and displacement parameters are copied here, so later changes to the atom
// records do not reach this object until it is built again.
Nuclear_Phase::Nuclear_Phase(const Data_Model::Pattern_Calculation& c, int phase, int nsym_in,
                             int nat_in, int atom_offset, int icent) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Data_Model::Species_Table_Record& sp = c.pattern.Species;
  // The clamps keep the loops inside the operator list and the fixed atom array.
  nsym = std::clamp(nsym_in, 0, static_cast<int>(ph.Phase_SpaceGroup.Operators.size()));
  nat = std::clamp(nat_in, 0, Data_Model::NATS);
  acentric = icent == 1;
  add_stored = pp.Irf == Data_Model::Reflection_Source::List_Partial_Sf ||
               pp.Irf == Data_Model::Reflection_Source::Integrated_Partial_Sf;
  // Decides whether Nuclear_Intensity adds the cross term that makes the intensities of h and -h
  // differ.
  pairs_apart = std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities &&
                std::abs(pp.ipow) < 2;
  multiplier = static_cast<float>(ph.Mult_Factor_Sq);
  for (int k = 0; k < nsym; ++k) {
    const auto& op = ph.Phase_SpaceGroup.Operators[static_cast<std::size_t>(k)];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R[k][i][j] = static_cast<float>(op.Rotation[i][j]);
    for (int i = 0; i < 3; ++i) tr[k][i] = static_cast<float>(op.Translation[i]);
  }
  for (int j = 1; j <= nat; ++j) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[atom_offset + j];
    const auto& v = atom.Atom_Values;
    Nuclear_Atom& a = atoms[j - 1];
    a.x = v[1], a.y = v[2], a.z = v[3], a.biso = v[4], a.occ = v[5];
    for (int k = 0; k < 6; ++k) a.beta[k] = v[13 + k];
    // One nonzero beta is enough to mark the atom as anisotropic; the others are spared an
    // exponential for every operator.
    a.aniso = false;
    for (float b : a.beta) a.aniso = a.aniso || b != 0.0f;
    const int s = std::abs(atom.Atom_Species_Index(1, c.p));
    // The range test keeps the index inside Imag_Part; an atom without a valid species contributes
    // no imaginary part.
    a.f_im = s >= 1 && s <= Data_Model::N_SPE ? sp.Imag_Part[s] : 0.0f;
  }
}

float Nuclear_Intensity(const Nuclear_Phase& n, const float* f, const Real3& h, float s2,
                        float& asfa, float& bsfa) {
  // h' = h^T R, its quadratic terms and h.t of each operator.
  struct Op_Terms {
    float h1, h2, h3, ht, q[6];
  };
  Op_Terms terms[Data_Model::N_EQ];
  for (int k = 0; k < n.nsym; ++k) {
    const auto& R = n.R[k];
    Op_Terms& o = terms[k];
    // Since h.(Rx + t) = (h^T R).x + h.t, the operators are applied to h once per reflection
    // instead of to every atom position.
    o.h1 = h[0] * R[0][0] + h[1] * R[1][0] + h[2] * R[2][0];
    o.h2 = h[0] * R[0][1] + h[1] * R[1][1] + h[2] * R[2][1];
    o.h3 = h[0] * R[0][2] + h[1] * R[1][2] + h[2] * R[2][2];
    o.ht = h[0] * n.tr[k][0] + h[1] * n.tr[k][1] + h[2] * n.tr[k][2];
    o.q[0] = o.h1 * o.h1, o.q[1] = o.h2 * o.h2, o.q[2] = o.h3 * o.h3;
    // The cross terms carry the factor 2 because each off-diagonal beta is stored once for two
    // equal tensor elements.
    o.q[3] = 2.0f * o.h1 * o.h2, o.q[4] = 2.0f * o.h1 * o.h3, o.q[5] = 2.0f * o.h2 * o.h3;
  }
  // The phases of a block of atoms under every operator, then their
  // cosines and sines four at a time, block by block.
  constexpr int Block = 512;
  float t[Block + 4], cs[Block + 4], sn[Block + 4];
  // Whole atoms go into a block: 48 operators allow 10 atoms, or 480 phases. The test on nsym
  // avoids a division by zero when there are no operators.
  const int per_block = n.nsym > 0 ? std::max(1, Block / n.nsym) : 1;
  float Ar = 0, Ai = 0, Br = 0, Bi = 0;
  for (int j0 = 0; j0 < n.nat; j0 += per_block) {
    const int j1 = std::min(n.nat, j0 + per_block);
    int count = 0;
    for (int j = j0; j < j1; ++j) {
      const Nuclear_Atom& at = n.atoms[j];
      for (int k = 0; k < n.nsym; ++k) {
        const Op_Terms& o = terms[k];
        t[count++] = o.h1 * at.x + o.h2 * at.y + o.h3 * at.z + o.ht;
      }
    }
    // The count is rounded up to a multiple of four, 45 to 48 for example, and the spare entries
    // are zeroed so that no uninitialized phase is evaluated.
    const int padded = (count + 3) / 4 * 4;
    for (int k = count; k < padded; ++k) t[k] = 0.0f;
    Structure_Factors::Cos_Sin_Cycles(t, cs, sn, static_cast<std::size_t>(padded));
    // `next` walks the cosines and sines in the order in which the phases were stored, atoms
    // outside and operators inside. Both loop pairs must keep the same nesting.
    int next = 0;
    for (int j = j0; j < j1; ++j) {
      const Nuclear_Atom& at = n.atoms[j];
      // The isotropic factor does not depend on the operator, so it is taken once per atom. It
      // multiplies the anisotropic factor T when the atom has both.
      const float w = at.occ * std::exp(-at.biso * s2);
      float a = 0, b = 0;
      for (int k = 0; k < n.nsym; ++k, ++next) {
        float T = 1.0f;
        if (at.aniso) {
          const Op_Terms& o = terms[k];
          T = std::exp(-(at.beta[0] * o.q[0] + at.beta[1] * o.q[1] + at.beta[2] * o.q[2] +
                         at.beta[3] * o.q[3] + at.beta[4] * o.q[4] + at.beta[5] * o.q[5]));
        }
        a += T * cs[next];
        b += T * sn[next];
      }
      // With a centre of symmetry the sine parts of x and -x cancel, so only the cosine sum is
      // kept.
      if (!n.acentric) b = 0.0f;
      const float fw = f[j] * w, fiw = at.f_im * w;
      Ar += fw * a;
      Ai += fiw * a;
      Br += fw * b;
      Bi += fiw * b;
    }
  }
  // On this path asfa and bsfa are inputs that join the real-factor sums and stay unchanged, so
  // repeated calls do not pile up. On the other path they receive the real and imaginary parts of
  // F.
  if (n.add_stored) {
    Ar += asfa;
    Br += bsfa;
  } else {
    asfa = Ar - Bi;
    bsfa = Br + Ai;
  }
  // The squares alone are the mean for h and -h. The cross term turns them into |F|^2 = (Ar -
  // Bi)^2 + (Br + Ai)^2: with Ar 10, Ai 1, Br 4 and Bi 2 the squares give 121, the term -32, and
  // the result is 89 = 64 + 25.
  float I = Ar * Ar + Ai * Ai + Br * Br + Bi * Bi;
  if (n.pairs_apart) I += 2.0f * (Br * Ai - Bi * Ar);
  return n.multiplier * I;
}

float Sa_Nuclear_Sf(const Data_Model::Pattern_Calculation& c, int first, int m, int phase,
                    int nsym, int nat, int atom_offset, int icent, const Real3& h, float s2) {
  const Nuclear_Phase n(c, phase, nsym, nat, atom_offset, icent);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  // The offset counts n.nat rows per reflection, so nat must equal the phase's Nat with which the
  // cache was filled, and `first` must be the same as well.
  const float* f = A.VAR.Column(1).data() + static_cast<long long>(first - m) * n.nat;
  return Nuclear_Intensity(n, f, h, s2, A.ASFA(m, c.p), A.BSFA(m, c.p));
}

void Displace_By_Modes(Nuclear_Phase& n, const Data_Model::Pattern_Calculation& c, int phase,
                       int atom_offset) {
  Structure_Factors::Build_Mode_Positions(c, phase, n.nat, atom_offset);
  const auto& table = c.objects.Mode_Phases[phase].Position;
  // Atoms beyond the end of the table keep their undisplaced positions. Only x, y and z change;
  // occupancy and displacement parameters stay as gathered.
  for (int j = 0; j < n.nat && static_cast<std::size_t>(j) < table.size(); ++j) {
    const auto& x = table[static_cast<std::size_t>(j)];
    n.atoms[j].x = x[0], n.atoms[j].y = x[1], n.atoms[j].z = x[2];
  }
}

float Sim_Sf_Terms(const Data_Model::Pattern_Calculation& c, int first, int m, int phase,
                   int nsym, int nat, int atom_offset, int icent, const Real3& h, float s2) {
  Nuclear_Phase n(c, phase, nsym, nat, atom_offset, icent);
  // The constructor loads the undisplaced positions, so the displacement must come after it and
  // before the sum.
  Displace_By_Modes(n, c, phase, atom_offset);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const float* f = A.VAR.Column(1).data() + static_cast<long long>(first - m) * n.nat;
  return Nuclear_Intensity(n, f, h, s2, A.ASFA(m, c.p), A.BSFA(m, c.p));
}

}  // namespace Global_Search
