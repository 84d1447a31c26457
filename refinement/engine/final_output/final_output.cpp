// The final-output dispatcher.
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/final_output/final_output.h"
#include "final_output_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/least_squares/least_squares.h"
#include "engine/least_squares/merge_equivalents.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/structure_factors/density_maps/density_maps.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Final_Output {

namespace {

using Data_Model::Arrays;
using Table = Data_Model::Slots<float, Data_Model::NPHT>;
namespace Profile_File = Data_Model::Profile_File;

int Listing() { return Run_Services::Run_File_Unit(2); }
void L(const std::string& line) { File_Units::Write_Line(Listing(), line); }

std::string Right_Adjusted(std::string_view name, std::size_t width) {
  std::string s(name.substr(0, name.find_last_not_of(' ') + 1));
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  return s.size() >= width ? s.substr(0, width) : std::string(width - s.size(), ' ') + s;
}

bool Calculated_Only(const Data_Model::Pattern_Record& pr) { return !Data_Model::Job_Refines(pr); }

using Detail::Open_Checked;

// The inverse matrix (Mat 3) and the correlations above 50 %.
void Correlations(Data_Model::Engine_Records& R, int n) {
  const Data_Model::Dynamic_Arrays& A = Arrays();
  if (Data_Model::Global(R).MAT == 3) {
    std::string layout = "(i4,   g11.3,g14.3)";
    layout.replace(4, 3, Format_IO::Write("(i3)", n));
    L("");
    L(" ==> Inverse of the LSQ matrix and final list of shifts:");
    L("");
    std::vector<int> columns;
    for (int i = 1; i <= n; ++i) columns.push_back(i);
    for (const std::string& r : Format_IO::Write_Records("(4x,50i11)", columns)) L(r);
    for (int i = 1; i <= n; ++i) {
      std::vector<float> row;
      for (int j = 1; j <= n; ++j) row.push_back(A.RJAC(i, j));
      for (const std::string& r : Format_IO::Write_Records(layout, i, row, A.VX(i))) L(r);
    }
  }
  L("");
  L("");
  L(" => Parameters with Correlation greater that 50% ==>");
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double p = static_cast<double>(A.RJAC(i, i)) * A.RJAC(j, j);
      if (p == 0.0) continue;
      const double c = 100.0 * A.RJAC(i, j) * (p < 0.0 ? -1.0 : 1.0) / std::sqrt(std::abs(p));
      const long v = std::lround(c);
      if (v > 50)
        L(Format_IO::Write("(a,a,a,a,i4,a)",
                           " -> Correlation of parameter: ", Right_Adjusted(A.NAMPAR(i).View(), 20),
                           "      with: ", Right_Adjusted(A.NAMPAR(j).View(), 20) + "  -> ",
                           static_cast<int>(v), "%"));
    }
}

// A phase whose reflections in a pattern it takes part in are integrated
// intensities: they are listed by their agreement factors.
bool Integrated_Phase_Of(Data_Model::Engine_Records& R, int k, int p) {
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
  return pp.Phase_Contributes != 0 &&
         std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities;
}

void Parameter_List(Data_Model::Engine_Records& R, int n) {
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const bool annealing = Data_Model::Global(R).ICRYG == Data_Model::Run_Kind::Simulated_Annealing;
  const std::string dashes(annealing ? 87 : 65, '-');
  L("");
  L("     " + dashes);
  L(annealing ? "      SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED "
                "ANNEALING:"
              : "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  L("     " + dashes);
  L("");
  for (int i = 1; i <= n; ++i)
    L(Format_IO::Write("(5x,a,i4,a,a,e18.8,a,e18.8,a)", " ->  Parameter number ", i, " : ",
                       Right_Adjusted(A.NAMPAR(i).View(), 20), A.VALX(i), "( +/-", A.SVALX(i),
                       " )"));
}

}  // namespace

void Final_Output(Data_Model::Engine_Records& R, int phase_capacity) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Dynamic_Arrays& A = Arrays();
  const int npat = Data_Model::Limits().NPAT;
  const int nphase = std::min(g.NPHASE, std::min(phase_capacity, Data_Model::NPHT));
  const int n_refined = g.NREF_Count;

  // The anomalous differences, on the calculated patterns without their
  // background.
  if (g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement)
    Pattern_Files::Write_Anomalous_Differences(R);
  // The background, difference and XYDATA files, from YC without its
  // background.
  for (int p = 1; p <= npat; ++p)
    if (Profiles::Pattern_In_Use(R, p)) Write_Derived_Pattern(R, p);

  // The control file, through the writer's end-of-run rule (a run that made
  // chi-squared 20 % worse or more keeps the file it started from and
  // writes the new values beside it).  A text its reader refuses is set
  // aside (the run then ends as a failure); a file that cannot be written
  // stops the run.
  const std::size_t set_aside = Run_Services::Run_Files().set_aside.size();
  if (!Control_File::Write_Pcr_File_At_Run_End(R) &&
      Run_Services::Run_Files().set_aside.size() == set_aside) {
    const ORBX_Text::Format_Message_Record& why = Run_Services::Message_Buffer();
    std::string text;
    for (int i = 0; i < std::max(why.Count, 1); ++i)
      text += (i == 0 ? " => " : "\n => ") + why.Lines[static_cast<std::size_t>(i)];
    Run_Services::Fatal_Stop(text);
  }
  File_Units::Close(1);
  for (int k = 1; k <= nphase; ++k)
    if (std::abs(Data_Model::Phase(R, k).JBT) == Data_Model::Phase_Job::Symmetry_Modes)
      Write_Mode_Structures(R, k, Data_Model::Phase(R, k).Nat);
  for (int k = 1; k <= nphase; ++k)
    if (Data_Model::Phase(R, k).MagDom_Index != 0) Write_Magnetic_Domain_Files(R, k);

  if (n_refined >= 2 && g.MAT != 0) Correlations(R, n_refined);

  // The profile decompositions, from the calculated patterns without their
  // background.
  for (int p = 1; p <= npat; ++p)
    if (Profiles::Pattern_In_Use(R, p) &&
        Data_Model::Pattern(R, p).IOT == Data_Model::Point_Output::Decomposition &&
        g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement)
      Write_Spr_File(R, p, Data_Model::Pattern(R, p).NPTS);

  // The calculated pattern now carries its background.
  Data_Model::Slots<float, Data_Model::Pattern_Slots> ymax{}, bg_min{};
  for (int p = 1; p <= npat; ++p) {
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
    const Profiles::Point_Background background(calc);
    // Points 1..NPTS of each column, from [0]: on a long pattern the
    // checked reads of every point cost more than their sums.
    const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
    const auto column = [&](auto& array) {
      return array.Column(p).subspan(static_cast<std::size_t>(1 - array.Lower(1)), npts);
    };
    const std::span<float> y = column(A.Y), yc = column(A.YC);
    const Internal::Extremes e = Internal::Add_Background(y, yc, background, Calculated_Only(pr));
    bg_min[p] = e.bg_min;
    ymax[p] = e.ymax;
  }

  // The viewer's scene files, once per run (all open together, so that a
  // magnetic phase can join its partner's file); single-crystal and
  // integrated-intensity runs make this first pass too.
  Write_Scene_Files(R, nphase);
  // The polyhedra files of the phases whose Jvi asks for them instead.
  for (int k = 1; k <= nphase; ++k) {
    const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
    if ((ph.Jvi == 1 || ph.Jvi == 2) && std::abs(ph.JBT) != Data_Model::Phase_Job::Magnetic)
      Least_Squares::Write_Polyhedra_File(R, k);
  }

  Table seq_r_bragg{}, seq_r_f{};
  Fractions last_fractions{};
  int n_vectors = 0;
  for (int k = 1; k <= nphase; ++k) n_vectors += Data_Model::Phase(R, k).Nvk;
  bool first_pass = true;
  Tof_Irf_File irf;
  Open_Tof_Irf_File(R, irf, npat);
  for (int p = 1; p <= npat; ++p) {
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    if (first_pass)
      for (int k = 1; k <= nphase; ++k)
        if (Data_Model::Phase(R, k).Jdi == Data_Model::Coordinate_Output::Bond_Valence_Restraints ||
            Data_Model::Phase(R, k).Jdi == Data_Model::Coordinate_Output::Bond_Valence)
          Cfl_Bond_Valence(R, k);
    first_pass = false;
    int r = 0;
    const Fractions f = Weight_Fractions(R, p, r);
    last_fractions = f;
    Write_Structure_Program_Inputs(R, p);
    // The Fourier, reflection and extracted-intensity files of every pattern
    // in use.  The reflections of integrated intensities are listed by
    // their agreement below, not here: their reflection file stays empty,
    // their .sav block holds its head and its end.
    Open_Reflection_Files(R, p);
    if (!pr.Int_Flag && g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement) {
      Table r_bragg{}, r_f{};
      Pattern_Files::Analysis_Input analysis{.pattern = p, .phase_count = nphase,
                                             .parameter_count = n_refined, .reflection_count = r};
      for (auto* v : {&analysis.phase_chi2, &analysis.phase_rbragg, &analysis.phase_rf,
                      &analysis.phase_weight})
        v->assign(static_cast<std::size_t>(nphase + 1), 0.0f);
      Tof_Irf_Bank_Start(R, irf, p);
      for (int k = 1; k <= nphase; ++k) {
        Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
        if (pp.Phase_Contributes == 0 ||
            std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities)
          continue;
        const Phase_Agreement a = Reflection_Agreement(R, p, k, r);
        Write_Reflection_Files(R, p, k, a);
        Write_Reflection_Table(R, p, k, a);
        Tof_Irf_Rows(R, irf, p, k, a);
        if (pr.IRESO != Data_Model::Resolution_Kind::None) Write_Microstructure_File(R, p, k, a);
        r_bragg[k] = a.r_bragg;
        r_f[k] = a.r_f;
        pp.R_Bragg = a.r_bragg;
        analysis.phase_chi2[k] = a.chi_sum;
        analysis.phase_rbragg[k] = a.r_bragg;
        analysis.phase_rf[k] = a.r_f;
        analysis.phase_weight[k] = a.sum_iobs;
      }
      Tof_Irf_Bank_End(irf, p);
      Write_Agreement_Blocks(R, p, f, r_bragg, r_f);
      if (n_refined > 0 && pr.IANALY != 0 && Data_Model::Job_Refines(pr))
        Pattern_Files::Refinement_Analysis(R, analysis, analysis.phase_weight);
      if (p == 1) {
        seq_r_bragg = r_bragg;
        seq_r_f = r_f;
      }
    }
    if (g.IDUM != 0 && Calculated_Only(pr)) Write_Simulated_Pattern(R, p);
    for (int k = 1; k <= nphase; ++k)
      if (std::abs(Data_Model::Phase(R, k).JBT) == Data_Model::Phase_Job::Magnetic &&
          Data_Model::Phase(R, k).Nvk <= 1)
        Write_Magnetic_Cif(R, k, Data_Model::Phase_Atom_Offset(R, k));
    // The integrated intensities: their factors, tables and files.
    // The Fourier reflection file of an integrated-intensity pattern stays
    // open across its phases.
    const bool integrated_fourier = pr.Int_Flag && pr.JFOU != Data_Model::Fourier_Output::None;
    for (int k = 1; k <= nphase; ++k)
      if (Integrated_Phase_Of(R, k, p)) {
        if (pr.IXUNIT == Data_Model::X_Unit::Integrated_Intensities)
          Laue_Intensities::Laue_R_Factors(R, p, k, 1, 1);
        else
          Sxtal_Intensities::Sxtal_R_Factors(R, p, k, 1);
        // The observations of a magnetic phase merged by equal calculated
        // intensities.
        const int jbt = std::abs(Data_Model::Phase(R, k).JBT);
        if ((jbt == Data_Model::Phase_Job::Magnetic ||
             jbt == Data_Model::Phase_Job::Magnetic_Spherical) &&
            Data_Model::Phase(R, k).MAG_MERGE)
          Least_Squares::Merge_Equivalents_Kvec(R, p, k);
      }
    if (integrated_fourier) {
      // Fou 5: the file holds the records that the merging reads back, in
      // a run of integrated intensities (Cry not 0: no records otherwise),
      // merged after the final call of the last phase.
      const bool last_phase_listed = nphase >= 1 && Integrated_Phase_Of(R, nphase, p);
      if (pr.JFOU == Data_Model::Fourier_Output::Merged &&
          g.ICRYG != Data_Model::Run_Kind::Pattern_Refinement && last_phase_listed)
        Least_Squares::Merge_Equivalents(R, Run_Services::Run_File_Unit(7), 1);
      Detail::Close_Checked(Run_Services::Run_File_Unit(7));
    }
    Close_Pattern_Reflection_Files(R, p);
    // The spin-density maps of the flipping-ratio phases (Fou 4).
    if (p == 1 && pr.JFOU == Data_Model::Fourier_Output::Density_Maps)
      for (int k = 1; k <= nphase; ++k) {
        const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, 1);
        if (std::abs(pp.Irf) != Data_Model::Reflection_Source::Integrated_Intensities ||
            pp.itypd != Data_Model::Intensity_Data::Flipping_Ratios)
          continue;
        Run_Services::Observer().Screen(" => Generating binary file with calculated spin density ...");
        Density_Maps::Magnetization_Density(R, k, Data_Model::Phase_Atom_Offset(R, k),
                                            Data_Model::Phase(R, k).Nat);
      }
    if (p == 1)
      for (int k = 1; k <= nphase; ++k)
        if (Data_Model::Phase(R, k).Jdi != Data_Model::Coordinate_Output::None)
          Write_Atom_Coordinates_File(R, k, Data_Model::Phase_Atom_Offset(R, k));
    if (g.ICRYG != Data_Model::Run_Kind::Pattern_Refinement) break;
    // The profile file in the layouts written here (1, +3, -3; other
    // values leave an empty file), then the files of Write_Plot_Files (the
    // IGOR text for 2, the plain files and the Grace project for 4 to 7).
    if (pr.PL_PRF != Profile_File::None && pr.PL_PRF != Profile_File::Igor && !pr.Int_Flag &&
        !(pr.PL_PRF >= Profile_File::Pl_Free && pr.PL_PRF <= Profile_File::Grace)) {
      Open_Checked(R, 11, p, 0);
      if (pr.PL_PRF == Profile_File::Column_Blocks)
        Pattern_Files::Write_Prf_File_3111(R, p, n_vectors, r,
                                           pr.GLB_Value[Data_Model::Global_Slot::Zero], ymax[p]);
      else if (pr.PL_PRF == Profile_File::Tabbed || pr.PL_PRF == Profile_File::Tabbed_Reflections)
        Pattern_Files::Write_Prf_File(R, p, r, n_vectors, bg_min[p], ymax[p]);
      File_Units::Close(Run_Services::Run_File_Unit(11));
    }
    Pattern_Files::Write_Plot_Files(R, p, r, bg_min[p], ymax[p]);
    // Phases given by symmetry operators (their observed F2 are in BSFA).
    for (int k = 1; k <= nphase; ++k) {
      const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
      if (Data_Model::Phase(R, k).Isy != Data_Model::Symmetry_Input::Symbol &&
          pp.Phase_Contributes != 0 && pp.Irf < 1 &&
          pp.Irf != Data_Model::Reflection_Source::Integrated_Partial_Sf)
        Write_Phase_Reflections(R, p, r, k);
    }
  }
  Close_Tof_Irf_File(irf);

  Close_Reflection_Files(R);
  Parameter_List(R, n_refined);
  Write_Sequential_Summary(R, seq_r_bragg, seq_r_f, last_fractions);
  // BK takes the background of each point; only a background read from a
  // file differs from BK (any other kind's is BK itself).
  for (int p = 1; p <= npat; ++p) {
    if (Data_Model::Background_Kind(Data_Model::Pattern(R, p)) != Data_Model::Background::From_File)
      continue;
    // All points first: a point reads BK at its transformed abscissa, which
    // may be a point already rewritten.
    const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
    std::vector<float> background;
    for (int j = 1; j <= calc.pattern.NPTS; ++j)
      background.push_back(Profiles::Background_At_Point(calc, j));
    for (int j = 1; j <= calc.pattern.NPTS; ++j)
      A.BK(j, p) = background[static_cast<std::size_t>(j - 1)];
  }
  if (g.JCIL == Data_Model::Parameter_Output::Cif) Write_Cif_Files(R, nphase);
  const int rpa = Run_Services::Run_File_Unit(4);
  if (Data_Model::Rpa_File(g.JCIL) && File_Units::Is_Connected(rpa))
    File_Units::Write_Line(rpa, std::string(80, '-'));
  File_Units::Close(rpa);
  File_Units::Close(29);
  // BK holds the background of each point by now: Background_At_Point
  // would transform a file background a second time.
  for (int p = 1; p <= npat; ++p) {
    if (Data_Model::Pattern(R, p).IOT < Data_Model::Point_Output::Phase_Contributions) continue;
    const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
    std::vector<float> background;
    for (int j = 1; j <= calc.pattern.NPTS; ++j) background.push_back(A.BK(j, p));
    for (int k = 1; k <= nphase; ++k)
      if (calc.phase_patterns[k].Phase_Contributes != 0)
        Profiles::Write_Phase_Contributions(calc, k, background);
  }
  Dimension_Report(Listing());
}

}  // namespace Final_Output
