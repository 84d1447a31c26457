// The profile parameters of a phase in a pattern after a cycle: the shifts
// of its slots and propagation vectors, the direct cell from the refined
// metric with its deviations and volume, and their listing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/least_squares/agreement.h"
#include "engine_results_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Results {

namespace {

using Data_Model::Arrays;

// The direct cell of a phase from its refined metric in a pattern, with
// its deviations, its volume and the volume's variance.
void Update_Cell(int phase, int pattern, Agreement::Cell6& sigma) {
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(phase, pattern);
  Data_Model::Phase_Record& ph = Data_Model::Phase(phase);
  Agreement::Matrix6 sigmas{};
  Agreement::Cell6 cell{};
  Agreement::Direct_Cell_And_Sigmas(pattern, sigmas, cell, phase);
  // A refined cubic, tetragonal or hexagonal cell keeps exact angles.
  for (std::size_t i = 3; i < 6; ++i)
    if (std::abs(cell[i] - 90.0f) < 2e-5f) cell[i] = 90.0f;
  for (std::size_t i = 3; i < 6; ++i)
    if (std::abs(cell[i] - 120.0f) < 2e-5f) cell[i] = 120.0f;
  for (std::size_t i = 0; i < 6; ++i) {
    pp.Cell_Constants[static_cast<int>(i) + 1] = cell[i];
    sigma[i] = sigmas[i][i];
  }
  const float ca = ORBX_Numerics::Cosine_Degrees_sp(cell[3]),
              cb = ORBX_Numerics::Cosine_Degrees_sp(cell[4]),
              cg = ORBX_Numerics::Cosine_Degrees_sp(cell[5]);
  const float V = cell[0] * cell[1] * cell[2] *
                  std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  pp.Cell_Volume = V;
  float rel = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    if (cell[i] != 0.0f) rel += (sigma[i] / cell[i]) * (sigma[i] / cell[i]);
  pp.Cell_Volume_Variance = V * V * rel;
  const bool hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  ORBX_Cell::Cell_Type c;
  ORBX_Cell::Build_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c, "A");
  c.length_sigmas = {sigma[0], sigma[1], sigma[2]};
  c.angle_sigmas = hexagonal ? ORBX_Cell::Vec3{} : ORBX_Cell::Vec3{sigma[3], sigma[4], sigma[5]};
  ph.Phase_Cell = c;
}

}  // namespace

void Profile_Results(Cycle_Context& c, int p, int ph) {
  const Data_Model::Global_Control& g = Data_Model::Global();
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(ph, p);
  Data_Model::Phase_Record& phase = Data_Model::Phase(ph);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const bool integrated = std::abs(pp.Irf) == 4;

  // A. Every slot.
  std::vector<Triple> t(static_cast<std::size_t>(Data_Model::MPAR) + 1);
  bool metric = false;
  for (int s = 1; s <= Data_Model::MPAR; ++s) {
    t[static_cast<std::size_t>(s)] =
        pp.Phase_Numbers[s] != 0
            ? c.Apply(pp.Phase_Values[s], pp.Phase_Numbers[s], pp.Phase_Codes[s], g.R_pr)
            : Triple{pp.Phase_Values[s], 0.0f, 0.0f};
    metric = metric || (pp.Phase_Numbers[s] != 0 && s >= 6 && s <= 11);
  }
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  const auto triple = [&](std::vector<float>& v, int s) {
    v.insert(v.end(), {T(s).value, T(s).shift, T(s).sigma});
  };
  const auto pair = [&](std::vector<float>& v, int s) {
    v.insert(v.end(), {T(s).value, T(s).sigma});
  };

  // C. Heading.
  const std::string heading = integrated && pp.Irf == 4
                                  ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                  : " ==> PROFILE PARAMETERS FOR PATTERN#";
  c.L(Format_IO::Write_Records("(/,a,i3)", heading, p));
  c.S(Format_IO::Write_Records("(/,a,i3)", heading, p));

  // E. Propagation vectors.
  for (int n = 1; n <= std::min(phase.Nvk, Data_Model::N_EQ); ++n)
    for (int k = 1; k <= 3; ++k)
      if (phase.Kvec_Numbers(n, k) != 0)
        c.Apply(phase.Kvec_Values(n, k), phase.Kvec_Numbers(n, k), phase.Kvec_Codes(n, k), g.R_pr);

  // F. Cell: the change since the last cycle and the volume.
  Agreement::Cell6 sigma{};
  std::array<float, 6> previous{};
  for (int i = 0; i < 6; ++i) previous[static_cast<std::size_t>(i)] = pp.Cell_Constants[i + 1];
  if (metric) {
    Update_Cell(ph, p, sigma);
    const bool hexagonal = phase.Laue >= 8 && phase.Laue <= 12;
    for (int j = 1; j <= 6; ++j) {
      const int k = pp.Phase_Numbers[5 + j];
      if (k == 0 || k > c.n_refined || (hexagonal && j != 1 && j != 3)) continue;
      Arrays().VALX(k) = pp.Cell_Constants[j];
      Arrays().SVALX(k) = sigma[static_cast<std::size_t>(j - 1)];
    }
  } else if (pp.Cell_Volume <= 0.0f) {
    pp.Cell_Volume = phase.Phase_Cell.volume;
  }
  pp.Scale_Variance = T(1).sigma * T(1).sigma;

  // G. Listing and summary.
  if (!(phase.Str == 0 && integrated)) {
    const bool tof = pr.IXUNIT == 1;
    std::string layout =
        tof ? "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/"
              "' => Overall tem. factor: ',3f10.6/' => T.O.F. FWHM: sig2,sig1,sig0: ',/,"
              "3(5X,3F10.6,/),' => Cell parameters: ',/,6(4x,3F11.6,/),"
              "' => Preferred orientation: ',/,2(5X,3F10.6,/),"
              "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),"
              "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),"
            : "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',"
              "3F10.6/' => Overall tem. factor: ',3f10.6/' => Halfwidth parameters: ',/,"
              "3(5X,3F10.6,/),' => Cell parameters: ',/,6(4x,3F11.6,/),"
              "' => Preferred orientation: ',/,2(5X,3F10.6,/),"
              "' => Asymmetry parameters: ',/,4(5X,3F10.6,/),"
              "' => X and Y parameters: ',/,2(5X,3F10.6,/),";
    if (phase.Str == 0)
      layout += tof ? "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),"
                    : "' => Strain parameters: ',/,3(5x,3F10.6,/),";
    layout += tof ? "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )"
                  : "' => Size   parameters (G,L): ',2(/5x,3F10.6) )";
    std::vector<float> v;
    for (const int s : {1, 17, 2, 3, 4, 5}) triple(v, s);
    for (int j = 1; j <= 6; ++j)
      v.insert(v.end(), {pp.Cell_Constants[j],
                         pp.Cell_Constants[j] - previous[static_cast<std::size_t>(j - 1)],
                         sigma[static_cast<std::size_t>(j - 1)]});
    for (const int s : {12, 13, 14, 35, 36, 37, 15, 16}) triple(v, s);
    if (phase.Str == 0)
      for (const int s : {18, 19, 20}) triple(v, s);
    for (const int s : {34, 51}) triple(v, s);
    c.L(Format_IO::Write_Records(layout, v));
  }
  const bool further = pp.Npr == 4 || pp.Npr > 6;
  if (!integrated && further) {
    std::vector<float> v;
    triple(v, 41);
    triple(v, 42);
    const char* title = pr.IXUNIT == 1 ? " => Absorption parameters: "
                        : pp.Npr == 7  ? " => Further shape parameters (S_L and D_L): "
                                       : " => Further shape parameters : ";
    c.L(Format_IO::Write_Records("(a,2(/,5x,3f10.6))", title, v));
  }
  if (!integrated) {
    c.S(Format_IO::Write_Records("(/,a)", " => Cell parameters      :"));
    for (int j = 1; j <= 6; ++j)
      c.S(Format_IO::Write("(27x,2f10.5)", pp.Cell_Constants[j],
                           sigma[static_cast<std::size_t>(j - 1)]));
    c.S(" ");
    c.P(Format_IO::Write("(a,6f10.5)", "CELL ", pp.Cell_Constants[1], pp.Cell_Constants[2],
                         pp.Cell_Constants[3], pp.Cell_Constants[4], pp.Cell_Constants[5],
                         pp.Cell_Constants[6]));
    c.P(Format_IO::Write("(a,6f10.5)", "SIGM ", sigma[0], sigma[1], sigma[2], sigma[3], sigma[4],
                         sigma[5]));
    c.P(Format_IO::Write("(a,i5)", "NNVK ", phase.Nvk));
    const bool tof = pr.IXUNIT == 1;
    std::string layout =
        tof ? "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
              "' => Overall tem. factor  : ',2F10.5/,' => T.O.F. FWHM sig-2,1,0: ',2F10.5/"
              "2(27X,2F10.5,/),' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
              "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
              "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,"
            : "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,"
              "' => Overall tem. factor  : ',2F10.5/,' => Halfwidth parameters : ',2F10.5/"
              "2(27X,2F10.5,/),' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
              "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),"
              "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
    if (phase.Str == 0)
      layout += tof ? "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
                    : "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
    layout += tof ? "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"
                  : "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
    std::vector<float> v;
    for (const int s : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) pair(v, s);
    if (phase.Str == 0)
      for (const int s : {18, 19, 20}) pair(v, s);
    for (const int s : {34, 51}) pair(v, s);
    c.S(Format_IO::Write_Records(layout, v));
    std::vector<float> r;
    const int slots_all[] = {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16, 18, 19, 20, 34, 51};
    for (const int s : slots_all) {
      if (phase.Str != 0 && s >= 18) break;
      pair(r, s);
    }
    c.P(Format_IO::Write_Records(
        "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
        "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
        r));
    if (further) {
      std::vector<float> a;
      pair(a, 41);
      pair(a, 42);
      c.S(Format_IO::Write_Records(
          "(/,a,/,2(27x,2f10.5,/),/)",
          pr.IXUNIT == 1 ? " => Absorption parameters: " : " => Add. shape parameters: ", a));
    }
  }
  if (pp.Ph_Shift != 0) {
    const char* labels[] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    c.L(Format_IO::Write_Records("(/,/,a)", " =>  Phase-dependent shift parameters "));
    c.S(Format_IO::Write_Records("(/,/,a)", " =>  Phase-dependent shift parameters "));
    for (int i = 0; i < 3; ++i) {
      c.L(Format_IO::Write("(a,3f14.6)", labels[i], T(95 + i).value, T(95 + i).shift,
                           T(95 + i).sigma));
      c.S(Format_IO::Write("(a,2f14.6)", labels[i], T(95 + i).value, T(95 + i).sigma));
    }
  }
}

}  // namespace Results
