// Structure factors of a whole reflection list from its tables: the phase
// sums of every atom, the final sums by radiation, and the recalculation
// of a few atoms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "orbx_structure_factors.h"
#include "orbx_structure_factors_internal.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Factors {

namespace {

constexpr double Two_Pi = 6.283185307179586;

// The atom parameters the phase sums read, gathered once per call.
struct Phase_Atom {
  double x, y, z;
  bool aniso;
  std::array<double, 6> beta;
};

Phase_Atom Phase_Atom_Of(const ORBX_Atoms::Atom_Record& a) {
  Phase_Atom p{a.x[0], a.x[1], a.x[2], a.thermal_type == "aniso", {}};
  for (int m = 0; m < 6; ++m) p.beta[static_cast<std::size_t>(m)] = a.u[static_cast<std::size_t>(m)];
  return p;
}

// The cosine and sine sums of one atom at reflection i over the operators
// of the tables.
void Phase_Sums_Of(const Phase_Atom& a, int i, int nops, bool centric, float& cos_sum,
                   float& sin_sum) {
  // The sums run in double and are rounded once at the end. They start at zero because the result
  // replaces the table entries and is not added to them.
  double c = 0.0, s = 0.0;
  for (int k = 0; k < nops; ++k) {
    // The indices already carry operator k, so the atom keeps its own coordinates and only HTR(k,
    // i), in turns, is added. An arg of 3.75 loses its nearest integer 4 and leaves -0.25 turn:
    // cosine 0, sine -1.
    const Int3& hr = HR(k, i);
    const double h = hr[0], kk = hr[1], l = hr[2];
    const double arg = h * a.x + kk * a.y + l * a.z + HTR(k, i);
    // The argument reduced to one turn keeps single-precision sines exact.
    const float phase = static_cast<float>(Two_Pi * (arg - std::nearbyint(arg)));
    double t = 1.0;
    // The factor sits inside the operator loop because it depends on the transformed indices. An
    // isotropic atom keeps t at 1 here, as its damping comes from TEMP_OCC.
    if (a.aniso)
      t = std::exp(-(a.beta[0] * h * h + a.beta[1] * kk * kk + a.beta[2] * l * l +
                     2.0 * (a.beta[3] * h * kk + a.beta[4] * h * l + a.beta[5] * kk * l)));
    c += t * std::cos(phase);
    // With the centre at the origin the sines of an inversion pair cancel, so the sum stays 0.
    if (!centric) s += t * std::sin(phase);
  }
  cos_sum = static_cast<float>(c);
  sin_sum = static_cast<float>(s);
}

// Rows must match exactly, since a row number is an atom or an operator; columns may exceed the
// reflections asked for, so the leading part of a list can be summed from larger tables.
bool Phase_Tables_Fit(int natoms, int nref, int nops) {
  return Aj.Rows == natoms && Bj.Rows == natoms && Aj.Columns >= nref && Bj.Columns >= nref &&
         HR.Rows == nops && HTR.Rows == nops && HR.Columns >= nref && HTR.Columns >= nref;
}

// Phase in degrees in [0, 360).
float Phase_Degrees(double b, double a) {
  // atan2 gives -180 to 180 degrees and the negative half is moved up by a turn: a = 0, b = -1
  // gives -90 and then 270. With both sums 0, as for a forbidden reflection, the phase is 0.
  double p = std::atan2(b, a) * (180.0 / std::numbers::pi);
  if (p < 0.0) p += 360.0;
  return static_cast<float>(p >= 360.0 ? 0.0 : p);
}

// |F|, phase, A and B of one reflection record.
void Store(ORBX_Hkl::Reflection_Sf_Record& r, double a, double b) {
  r.Fc = static_cast<float>(std::sqrt(a * a + b * b));
  r.Phase = Phase_Degrees(b, a);
  r.A = static_cast<float>(a);
  r.B = static_cast<float>(b);
}

// The sums may read the tables for these reflections and atoms.
bool Sum_Tables_Fit(int natoms, int nref) {
  return AF0.Rows == natoms && AF0.Columns >= nref && TEMP_OCC.Rows == natoms &&
         TEMP_OCC.Columns >= nref && Aj.Rows == natoms && Aj.Columns >= nref &&
         Bj.Rows == natoms && Bj.Columns >= nref && static_cast<int>(AFP.size()) == natoms &&
         static_cast<int>(AFPP.size()) == natoms;
}

// The sums of every reflection: term(j, i, a, b) adds atom j's part at
// reflection i, put stores a and b into the record.
template <class Term, class Put>
void Sum_List(Reflection_Array& reflections, const Atom_Array& atoms, Term term, Put put) {
  const int natoms = Internal::Atom_Count(atoms);
  const int nref = Internal::Reflection_Count(reflections);
  // Tables that do not fit end the call before any record is touched; the reflections keep their
  // former values.
  if (!Sum_Tables_Fit(natoms, nref)) return;
  const auto& forbidden = Internal::Forbidden_Reflections;
  for (int i = 0; i < nref; ++i) {
    double a = 0.0, b = 0.0;
    // A forbidden reflection skips its atoms but still reaches put, which writes zeros over old
    // results. An index past the end of the forbidden list counts as allowed.
    if (static_cast<std::size_t>(i) >= forbidden.size() || !forbidden[static_cast<std::size_t>(i)])
      for (int j = 0; j < natoms; ++j) term(j, i, a, b);
    put(reflections.Ref[static_cast<std::size_t>(i)], a, b);
  }
}

void Sums_By_Radiation(const std::string& key, Reflection_Array& reflections,
                       const Atom_Array& atoms, const SpaceGroup_Record& group) {
  // X-rays and electrons share one sum because both take a factor per atom and reflection from
  // AF0, while neutrons take one per atom from AFP. With another key the records stay as they are.
  if (key == "XRA" || key == "ELE")
    Sum_Xray_Structure_Factors(reflections, atoms, group.Centrosymmetry_Code);
  else if (key == "NUC")
    Sum_Nuclear_Structure_Factors(reflections, atoms, group.Centrosymmetry_Code);
}


}  // namespace

void Compute_List_Structure_Factors(const Atom_Array& atoms, const SpaceGroup_Record& group,
                                    Reflection_Array& reflections,
                                    std::optional<std::string_view> radiation,
                                    std::optional<float> wavelength) {
  const std::string key = Internal::Radiation_Key(radiation);
  // Table_Source keeps indices, symbols and operators but no coordinates. Moving an atom therefore
  // does not call for a new set-up, and the steps after this check run on every call to take up
  // such changes.
  if (!SF_Tables_Ready || !Internal::Tables_Belong_To(reflections, atoms, group, key, wavelength)) {
    Setup_List_Tables(reflections, atoms, group, radiation, wavelength);
    if (SF_Error_Flag) return;
  }
  Set_Temperature_Table(reflections, atoms);
  Atom_Phase_Sums(Internal::Reflection_Count(reflections), atoms, group);
  Sums_By_Radiation(key, reflections, atoms, group);
}

void Atom_Phase_Sums(int n, const Atom_Array& atoms, const SpaceGroup_Record& group) {
  // Cleared before the size check, so tables that do not fit are left at zero and not with sums of
  // earlier coordinates; columns from n onwards stay zero too.
  std::fill(Aj.Values.begin(), Aj.Values.end(), 0.0f);
  std::fill(Bj.Values.begin(), Bj.Values.end(), 0.0f);
  const int natoms = Internal::Atom_Count(atoms);
  const int nops = Internal::Summed_Operator_Count(group);
  n = std::max(n, 0);
  if (!Phase_Tables_Fit(natoms, n, nops)) return;
  const bool centric = Internal::Centric(group);
  // The coordinates by column, the anisotropic atoms apart; buffers with
  // room for a last group of four.
  const auto padded = static_cast<std::size_t>((natoms + 3) / 4 * 4);
  // Five atoms take eight places. The three spare ones keep turns at 0 and gather sums that the
  // copy into Aj and Bj leaves out.
  std::vector<double> x(padded), y(padded), z(padded);
  std::vector<Phase_Atom> aniso;
  std::vector<int> aniso_index;
  for (int j = 0; j < natoms; ++j) {
    const Phase_Atom p = Phase_Atom_Of(atoms.atom[static_cast<std::size_t>(j)]);
    x[static_cast<std::size_t>(j)] = p.x;
    y[static_cast<std::size_t>(j)] = p.y;
    z[static_cast<std::size_t>(j)] = p.z;
    if (p.aniso) {
      aniso.push_back(p);
      aniso_index.push_back(j);
    }
  }
  std::vector<float> turns(padded), c(padded), s(padded);
  std::vector<double> aj(padded), bj(padded);  // the sums of one reflection
  // Near this value neighbouring doubles are 1 apart, so adding it rounds arg to an integer and
  // subtracting it gives that integer back: 3.75 becomes 4. It holds for |arg| below 2^51, and the
  // compiler must not cancel the two steps, as fast-math options permit.
  constexpr double Round_Magic = 6755399441055744.0;  // 1.5 * 2^52
  for (int i = 0; i < n; ++i) {
    std::fill(aj.begin(), aj.end(), 0.0);
    std::fill(bj.begin(), bj.end(), 0.0);
    for (int k = 0; k < nops; ++k) {
      const Int3& hr = HR(k, i);
      const double h = hr[0], kk = hr[1], l = hr[2], ht = HTR(k, i);
      for (int j = 0; j < natoms; ++j) {
        const auto u = static_cast<std::size_t>(j);
        const double arg = h * x[u] + kk * y[u] + l * z[u] + ht;
        // The argument reduced to one turn keeps single-precision sines exact.
        turns[u] = static_cast<float>(arg - ((arg + Round_Magic) - Round_Magic));
      }
      Internal::Cos_Sin_Turns(turns.data(), c.data(), s.data(), natoms);
      for (std::size_t m = 0; m < aniso.size(); ++m) {
        const Phase_Atom& a = aniso[m];
        const auto u = static_cast<std::size_t>(aniso_index[m]);
        // Same exponent as in Phase_Sums_Of, which rewrites single rows of these tables; the two
        // must change together or a patched atom would no longer agree with a full computation.
        const float t = static_cast<float>(
            std::exp(-(a.beta[0] * h * h + a.beta[1] * kk * kk + a.beta[2] * l * l +
                       2.0 * (a.beta[3] * h * kk + a.beta[4] * h * l + a.beta[5] * kk * l))));
        c[u] *= t;
        s[u] *= t;
      }
      for (std::size_t j = 0; j < padded; ++j) aj[j] += c[j];
      if (!centric)
        for (std::size_t j = 0; j < padded; ++j) bj[j] += s[j];
    }
    for (int j = 0; j < natoms; ++j) {
      Aj(j, i) = static_cast<float>(aj[static_cast<std::size_t>(j)]);
      Bj(j, i) = static_cast<float>(bj[static_cast<std::size_t>(j)]);
    }
  }
}

void Modify_Structure_Factors(Reflection_Array& reflections, const Atom_Array& atoms,
                              const SpaceGroup_Record& group, std::span<const int> atom_numbers,
                              int count, std::optional<std::string_view> mode,
                              std::optional<std::string_view> radiation) {
  const std::string key = Internal::Radiation_Key(radiation);
  const int natoms = Internal::Atom_Count(atoms);
  const int nref = Internal::Reflection_Count(reflections);
  const int nops = Internal::Summed_Operator_Count(group);
  // Tables of another list cannot be patched: everything is computed anew.
  if (!SF_Tables_Ready ||
      !Internal::Tables_Belong_To(reflections, atoms, group, key,
                                  Internal::List_Tables_Source.Wavelength) ||
      !Phase_Tables_Fit(natoms, nref, nops) || !Sum_Tables_Fit(natoms, nref)) {
    // This method takes no wavelength, so the one recorded for the list tables is handed on. The
    // atom numbers play no part in this branch.
    Compute_List_Structure_Factors(atoms, group, reflections, radiation,
                                   Internal::List_Tables_Source.Wavelength);
    return;
  }
  // Two letters decide: "coord" gives CO, " thermal" gives TH, and no mode means CO. Another text
  // changes no table, and the call then only repeats the sums.
  const std::string m =
      mode ? ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim_Left(*mode).substr(0, 2)) : "CO";
  const bool centric = Internal::Centric(group);
  const int listed = std::clamp(count, 0, static_cast<int>(atom_numbers.size()));
  for (int q = 0; q < listed; ++q) {
    // Atom numbers count from 1. Numbers outside the list, such as 0, are skipped, and a repeated
    // one overwrites its row with the same values.
    const int j = atom_numbers[static_cast<std::size_t>(q)] - 1;
    if (j < 0 || j >= natoms) continue;
    const ORBX_Atoms::Atom_Record& a = atoms.atom[static_cast<std::size_t>(j)];
    if (m == "CO") {
      const Phase_Atom p = Phase_Atom_Of(a);
      // Replaces the atom's row including its anisotropic factor, so changed beta values enter by
      // this branch and not by the one below.
      for (int i = 0; i < nref; ++i) Phase_Sums_Of(p, i, nops, centric, Aj(j, i), Bj(j, i));
    } else if (m == "TH") {
      for (int i = 0; i < nref; ++i) {
        const double s = reflections.Ref[static_cast<std::size_t>(i)].S;
        // With occ = 1, biso = 1 and s = 0.5 the entry is exp(-0.25), about 0.779.
        TEMP_OCC(j, i) = static_cast<float>(a.occ * std::exp(-a.biso * s * s));
      }
    }
  }
  Sums_By_Radiation(key, reflections, atoms, group);
}

void Sum_Xray_Structure_Factors(Reflection_Array& reflections, const Atom_Array& atoms,
                                int centrosymmetry_code) {
  const bool centric = centrosymmetry_code == 2;
  Sum_List(
      reflections, atoms,
      [centric](int j, int i, double& a, double& b) {
        const double t = TEMP_OCC(j, i), f = AF0(j, i) * t;
        const double fpp = AFPP[static_cast<std::size_t>(j)] * t;
        const double aj = Aj(j, i), bj = centric ? 0.0 : Bj(j, i);
        // The product (f + i f'')(Aj + i Bj), split into real and imaginary part. With f = 10 and
        // fpp = 1 after scaling by t, aj = 2 and bj = 1, the atom adds 19 to a and 12 to b.
        a += f * aj - fpp * bj;
        // The term with aj remains when bj is 0, so a centric group can still have an imaginary
        // part; that is why Store serves both cases here.
        b += f * bj + fpp * aj;
      },
      Store);
}

void Sum_Nuclear_Structure_Factors(Reflection_Array& reflections, const Atom_Array& atoms,
                                   int centrosymmetry_code) {
  const bool centric = centrosymmetry_code == 2;
  Sum_List(
      reflections, atoms,
      [centric](int j, int i, double& a, double& b) {
        const double f = AFP[static_cast<std::size_t>(j)] * static_cast<double>(TEMP_OCC(j, i));
        a += f * Aj(j, i);
        if (!centric) b += f * Bj(j, i);
      },
      [centric](ORBX_Hkl::Reflection_Sf_Record& r, double a, double b) {
        // Without an imaginary part the phase is only a sign: a = -2.5 gives |F| = 2.5 and 180
        // degrees.
        if (!centric) return Store(r, a, b);
        r.Fc = static_cast<float>(std::abs(a));
        r.Phase = a < 0.0 ? 180.0f : 0.0f;
        r.A = static_cast<float>(a);
        r.B = 0.0f;
      });
}

namespace Internal {

// Four at a time: t = q/4 + y with q = round(4t) and |y| <= 1/8, the sine
// and cosine of 2 pi y by their Taylor series to the ninth and eighth
// powers (error below 3e-8 on |2 pi y| <= pi/4), then turned by q quarter
// turns.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

void Cos_Sin_Turns(const float* t, float* c, float* s, int n) {
  // Adding this leaves round(4t) in the lowest bits of the float, as the constant is itself a
  // multiple of 4 and floats there are 1 apart.
  const Float4 round_magic = Float4{} + 12582912.0f;  // 1.5 * 2^23
  const Float4 two_pi = Float4{} + 6.28318530717958648f;
  for (int i = 0; i < n; i += 4) {
    Float4 x;
    // Reads a full group of four even when fewer values are left, and the stores below write four
    // as well.
    __builtin_memcpy(&x, t + i, sizeof x);
    const Float4 shifted = 4.0f * x + round_magic;
    const Float4 q = shifted - round_magic;
    Int4 quarter;
    __builtin_memcpy(&quarter, &shifted, sizeof quarter);
    // The low two bits give q modulo 4 for negative q too. For t = -0.25, q = -1 gives quarter 3
    // and a = 0; the swap makes the sine 1 and the sign step turns it to -1, with cosine 0.
    quarter &= 3;
    const Float4 a = two_pi * (x - 0.25f * q);
    const Float4 a2 = a * a;
    const Float4 sin_a =
        a * (1.0f + a2 * (-1.0f / 6 + a2 * (1.0f / 120 + a2 * (-1.0f / 5040 + a2 * (1.0f / 362880)))));
    const Float4 cos_a =
        1.0f + a2 * (-0.5f + a2 * (1.0f / 24 + a2 * (-1.0f / 720 + a2 * (1.0f / 40320))));
    // Quarter 1 and 3 swap cosine and sine; quarters 1, 2 negate the
    // cosine, 2, 3 the sine.
    const Int4 swap = -(quarter & 1);
    Int4 ci, si;
    __builtin_memcpy(&ci, &cos_a, sizeof ci);
    __builtin_memcpy(&si, &sin_a, sizeof si);
    Int4 cr = (ci & ~swap) | (si & swap);
    Int4 sr = (si & ~swap) | (ci & swap);
    // Bit 1 of the quarter count moves to bit 31, the sign of a float, so the exclusive or negates
    // without a branch.
    cr ^= ((quarter + 1) & 2) << 30;
    sr ^= (quarter & 2) << 30;
    __builtin_memcpy(c + i, &cr, sizeof cr);
    __builtin_memcpy(s + i, &sr, sizeof sr);
  }
}

}  // namespace Internal

}  // namespace ORBX_Structure_Factors
