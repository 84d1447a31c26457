// The least-squares cycle loop.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/least_squares/least_squares.h"
#include "engine/least_squares/profiles.h"
#include "engine/results/agreement.h"
#include "engine/results/cycle_results.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Least_Squares {

namespace {

using Data_Model::Arrays;
namespace rs = Run_Services;

bool Powder(int p) { return Profiles::Pattern_In_Use(p) && !Data_Model::Pattern(p).Int_Flag; }

void Listing(const std::string& line) { File_Units::Write_Line(rs::Run_File_Unit(2), line); }

// The matrix and vector, each row through the run-time layout
// "(nnng10.3,g14.3)".
void List_Matrix(int n) {
  const std::string layout = Format_IO::Write("(a,i3,a)", "(", n, "g10.3,g14.3)");
  for (int j = 1; j <= n; ++j) {
    std::vector<float> row;
    for (int l = 1; l <= n; ++l) row.push_back(Arrays().RJAC(j, l));
    row.push_back(Arrays().VX(j));
    for (const std::string& r : Format_IO::Write_Records(layout, row)) Listing(r);
  }
}

void Matrix_Title(const char* title, int cycle, bool to_stdout) {
  const std::string line = Format_IO::Write("(a,i5)", title, cycle);
  Listing("");
  Listing(line);
  Listing("");
  if (to_stdout) {
    File_Units::Write_Line(File_Units::Stdout_Unit, "");
    File_Units::Write_Line(File_Units::Stdout_Unit, line);
    File_Units::Write_Line(File_Units::Stdout_Unit, "");
  }
}

// Chi-squared of a cycle: the sum over powder patterns of W_PAT sum w
// (yo - yc)^2 over N - P with the integer quotient of the parameters by
// the patterns.
float Cycle_Chi2(int cycle, int final, int n_refined) {
  Data_Model::Global_Control& g = Data_Model::Global();
  g.Weighted_Residual_Total = 0.0f;
  double chi2 = 0.0;
  const int npat = Data_Model::Limits().NPAT;
  for (int p = 1; p <= npat; ++p) {
    if (!Powder(p)) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
    Agreement::Pattern_Residual_Sums(p, cycle, final);
    const float S = pr.W_PAT * pr.Agreement.All.Residual;
    g.Weighted_Residual_Total += S;
    const int den = pr.Npts_Bragg - n_refined / std::max(1, npat);
    if (den != 0) chi2 += S / static_cast<float>(den);
  }
  return static_cast<float>(chi2);
}

}  // namespace

void Lsq_Cycles(int& abnormal_end, int& n_refined) {
  Data_Model::Global_Control& g = Data_Model::Global();
  Data_Model::Dynamic_Arrays& A = Arrays();
  const Data_Model::Dynamic_Limits& lim = Data_Model::Limits();
  const int npat = lim.NPAT;
  const int N = n_refined;

  std::vector<std::string> progress;
  progress.push_back(" Control file *.pcr: " + rs::Front_End().pcr_code);
  for (int p = 1; p <= npat; ++p)
    if (Profiles::Pattern_In_Use(p))
      progress.push_back(Format_IO::Write("(a,i3,a)", " Pattern: ", p, "  ") +
                         rs::Front_End().data_name[p]);
  for (int p = 1; p <= npat; ++p) {
    if (!Profiles::Pattern_In_Use(p)) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
    const bool negative = pr.NBCKGD_Sign < 0;
    pr.Background_Tabulated =
        pr.NBCKGD == 0 ||
        ((pr.NBCKGD == 1 || pr.NBCKGD == 3 || pr.NBCKGD == 4 || pr.NBCKGD == 5) && negative) ||
        pr.Background_Interpolated;
    pr.Background_File_Refined = pr.NBCKGD == 1 && !negative;
  }
  std::vector<float> previous_shift(static_cast<std::size_t>(std::max(N, 0)) + 1, 0.0f);
  float reference_chi2 = 1e38f, best_chi2 = 1e38f;
  bool last_warning = false;
  Profiles::Cycle_State state;
  const int ncy = g.NCY;
  int c = 1;
  bool converged = false;

  for (c = 1; c <= ncy; ++c) {
    for (auto& m : Data_Model::Records().Objects.Mode_Phases) m.Done = false;
    g.Current_Cycle = c;
    rs::Screen_Message_Entry("   ");
    rs::Screen_Message_Values(" ===================>>> CYCLE:", c, 0.0f, 1);
    rs::Screen_Message_Entry("   ");
    for (const std::string& line : progress) rs::Screen_Message_Entry(line);
    std::fill(A.VX.All().begin(), A.VX.All().begin() + std::max(N, 0), 0.0f);
    for (int l = 1; l <= N; ++l) std::fill_n(&A.RJAC(1, l), N, 0.0f);

    if (g.ICRYG == 0) {
      for (int p = 1; p <= npat; ++p)
        if (Powder(p) && (g.IASG == 1 || c == 1))
          Profiles::Order_Contributing_Reflections(p, Data_Model::Pattern(p).NPTS);
      for (int p = 1; p <= npat; ++p) {
        if (!Powder(p)) continue;
        Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
        pr.Npts_Used = pr.Npts_Bragg = 0;
        if (pr.Background_Tabulated) Profiles::Tabulate_Background(p);
      }
      rs::Screen_Message_Entry(" Calculation of Yi for all points + Normal Matrix & Vector...");
      for (int p = 1; p <= npat; ++p) {
        if (!Powder(p)) continue;
        Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
        rs::Screen_Message_Values(" Calculation for pattern:", p, 0.0f, 1);
        state.negative_gauss = state.negative_lorentz = 0;
        // The general constant-wavelength family computes every mode here
        // (the optimised families compute the same values).
        if (pr.IXUNIT == 0)
          Profiles::Point_Stage(p, state, [&pr](int, bool with_reflections) {
            ++pr.Npts_Used;
            if (with_reflections) ++pr.Npts_Bragg;
          });
        if (state.negative_gauss != 0) {
          rs::Screen_Message_Values(
              " W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
          rs::Screen_Message_Entry(" The program continue ... but check FWHM parameters next run!");
        }
        if (state.negative_lorentz != 0) {
          rs::Screen_Message_Values(
              " W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
          rs::Screen_Message_Entry(" The program continue ... but check FWHM parameters next run!");
        }
        last_warning = state.negative_gauss != 0 || state.negative_lorentz != 0;
      }
    }

    const Data_Model::Pattern_Record& first_pattern = Data_Model::Pattern(1);
    if (std::abs(first_pattern.JOBTYP) > 1 && first_pattern.JOBTYP != 4) break;  // calculation only
    if (N > 0) rs::Screen_Message_Entry(" Solving L.S. equations...");
    float chi2 = g.ICRYG == 0 ? Cycle_Chi2(c, 0, N) : 0.0f;
    g.Chi2_Final = chi2;

    if (c == 1) {
      if (g.Chi2_Initial < 1e-4f) g.Chi2_Initial = chi2;
      reference_chi2 = chi2;
    } else if (chi2 > 5000.0f * reference_chi2) {
      Listing(Format_IO::Write("(a,i3)", " ==> Strong DIVERGENCE!!, at cycle no.:", c));
      Listing("  -> Please, fix some parameters in order to determine the origin of divergence");
      Listing("  -> Check wrong box constraints, 0-initial values, etc");
      Listing(Format_IO::Write("(a,g14.3)", " => Chi2_Previous: ", reference_chi2));
      Listing(Format_IO::Write("(a,g14.3)", " => Chi2__Current: ", chi2));
      rs::Screen_Message_Values("==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
      rs::Screen_Message_Entry(
          "==> Please, fix some parameters in order to determine the origin of divergence");
      rs::Screen_Message_Entry("==> Check wrong box constraints, 0-initial values, etc");
      rs::Stop_Warning_Box(" Unrecoverable divergence!! ", 0);
      rs::Screen_Message_Entry(" WARNING: Abnormal end, final calculations and writing...");
      abnormal_end = 1;
      return;
    }

    bool soft = g.Soft_Constraints_Present;
    if (soft) Soft_Restraints(chi2);
    if (g.MAT == 3) {
      Matrix_Title(
          " => LSQ matrix and vector before applying restraints and inversion at cycle:", c, true);
      List_Matrix(N);
    }
    if (g.NLIN > 0) Apply_Linear_Restraints(chi2);
    if (g.MAT == 2) {
      Matrix_Title(" => Diagonal of LSQ matrix before inversion at cycle:", c, false);
      std::vector<std::string> items;
      std::string line;
      for (int j = 1; j <= N; ++j) {
        line += Format_IO::Write("(i3,a,g9.2)", j, ":", A.RJAC(j, j));
        if (j % 8 == 0 || j == N) {
          Listing(line);
          line.clear();
        }
      }
    }
    if (g.MAT == 3) {
      Matrix_Title(" => LSQ matrix and vector before inversion at cycle:", c, true);
      List_Matrix(N);
    }
    for (int l = 1; l <= N; ++l)
      for (int i = 1; i < l; ++i) A.RJAC(l, i) = A.RJAC(i, l);
    for (int j = 1; j <= N; ++j) {
      if (A.RJAC(j, j) < 1e-30f) {
        const std::string name(ORBX_Kit::Trim_Right(A.NAMPAR(j).View()));
        Listing(Format_IO::Write(
            "(a,i5,a,a)", " ==> Singular matrix!!, problem with parameter no.:", j, " ->", name));
        rs::Screen_Message_Values(" ==> Singular matrix!!, problem with " + name + " no.:", j, 0.0f,
                                  1);
        rs::Stop_Warning_Box(" Singular Matrix!! ", 0);
        abnormal_end = 1;
        return;
      }
    }
    if (N > 0) {
      float condition = 0.0f;
      Solve_Normal_Equations(A.RJAC.All(), lim.MaxPARAM, A.VX.All(), N, condition);
      g.Condition_Number = condition;
    }
    const float cov = std::max(1.0f, chi2);
    for (int l = 1; l <= N; ++l)
      for (int i = 1; i <= N; ++i) A.RJAC(i, l) *= cov;
    for (int j = 1; j <= N; ++j) {
      const float s = A.VX(j), s0 = previous_shift[static_cast<std::size_t>(j)];
      const bool same = (s < 0.0f) == (s0 < 0.0f);
      if (same || std::abs(s) < 0.75f * std::abs(s0))
        previous_shift[static_cast<std::size_t>(j)] = s;
      else
        A.VX(j) = 0.5f * s;
    }
    rs::Screen_Message_Values(" Writing results for cycle", c, 0.0f, 1);
    Results::Cycle_Results(c, 0);

    const int option = Data_Model::Pattern(1).LST2;
    if (option == 4 || option == -4) rs::Plot_Progress(g.Current_Cycle);
    if (option == -4) {
      int cycle = g.Current_Cycle;
      rs::Check_Stop_File(cycle);
      g.Current_Cycle = cycle;
    }
    {
      int cycle = g.Current_Cycle;
      rs::Check_User_Request(cycle);
      g.Current_Cycle = cycle;
    }
    if (g.NCY < g.Current_Cycle) {
      rs::Screen_Message_Values(" Termination forced by user at cycle", c, 0.0f, 1);
      rs::Screen_Message_Entry(" The program proceeds with final calculations");
      break;
    }
    if (g.Conv_By_Shifts) {
      if (g.IDUM == 2) {
        if (best_chi2 - chi2 > 0.0f) {
          best_chi2 = chi2;
        } else {
          rs::Screen_Message_Values(" STOP at cycle", c, 0.0f, 1);
          rs::Screen_Message_Entry(" because of divergence");
          rs::Stop_Warning_Box(" STOP because of divergence", 1);
          File_Units::Stop_Program(rs::Fatal_Stop_Status);
        }
      }
      int worst = 0;
      float ratio = 0.0f;
      for (int j = 1; j <= N; ++j) {
        const float r = A.VX(j) / std::max(g.Eps * std::sqrt(std::abs(A.RJAC(j, j))), 1e-7f);
        if (std::abs(r) > std::abs(ratio)) {
          ratio = r;
          worst = j;
        }
      }
      if (worst != 0 && std::abs(ratio) > 1.0f) {
        rs::Screen_Message_Entry(" Conv. not yet reached -> [Max] Shift(" +
                                 std::string(ORBX_Kit::Trim_Right(A.NAMPAR(worst).View())) +
                                 ")/(eps*Sigma)=" + Format_IO::Write("(f8.2)", ratio) + " abs> 1");
        continue;
      }
      converged = true;
    } else if (std::abs(best_chi2 - chi2) > 0.001f) {
      best_chi2 = chi2;
      continue;
    } else {
      converged = true;
    }
    if (converged) {
      std::fill(A.VX.All().begin(), A.VX.All().begin() + std::max(N, 0), 0.0f);
      g.Current_Cycle = g.NCY;
      if (g.ICRYG == 0) g.Chi2_Final = Cycle_Chi2(c, 123, N);
      Results::Cycle_Results(c, 123);
      break;
    }
  }

  const Data_Model::Pattern_Record& first_pattern = Data_Model::Pattern(1);
  if (std::abs(first_pattern.LST2) == 4 && std::abs(first_pattern.JOBTYP) > 1 && g.ICRYG != 4) {
    for (int i = 1; i <= first_pattern.NPTS; ++i) A.Y(i, 1) = A.YC(i, 1) + A.BK(i, 1);
    rs::Plot_Progress(1);
  }
  if (last_warning) {
    rs::Screen_Message_Entry(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    rs::Screen_Message_Entry(
        " Check the FWHM in the list of reflections given in the OUT file ...");
    rs::Screen_Message_Entry(" Restart, eventually, with new values of half-width parameters ...");
  }
  rs::Screen_Message_Entry(" Normal end, final calculations and writing...");
}

}  // namespace Least_Squares
