// The shifts of a cycle applied to the parameters, and the agreement
// factors of the cycle.
#include "engine/results/cycle_results.h"

#include <cmath>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/least_squares/agreement.h"
#include "engine/least_squares/profiles.h"
#include "engine/run/run_files.h"
#include "engine/run/run_messages.h"
#include "symmetry/orbx_cell.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Results {

namespace {

using Data_Model::Arrays;

struct Shift_Step {
  std::vector<char> published;
  int n_refined = 0;
  bool limits = false;  // some parameters have limits (NRELL not 0)
  int clipped = 0;      // parameters set to a limit in this call

  // Value of one slot with parameter number k and multiplier m.
  void Apply(float& value, int k, float m, float relax) {
    if (k < 1 || k > n_refined) return;
    Data_Model::Dynamic_Arrays& A = Arrays();
    const float sigma = std::abs(std::sqrt(std::abs(A.RJAC(k, k))) * m);
    const float shift = relax * A.VX(k) * m;
    if (limits)
      Apply_Parameter_Shift(value, shift, m, k, clipped);
    else
      value += shift;
    if (!published[static_cast<std::size_t>(k)] && m > 0.0f) {
      A.VALX(k) = value;
      A.SVALX(k) = sigma;
      A.DVX(k) = shift;
      published[static_cast<std::size_t>(k)] = 1;
    }
  }
};

// The direct cell of a phase from its refined metric in a pattern, with
// its deviations, its volume and the volume's variance.
void Update_Cell(int phase, int pattern) {
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(phase, pattern);
  Data_Model::Phase_Record& ph = Data_Model::Phase(phase);
  Agreement::Matrix6 sigmas{};
  Agreement::Cell6 cell{};
  Agreement::Direct_Cell_And_Sigmas(pattern, sigmas, cell, phase);
  // A refined cubic, tetragonal or hexagonal cell keeps exact angles.
  for (int i = 3; i < 6; ++i)
    if (std::abs(cell[static_cast<std::size_t>(i)] - 90.0f) < 2e-5f)
      cell[static_cast<std::size_t>(i)] = 90.0f;
  for (int i = 3; i < 6; ++i)
    if (std::abs(cell[static_cast<std::size_t>(i)] - 120.0f) < 2e-5f)
      cell[static_cast<std::size_t>(i)] = 120.0f;
  for (int i = 0; i < 6; ++i) pp.Cell_Constants[i + 1] = cell[static_cast<std::size_t>(i)];
  const auto s = [&](int i) {
    return sigmas[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
  };
  const float ca = ORBX_Numerics::Cosine_Degrees_sp(cell[3]),
              cb = ORBX_Numerics::Cosine_Degrees_sp(cell[4]),
              cg = ORBX_Numerics::Cosine_Degrees_sp(cell[5]);
  const float V = cell[0] * cell[1] * cell[2] *
                  std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  pp.Cell_Volume = V;
  float rel = 0.0f;
  for (int i = 0; i < 3; ++i)
    if (cell[static_cast<std::size_t>(i)] != 0.0f)
      rel += std::pow(s(i) / cell[static_cast<std::size_t>(i)], 2.0f);
  pp.Cell_Volume_Variance = V * V * rel;
  const bool hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  ORBX_Cell::Cell_Type c;
  ORBX_Cell::Build_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c, "A");
  c.length_sigmas = {s(0), s(1), s(2)};
  c.angle_sigmas = hexagonal ? ORBX_Cell::Vec3{} : ORBX_Cell::Vec3{s(3), s(4), s(5)};
  ph.Phase_Cell = c;
}

// The variance of the scale factor of a phase in a pattern and, when the
// metric is not refined, the volume of the cell kept.
void Scale_And_Volume(int phase, int pattern) {
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(phase, pattern);
  const int k = pp.Phase_Numbers[1];
  const float m = pp.Phase_Codes[1];
  pp.Scale_Variance =
      k >= 1 && k <= Data_Model::Global().NREF_Count ? std::abs(Arrays().RJAC(k, k)) * m * m : 0.0f;
  if (pp.Cell_Volume <= 0.0f) pp.Cell_Volume = Data_Model::Phase(phase).Phase_Cell.volume;
}

}  // namespace

void Cycle_Results(int cycle, int final) {
  Data_Model::Global_Control& g = Data_Model::Global();
  const int npat = Data_Model::Limits().NPAT;
  const bool out_summary = cycle == g.NCY || final == 123;
  const bool out_listing = out_summary || g.ISHOR == 0;
  const int listing = Run_Services::Run_File_Unit(2);
  Shift_Step step;
  step.n_refined = g.NREF_Count;
  step.published.assign(static_cast<std::size_t>(std::max(g.NREF_Count, 0)) + 1, 0);
  step.limits = g.NRELL != 0;
  if (step.limits)
    for (int k = 1; k <= g.NREF_Count; ++k) Arrays().IANA(k) = 0;
  if (out_listing) {
    File_Units::Write_Line(listing, " " + std::string(120, '+'));
    File_Units::Write_Line(listing, "");
    File_Units::Write_Line(listing, Format_IO::Write("(a,i4)", " => CYCLE No.: ", cycle));
  }
  if (final == 123) {
    Run_Services::Screen_Message_Entry(" ");
    Run_Services::Screen_Message_Values(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle,
                                        0.0f, 1);
    File_Units::Write_Line(listing, " =>  Convergence reached at this CYCLE !!!!");
    File_Units::Write_Line(listing, " =>  Parameter shifts set to zero");
  }
  if (g.ICRYG == 0)
    for (int p = 1; p <= npat; ++p)
      if (Profiles::Pattern_In_Use(p) && !Data_Model::Pattern(p).Int_Flag)
        Agreement::Pattern_Statistics(p);

  // Phases and their atoms.
  for (int ph = 1; ph <= g.NPHASE; ++ph) {
    Data_Model::Phase_Record& phase = Data_Model::Phase(ph);
    int first_pattern = 0;
    for (int p = 1; p <= npat; ++p) {
      Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(ph, p);
      if (pp.Phase_Contributes == 0 || !Profiles::Pattern_In_Use(p)) continue;
      if (first_pattern == 0) first_pattern = p;
      bool metric = false;
      for (int s = 1; s <= Data_Model::MPAR; ++s)
        if (pp.Phase_Numbers[s] != 0) {
          step.Apply(pp.Phase_Values[s], pp.Phase_Numbers[s], pp.Phase_Codes[s], g.R_pr);
          metric = metric || (s >= 6 && s <= 11);
        }
      if (metric) Update_Cell(ph, p);
      Scale_And_Volume(ph, p);
    }
    if (first_pattern == 0) continue;
    const int offset = Data_Model::Phase_Atom_Offset(ph);
    for (int a = offset + 1; a <= offset + phase.Nat; ++a) {
      Data_Model::Atom_Param_Record& atom = Data_Model::Atom(a);
      for (int s = 1; s <= Data_Model::NAT_P; ++s)
        if (atom.Atom_Numbers[s] != 0)
          step.Apply(atom.Atom_Values[s], atom.Atom_Numbers[s], atom.Atom_Codes[s],
                     s <= 12 ? g.R_at : g.R_an);
    }
    for (Data_Model::Mode_Amplitude_Record& m : phase.Mode_Amplitudes)
      if (m.Number != 0) step.Apply(m.Amplitude, m.Number, m.Multiplier, g.R_at);
    for (int kv = 1; kv <= std::min(std::abs(phase.Nvk) * 2, Data_Model::N_EQ); ++kv)
      for (int c = 1; c <= 3; ++c)
        if (phase.Kvec_Numbers(kv, c) != 0)
          step.Apply(phase.Kvec_Values(kv, c), phase.Kvec_Numbers(kv, c), phase.Kvec_Codes(kv, c),
                     g.R_pr);
  }

  // Global parameters and the agreement of each pattern.
  for (int p = 1; p <= npat; ++p) {
    if (!Profiles::Pattern_In_Use(p) || Data_Model::Pattern(p).Int_Flag) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
    for (int s = 1; s <= Data_Model::NGL; ++s)
      if (pr.GLB_Number[s] != 0)
        step.Apply(pr.GLB_Value[s], pr.GLB_Number[s], pr.GLB_Code[s], g.R_gl);
    Agreement::Reliability_Factors(p, out_listing, out_summary, cycle,
                                   pr.IWGT == 1 ? "M.L." : "L.S.");
  }

  if (out_listing && step.limits && step.clipped > 0)
    Report_Parameters_Out_Of_Limits(out_summary, step.clipped, g.NREF_Count);
  const std::string chi2_line = Format_IO::Write(
      "(a,e10.3)", " => Global user-weigthed Chi2 (Bragg contrib.): ", g.Chi2_Final);
  if (out_listing) {
    File_Units::Write_Line(listing, "");
    File_Units::Write_Line(listing, chi2_line);
  }
  if (out_summary) {
    File_Units::Write_Line(Run_Services::Summary_Unit(), "");
    File_Units::Write_Line(Run_Services::Summary_Unit(), chi2_line);
  }
  Run_Services::Screen_Message_Values(" => Global user-weigthed Chi2 (Bragg contrib.): ", 0,
                                      g.Chi2_Final, 2);
  Agreement::Bragg_R_Factors(out_listing, cycle);
  for (int p = 1; p <= npat; ++p) {
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
    if (Profiles::Pattern_In_Use(p) && !pr.Int_Flag && pr.NBCKGD == 2 && pr.NBCKGD_Sign < 0 &&
        g.ICRYG == 0)
      Profiles::Fourier_Filter_Driver(
          p, 4 * (static_cast<int>(std::lround(pr.Fourier_Window)) + pr.NPTS));
  }
}

}  // namespace Results
