// Flipping ratios of polarised neutrons: the nuclear and magnetic structure
// factors of a reflection, the extinction of the three intensity terms and
// the derivatives of R = I+/I- by the scale, extinction and form-factor
// parameters.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/structure_factors/multipoles/multipole_form_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "sxtal_intensities_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Sxtal_Intensities {

namespace {

using Data_Model::Pattern_Calculation;
namespace mff = Multipole_Form_Factors;

// The values are those of the phase's Ext_Model. They must stay contiguous from first to last,
// because the range test and the expression model - 1 below both rely on their order.
enum Model { Shelx_Isotropic = 1, Becker_Coppens_Gauss = 2, Becker_Coppens_Lorentz = 3,
             Shelx_Anisotropic = 4 };

// The slope dy/dI of a Becker-Coppens term of intensity I (the mosaic
// extinction of the reflection terms, whose x is proportional to I).
float Mosaic_Slope(float I, const Reflection_Terms::Extinction_Geometry& g, float g1, float g2,
                   int distribution) {
  // A term without intensity has no extinction to vary, so its slope is 0 and the mosaic routine
  // is not called.
  if (I <= 0.0f) return 0.0f;
  float y = 1.0f, slope = 0.0f;
  Reflection_Terms::Extinction_Mosaic(I, g, g1, g2, distribution == 1 ? 1 : 2, y, nullptr, nullptr,
                                      &slope);
  // Neither derivative by the two mosaic parameters is requested here (both pointers are null);
  // only the slope by intensity is filled in.
  return slope;
}

// Expects a trimmed type name, since the comparison is exact. "MPOL" is absent on purpose: its
// amplitude does not depend on the direction of the scattering vector and is handled separately by
// the caller.
bool Aspherical(std::string_view typ) {
  for (const char* k : {"DIPO", "QUAD", "HXAP", "DISP", "MULT"})
    if (typ == k) return true;
  return false;
}

}  // namespace

// Builds three intensities from the nuclear and magnetic factors, then for each one finds y, its
// derivatives by the extinction parameters and, by the chain rule through dI, its derivatives by
// the real and imaginary magnetic factor. The magnetic factor must already carry its scale,
// because the caller combines dy_fm with derivatives by the scaled factor.
Polarised_Extinction Flipping_Ratio_Extinction(const Pattern_Calculation& c, int r, int phase,
                                               const Real3& hkl, float s2, float fn_re,
                                               float fn_im, float fm_re, float fm_im,
                                               Extinction_Warning& warning) {
  // Starts with y = 1 and zero derivatives, so each early return below means "no extinction"
  // without further work.
  Polarised_Extinction e;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const int model = ph.Ext_Model;
  if (std::lround(std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2])) == 0 ||
      std::abs(pp.ipow) > 1 || model < Shelx_Isotropic || model > Shelx_Anisotropic)
    return e;
  const float lambda = pp.Lambda;
  // This is sin^2(theta), as s2 is (sin(theta)/lambda)^2. With s2 = 0.25 and lambda = 1 it is
  // 0.25, so theta is 30 degrees.
  const float sl2 = s2 * lambda * lambda;
  // A cell that does not fit the reflection: factors of 1, as the
  // extinction of intensities has it.
  if (!(sl2 < 1.0f) || !(s2 > 0.0f)) {
    // The negated comparisons above also catch a NaN. Passing them keeps s2 and 1 - sl2 positive,
    // which the divisions by sin_2t and s2 further down need. A later misfit overwrites this line,
    // so the last reflection is the one reported.
    warning.line = std::string(ORBX_Kit::Cut_Text(
        Format_IO::Write("(a,3f8.2,a)",
                         " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                         hkl[0], hkl[1], hkl[2], "  Check cell parameters !!!"),
        Extinction_Warning::Line_Width));
    warning.pending = true;
    return e;
  }
  const float q2 = c.arrays.GAM(r, c.p);
  const float fn2 = fn_re * fn_re + fn_im * fn_im, fm2 = fm_re * fm_re + fm_im * fm_im;
  // Twice the real part of FN times the conjugate of FM: the nuclear-magnetic interference, whose
  // sign differs between the first two terms.
  const float P = 2.0f * (fn_re * fm_re + fn_im * fm_im);
  const float w = (1.0f - q2) * q2;
  // Example with real factors fn = 2, fm = 1 and q2 = 0.5: P = 4, so the terms are 4 + 0.5 * 5 =
  // 6.5, 4 + 0.5 * (1 - 4) = 2.5 and 0.25 * 1 = 0.25.
  const std::array<float, 3> I = {fn2 + q2 * (fm2 + P), fn2 + q2 * (fm2 - P), w * fm2};
  // dI/d(fm_re), dI/d(fm_im) of the three terms.
  const std::array<std::array<float, 2>, 3> dI = {
      {{2.0f * q2 * (fm_re + fn_re), 2.0f * q2 * (fm_im + fn_im)},
       {2.0f * q2 * (fm_re - fn_re), 2.0f * q2 * (fm_im - fn_im)},
       {2.0f * w * fm_re, 2.0f * w * fm_im}}};
  // sin(2 theta) = 2 sin(theta) cos(theta), written with sin^2(theta). For sl2 = 0.25 it gives 2 *
  // sqrt(0.1875) = 0.866, the sine of 60 degrees.
  const float sin_2t = 2.0f * std::sqrt(sl2 * (1.0f - sl2));
  const float C = 0.001f * lambda * lambda * lambda;
  const auto ext = [&pp](int k) { return pp.Phase_Values[Slot::Ext(k)]; };
  // Chain rule from dy/dI to the magnetic factor: term i fills elements 2i (real part) and 2i + 1
  // (imaginary part) of dy_fm, the layout the caller indexes as f[0] to f[5].
  const auto put_fm = [&](std::size_t i, float dy_dI) {
    e.dy_fm[2 * i] = dy_dI * dI[i][0];
    e.dy_fm[2 * i + 1] = dy_dI * dI[i][1];
  };
  for (std::size_t i = 0; i < 3; ++i) {
    float& y = e.y[i];
    if (model == Shelx_Isotropic) {
      const float x = C * I[i] / sin_2t;
      y = 1.0f / std::sqrt(1.0f + ext(1) * x);
      e.dy[i][0] = -0.5f * x * y * y * y;
      if (std::abs(I[i]) > 0.001f) put_fm(i, (y * y * y - y) / (2.0f * I[i]));
    } else if (model == Shelx_Anisotropic) {
      const float h = hkl[0], k = hkl[1], l = hkl[2];
      const std::array<float, 6> H = {h * h, k * k, l * l, h * k, h * l, k * l};
      float G = 0.0f;
      // The six parameters form a quadratic form in h, k, l. Their order must match H, where each
      // cross product appears once, without a factor of 2.
      for (int j = 0; j < 6; ++j) G += ext(j + 1) * H[static_cast<std::size_t>(j)];
      // The same sin(2 theta) as sin_2t, reached through the angle itself; for s2 = 0.25 and
      // lambda = 1 it is again the sine of 60 degrees.
      const float sin_2t4 = std::sin(2.0f * std::asin(lambda * std::sqrt(s2)));
      const float u = C * I[i] / sin_2t4 * 0.25f / s2;
      const float t = G * u;
      y = 1.0f / std::sqrt(1.0f + t);
      // Each parameter enters t linearly with the weight u * H[j], so its derivative is the common
      // -0.5 y^3 times that weight.
      for (std::size_t j = 0; j < 6; ++j) e.dy[i][j] = -0.5f * u * y * y * y * H[j];
      if (I[i] >= 1e-5f) put_fm(i, -t * y * y * y / (2.0f * I[i]));
    } else {
      Reflection_Terms::Extinction_Geometry g;
      g.K = c.arrays.REFS(r, 1, c.p);
      g.T = lambda / sin_2t;
      g.A = c.arrays.REFS(r, 2, c.p);
      g.B = c.arrays.REFS(r, 3, c.p);
      // Maps the Gaussian model 2 to distribution 1 and the Lorentzian model 3 to distribution 2.
      const int distribution = model - 1;
      // A parameter number of 0 means not refined. When both are 0, null pointers are passed and
      // d1 and d2 remain 0.
      const bool refined = pp.Phase_Numbers[Slot::Ext(1)] != 0 || pp.Phase_Numbers[Slot::Ext(2)] != 0;
      float d1 = 0.0f, d2 = 0.0f;
      Reflection_Terms::Extinction_Mosaic(I[i], g, ext(1), ext(2), distribution, y,
                                          refined ? &d1 : nullptr, refined ? &d2 : nullptr);
      e.dy[i][0] = d1;
      e.dy[i][1] = d2;
      // The slope by the magnetic structure factor, which the mosaic terms
      // depend on as the other models do.
      put_fm(i, Mosaic_Slope(I[i], g, ext(1), ext(2), distribution));
    }
  }
  return e;
}

// Sums the nuclear and magnetic factors over atoms and operators, applies the magnetic scale,
// forms I+ and I- with or without extinction, and returns their ratio. Derivatives of the unscaled
// magnetic factor are kept per atom during the sums, because the slope of R by that factor is
// known only after the whole sum is complete. The derivatives are added to c.deriv, so the caller
// decides what it holds beforehand.
float Flipping_Ratio_Sf(const Pattern_Calculation& c, int r, int phase, int nsym, int nat,
                        int first_atom, int icent, const Real3& h, float s2,
                        Extinction_Warning& warning, bool derivatives) {
  const int p = c.p;
  // The records c was made from (Run_Pattern_Calculation is given them
  // writable): the aspherical form factors read their atoms there and store
  // the atoms' reduced orbital phases back.
  Data_Model::Engine_Records& records = const_cast<Data_Model::Engine_Records&>(c.records);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Data_Model::Species_Table_Record& sp = c.pattern.Species;
  const bool nuclear_from_file = c.global.Nuclear_Flag != 0;
  const auto& ops = ph.Phase_SpaceGroup.Operators;
  // Keeps the operator loop within the list; a negative count gives no images at all.
  nsym = std::clamp(nsym, 0, static_cast<int>(ops.size()));
  const ORBX_Cell::Cell_Type& cell = ph.Phase_Cell;
  // The unit scattering vector in Cartesian axes.
  std::array<float, 3> v{};
  {
    // The indices go through the metric GR to crystal components, then through Cr_Orth_cel to
    // Cartesian ones. Only the direction is kept, and a zero vector stays zero instead of being
    // divided by its length.
    std::array<float, 3> g{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        g[static_cast<std::size_t>(i)] += cell.GR[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                                          h[static_cast<std::size_t>(j)];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        v[static_cast<std::size_t>(i)] +=
            cell.Cr_Orth_cel[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
            g[static_cast<std::size_t>(j)];
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0f)
      for (float& x : v) x /= n;
  }

  double fn_re = 0, fn_im = 0, fm_re = 0, fm_im = 0;
  // Per atom, the derivatives of (Re FM, Im FM) by its form-factor slots
  // 19..64 before the scale.
  struct Atom_Derivatives {
    int atom = 0;
    // Indexed by slot number minus 1, so slot 19 is element 18; the loops below start there and
    // leave the earlier elements at 0.
    std::array<double, Data_Model::NAT_P> d_re{}, d_im{};
  };
  std::vector<Atom_Derivatives> atom_d;
  for (int i = 1; i <= nat; ++i) {
    // Atoms count from 1 after first_atom, which is therefore the index just before the phase's
    // first atom.
    const int n = first_atom + i;
    const Data_Model::Atom_Param_Record& atom = c.atoms[n];
    const float t_iso = std::exp(-atom.Atom_Values[4] * s2);
    const int k = atom.Atom_Species_Index(1, p);
    // An atom without a species (0) scatters nothing.
    if (k == 0) continue;
    // The sign of the species index marks a magnetic atom and its magnitude is the row of the
    // species table: -3 is a magnetic atom scattering with the nuclear values of row 3.
    const int s = std::abs(k);
    const float b_re = sp.Real_Part[s], b_im = sp.Imag_Part[s];
    const std::string_view typ = ORBX_Kit::Trim(atom.Typ);
    const bool magnetic = k < 0;
    const bool aspherical = magnetic && Aspherical(typ);
    const bool mpol = magnetic && typ == "MPOL";
    float f_m = 0.0f;
    mff::Derivatives mpol_d{};
    if (mpol) {
      float im = 0.0f;
      const int ms = std::abs(atom.Atom_Species_Index(2, p));
      mff::Magnetic_Amplitude_Multipoles(records, p, ms, n, s2, f_m, im,
                                         derivatives ? &mpol_d : nullptr, nullptr);
    } else if (magnetic) {
      // An aspherical atom gets its whole amplitude from the per-image form factor, so the common
      // factor is 1. A magnetic atom of another kind also gets 1 here, but its image amplitude
      // stays 0 and it adds nothing to FM.
      f_m = 1.0f;
    }
    // The atom's local axes.
    Data_Model::Real33 L{};
    // The identity is the default frame, kept by atoms whose Spc names no multipole block.
    for (int a = 1; a <= 3; ++a) L(a, a) = 1.0f;
    if (aspherical && atom.Spc >= 1 && atom.Spc <= c.records.Atom_Blocks.Multipole_Count)
      L = c.records.Atom_Blocks.Multipole[atom.Spc].Frame_Matrix;
    // The object form factor multiplies the nuclear sums only, so it is not evaluated when the
    // nuclear factor is read with the data.
    const bool shaped = magnetic && !nuclear_from_file &&
                        Structure_Factors::Object_Kind_Position(atom.Typ) >= 1 &&
                        Structure_Factors::Object_Kind_Position(atom.Typ) <= 8;
    // Cosine and sine sums over the images, with the real and imaginary form factor kept apart:
    // the first four for the nuclear part, the M sums for the magnetic one. From (a + ib)(cos + i
    // sin), the real part is later Co - Si and the imaginary part So + Ci.
    double Co = 0, Ci = 0, So = 0, Si = 0, Mrc = 0, Mic = 0, Mrs = 0, Mis = 0;
    Atom_Derivatives ad{.atom = n};
    bool has_d = false;
    for (int g = 0; g < nsym; ++g) {
      const auto& R = ops[static_cast<std::size_t>(g)].Rotation;
      const auto& t = ops[static_cast<std::size_t>(g)].Translation;
      // The index row vector times the rotation (h R, not R h). The phase of an image can then use
      // the untransformed atom position, as h.(R x + t) = (h R).x + h.t.
      Structure_Factors::Real3 hr{};
      for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a)
          hr[static_cast<std::size_t>(j)] +=
              h[static_cast<std::size_t>(a)] * static_cast<float>(R[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)]);
      const float arg = 6.2831855f * (hr[0] * atom.Atom_Values[1] + hr[1] * atom.Atom_Values[2] +
                                      hr[2] * atom.Atom_Values[3] + h[0] * t[0] + h[1] * t[1] +
                                      h[2] * t[2]);
      const auto& b = atom.Atom_Values;
      // The anisotropic displacement factor uses the rotated indices, so each image has its own
      // value. The cross terms take a factor of 2 because each is stored once.
      const float Tg = std::exp(-(b[13] * hr[0] * hr[0] + b[14] * hr[1] * hr[1] + b[15] * hr[2] * hr[2] +
                                  2.0f * b[16] * hr[0] * hr[1] + 2.0f * b[17] * hr[0] * hr[2] +
                                  2.0f * b[18] * hr[1] * hr[2]));
      float o_re = 1.0f, o_im = 0.0f;
      if (shaped)
        Structure_Factors::Object_Form_Factor(c, phase, k, n, s2, hr, o_re, o_im, nullptr, nullptr);
      // An "MPOL" atom uses 1 because its amplitude f_m is common to all images and enters through
      // wM. Atoms that are neither "MPOL" nor aspherical keep 0 and leave the magnetic sums
      // unchanged.
      float re = mpol ? 1.0f : 0.0f, im = 0.0f;
      mff::Derivatives d_re{}, d_im{};
      if (aspherical) {
        // q = Cr_Orth R Orth_Cr L v: the scattering vector of this image in
        // the atom's local axes.
        std::array<float, 3> lv{}, w1{}, w2{}, q{};
        for (int a = 0; a < 3; ++a)
          for (int j = 0; j < 3; ++j) lv[static_cast<std::size_t>(a)] += L(a + 1, j + 1) * v[static_cast<std::size_t>(j)];
        for (int a = 0; a < 3; ++a)
          for (int j = 0; j < 3; ++j)
            w1[static_cast<std::size_t>(a)] +=
                cell.Orth_Cr_cel[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)] * lv[static_cast<std::size_t>(j)];
        for (int a = 0; a < 3; ++a)
          for (int j = 0; j < 3; ++j)
            w2[static_cast<std::size_t>(a)] +=
                static_cast<float>(R[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)]) * w1[static_cast<std::size_t>(j)];
        for (int a = 0; a < 3; ++a)
          for (int j = 0; j < 3; ++j)
            q[static_cast<std::size_t>(a)] +=
                cell.Cr_Orth_cel[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)] * w2[static_cast<std::size_t>(j)];
        if (derivatives)
          mff::Multipole_Form_Factor(records, p, n, s2, q, re, im, &d_re, &d_im);
        else
          mff::Multipole_Form_Factor(records, p, n, s2, q, re, im);
      }
      const double cs = Tg * std::cos(arg), sn = Tg * std::sin(arg);
      Co += o_re * cs, Ci += o_im * cs;
      Mrc += re * cs, Mic += im * cs;
      // Sine sums are gathered for acentric groups only. In a centric group the images related by
      // the inversion cancel them, and they stay 0 in the formulas below.
      if (icent == 1) {
        So += o_re * sn, Si += o_im * sn;
        Mrs += re * sn, Mis += im * sn;
      }
      if (aspherical && derivatives) {
        has_d = true;
        // d(Re FM) = dre cos - dim sin, d(Im FM) = dre sin + dim cos; also
        // where the amplitude itself is 0 in this direction.
        for (std::size_t j = 18; j < Data_Model::NAT_P; ++j) {
          ad.d_re[j] += d_re[j] * cs;
          ad.d_im[j] += d_im[j] * cs;
          if (icent == 1) {
            ad.d_im[j] += d_re[j] * sn;
            ad.d_re[j] -= d_im[j] * sn;
          }
        }
      }
    }
    const double occ = atom.Atom_Values[5];
    // Displacement and occupancy scale both factors. wM also carries f_m, which is 0 for a
    // nonmagnetic atom and so removes it from FM.
    const double wN = t_iso * occ, wM = t_iso * f_m * occ;
    if (!nuclear_from_file) {
      // The complex product of the scattering length b_re + i b_im with the geometric sum (Co -
      // Si) + i (So + Ci).
      fn_re += wN * (b_re * (Co - Si) - b_im * (So + Ci));
      fn_im += wN * (b_im * (Co - Si) + b_re * (So + Ci));
    }
    fm_re += wM * (Mrc - Mis);
    fm_im += wM * (Mrs + Mic);
    // The tests are on the atom's kind and on derivatives having been computed, not on a nonzero
    // amplitude, so an atom with zero amplitude can still be refined.
    if (derivatives && (has_d || mpol)) {
      for (std::size_t j = 18; j < Data_Model::NAT_P; ++j) {
        ad.d_re[j] *= wM;
        ad.d_im[j] *= wM;
        // "MPOL": FM = t_iso occ f_M (image sums), also when f_M is 0.
        if (mpol) {
          ad.d_re[j] += t_iso * occ * mpol_d[j] * (Mrc - Mis);
          ad.d_im[j] += t_iso * occ * mpol_d[j] * (Mrs + Mic);
        }
      }
      atom_d.push_back(ad);
    }
  }
  // The sums run over the operators listed (half of them in a centric
  // group, without the centring translations).  The ratio and the
  // extinction, whose parameters are defined on that scale, take the sums
  // as they are, as does a nuclear factor read with the data; only the
  // values kept for the listings are multiplied by icent.
  if (nuclear_from_file) fn_re = A.REFS(r, 5, p), fn_im = A.REFS(r, 6, p);

  // The scale of the magnetic structure factor.
  const int code = std::abs(A.ICOD(r, p));
  // Codes 1 to 5 are their own slot and 6 goes to slot 12. Others give slot 0, for which the scale
  // is 0, the magnetic factor vanishes and the warning flag is set; code 7, for example, leaves
  // nuclear scattering only.
  const int scale_slot = code >= 1 && code <= 5 ? code : code == 6 ? 12 : 0;
  const float scale = scale_slot != 0 ? pp.Phase_Values[scale_slot] : 0.0f;
  if (scale_slot == 0) warning.unknown_scale = true;
  fm_re *= scale, fm_im *= scale;
  const float Nr = static_cast<float>(fn_re), Ni = static_cast<float>(fn_im);
  const float Mr = static_cast<float>(fm_re), Mi = static_cast<float>(fm_im);
  const float q2 = A.GAM(r, p);
  const float X = Nr * Mr + Ni * Mi;
  const float N2 = Nr * Nr + Ni * Ni, M2 = Mr * Mr + Mi * Mi;
  const float ic = static_cast<float>(icent);
  // These stored values take icent, while the locals Nr, Ni, Mr and Mi used for the ratio below do
  // not.
  A.GGI(r, p) = ic * Nr, A.CCI(r, p) = ic * Ni;
  A.ASFA(r, p) = ic * Mr, A.BSFA(r, p) = ic * Mi;
  A.FF_Mag(r, p) = M2;

  const float Pp = c.global.Polarp, Pm = c.global.Polarm;
  float Ip = 0, Im = 0;
  // d(I+)/d(Mr, Mi), d(I-)/d(Mr, Mi); and by y1 y2 y3.
  float dIp_r = 0, dIp_i = 0, dIm_r = 0, dIm_i = 0;
  std::array<float, 3> dIp_y{}, dIm_y{};
  Polarised_Extinction e;
  const bool extinction = ph.Ext_Model != 0;
  if (!extinction) {
    // The interference term changes sign between the two beam states, each with its own
    // polarisation.
    Ip = N2 + q2 * M2 + 2.0f * Pp * q2 * X;
    Im = N2 + q2 * M2 - 2.0f * Pm * q2 * X;
    dIp_r = 2.0f * q2 * Mr + 2.0f * Pp * q2 * Nr, dIp_i = 2.0f * q2 * Mi + 2.0f * Pp * q2 * Ni;
    dIm_r = 2.0f * q2 * Mr - 2.0f * Pm * q2 * Nr, dIm_i = 2.0f * q2 * Mi - 2.0f * Pm * q2 * Ni;
  } else {
    e = Flipping_Ratio_Extinction(c, r, phase, h, s2, Nr, Ni, Mr, Mi, warning);
    // With all y = 1 these terms reduce to the formulas without extinction, since q2^2 M2 + S = q2
    // M2. For N = 2, M = 1, q2 = 0.5 and full polarisation: n1 = 6.25, n2 = 2.25, S = 0.25, so I+
    // = 6.5, I- = 2.5 and R = 2.6. An Ext_Model outside the known range therefore gives the plain
    // result.
    const float n1 = N2 + q2 * q2 * M2 + 2.0f * q2 * X, n2 = N2 + q2 * q2 * M2 - 2.0f * q2 * X;
    const float S = q2 * (1.0f - q2) * M2;
    // Fractions of the two beam spin states; each pair adds up to 1. With Pp = Pm = 0.9, I+ takes
    // 0.95 of the first term and 0.05 of the second, and I- the reverse.
    const float ap = 0.5f * (1.0f + Pp), bp = 0.5f * (1.0f - Pp);
    const float am = 0.5f * (1.0f - Pm), bm = 0.5f * (1.0f + Pm);
    Ip = ap * e.y[0] * n1 + bp * e.y[1] * n2 + e.y[2] * S;
    Im = am * e.y[0] * n1 + bm * e.y[1] * n2 + e.y[2] * S;
    dIp_y = {ap * n1, bp * n2, S};
    dIm_y = {am * n1, bm * n2, S};
    const float dn1_r = 2.0f * q2 * q2 * Mr + 2.0f * q2 * Nr, dn1_i = 2.0f * q2 * q2 * Mi + 2.0f * q2 * Ni;
    const float dn2_r = 2.0f * q2 * q2 * Mr - 2.0f * q2 * Nr, dn2_i = 2.0f * q2 * q2 * Mi - 2.0f * q2 * Ni;
    const float dS_r = 2.0f * q2 * (1.0f - q2) * Mr, dS_i = 2.0f * q2 * (1.0f - q2) * Mi;
    const auto& f = e.dy_fm;
    // Product rule on each y times its term: the magnetic factor changes the term directly and
    // also its extinction factor, through dy_fm.
    dIp_r = ap * (e.y[0] * dn1_r + f[0] * n1) + bp * (e.y[1] * dn2_r + f[2] * n2) + e.y[2] * dS_r + f[4] * S;
    dIp_i = ap * (e.y[0] * dn1_i + f[1] * n1) + bp * (e.y[1] * dn2_i + f[3] * n2) + e.y[2] * dS_i + f[5] * S;
    dIm_r = am * (e.y[0] * dn1_r + f[0] * n1) + bm * (e.y[1] * dn2_r + f[2] * n2) + e.y[2] * dS_r + f[4] * S;
    dIm_i = am * (e.y[0] * dn1_i + f[1] * n1) + bm * (e.y[1] * dn2_i + f[3] * n2) + e.y[2] * dS_i + f[5] * S;
  }
  // I- = 0 (a fully polarised beam on a reflection where nuclear and
  // magnetic scattering cancel): R = 1 with a note naming the reflection.
  if (!(std::abs(Im) > 0.0f) || !std::isfinite(Ip)) {
    warning.zero_minus_line = Format_IO::Write(
        "(a,3f8.2,a)", " ----> WARNING!: I- = 0 for the flipping ratio of reflection: ", h[0], h[1],
        h[2], "  R set to 1");
    warning.zero_minus = true;
  }
  const float R = std::abs(Im) > 0.0f && std::isfinite(Ip) ? Ip / Im : 1.0f;

  if (c.pattern.JFOU != Data_Model::Fourier_Output::None) {
    float phi = 0.0f;
    if (icent == 1) {
      // The clamp keeps rounding from pushing the ratio outside the domain of asin; a very weak
      // magnetic factor is treated as having no imaginary part.
      const float t = M2 < 1e-5f ? 0.0f : std::clamp(Mi / std::sqrt(M2), -1.0f, 1.0f);
      phi = M2 >= 1e-6f ? std::asin(t) : 0.0f;
      // asin covers only the half circle with positive real part, so a negative Mr is reflected
      // about pi/2, and negative angles are then moved up by 2 pi. Mr = -1, Mi = 1 gives 0.785,
      // then 2.356; Mr = 1, Mi = -1 gives -0.785, then 5.498.
      if (Mr < 0.0f) phi = 3.1415927f - phi;
      if (phi < 0.0f) phi += 6.2831853f;
    } else {
      // A centric group leaves only the sign of the real part to record, as 0 or pi.
      phi = Mr < 0.0f ? 3.1415927f : 0.0f;
    }
    A.FHASEN(r, p) = phi;
  }

  // Without a nonzero I- the quotient rule below cannot be evaluated, so such a reflection adds
  // nothing to c.deriv.
  if (!derivatives || !(std::abs(Im) > 0.0f)) return R;
  // Quotient rule for I+/I-, written with R itself: (dI+ - R dI-) / I-.
  const auto dR = [&](float dIp, float dIm) { return (dIp - R * dIm) / Im; };
  const float dR_r = dR(dIp_r, dIm_r), dR_i = dR(dIp_i, dIm_i);
  const auto add = [&](int number, float multiplier, float value) {
    // Number 0 means not refined and is skipped. Contributions accumulate, so parameters that
    // share a number through a constraint are summed, each with its own multiplier.
    if (number >= 1 && static_cast<std::size_t>(number) <= c.deriv.size())
      c.deriv[static_cast<std::size_t>(number - 1)] += multiplier * value;
  };
  // FM is proportional to its scale, so dFM/dscale = FM / scale. At or below 1e-4 no derivative is
  // added, which avoids dividing by a vanishing scale.
  if (scale_slot != 0 && scale > 1e-4f)
    add(pp.Phase_Numbers[scale_slot], pp.Phase_Codes[scale_slot], (Mr * dR_r + Mi * dR_i) / scale);
  if (extinction)
    for (int j = 1; j <= 6; ++j) {
      float d = 0.0f;
      // Each extinction parameter acts on R through all three y. Models with fewer than six
      // parameters left the other dy at 0, so those slots add nothing.
      for (std::size_t t = 0; t < 3; ++t)
        d += dR(dIp_y[t], dIm_y[t]) * e.dy[t][static_cast<std::size_t>(j - 1)];
      add(pp.Phase_Numbers[Slot::Ext(j)], pp.Phase_Codes[Slot::Ext(j)], d);
    }
  for (const Atom_Derivatives& ad : atom_d) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[ad.atom];
    // Only atoms whose kind carries form-factor parameter lines refine them.
    if (atom.N_t < 4) continue;
    for (int slot = 19; slot <= Data_Model::NAT_P; ++slot) {
      const std::size_t j = static_cast<std::size_t>(slot - 1);
      if (atom.Atom_Numbers[slot] == 0) continue;
      // The stored atom derivatives precede the scale, whereas dR_r and dR_i refer to the scaled
      // factor, so the scale is applied here.
      const double d = dR_r * scale * ad.d_re[j] + dR_i * scale * ad.d_im[j];
      add(atom.Atom_Numbers[slot], atom.Atom_Codes[slot], static_cast<float>(d));
    }
  }
  return R;
}

}  // namespace Sxtal_Intensities
