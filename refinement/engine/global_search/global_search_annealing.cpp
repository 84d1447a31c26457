// The simulated-annealing search: a Metropolis walk over a geometric
// temperature schedule, one search parameter at a time, with steps adapted
// to the acceptance rate, for every phase of integrated intensities.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/run_time.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "global_search_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Global_Search {

// Gives null when the phase's domain index lies outside 1..Max_MagDom_Records. The annealing
// passes the result straight to Domain_Count and touches the record only when that count is at
// least 1.
Data_Model::MagDom_Record* Internal::Domains_Of(Data_Model::Engine_Records& R, int phase) {
  const int set = Data_Model::Phase(R, phase).MagDom_Index;
  if (set < 1 || set > Data_Model::Max_MagDom_Records) return nullptr;
  return &Data_Model::MagDom_Records(R)[set];
}

using namespace Internal;

namespace {

namespace Job = Data_Model::Phase_Job;
// Caps the parameter columns of the ".anl" and ".cfg" files. Names_Header and File_Row both apply
// it, so titles and values stay in step; the listing's parameter groups are not cut by it.
constexpr int Max_File_Parameters = 46;
// Largest dE / T for which the Metropolis test still calls exp; above it the acceptance
// probability is taken as zero.
constexpr float Exponent_Limit = 88.7228f;

std::string Code() {
  return std::string(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code));
}

// The annealing files of a run: ".anl", ".cfg" and the movie ".snl".
struct Annealing_Files {
  // Unit numbers; snl stays -1 unless the pattern asks for the movie, so its uses depend on the
  // `movie` flag.
  int anl = -1, cfg = -1, snl = -1;
};

// Writes the lines that precede a phase's movie frames: title, frame count, cell, lattice and, for
// the magnetic job types, the propagation vectors.
void Movie_Header(Data_Model::Engine_Records& R, int unit, int pattern, int phase) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  std::string_view title = g.Title;  // its text after the line's "COMM"
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  File_Units::Write_Line(unit, "   Kestrano Simulated Annealing for: " + std::string(ORBX_Kit::Trim_Right(title)));
  // The product is formed in long long so that it cannot overflow int, then held to the four
  // digits of I4: 40 temperatures of 300 cycles give 12000, written as 9999. A walk that stops
  // early writes fewer frames than announced.
  File_Units::Write(unit, "(A,I4)", "NFRAMES ",
                    static_cast<int>(std::min<long long>(static_cast<long long>(g.NumTemps) * g.Nconfg, 9999)));
  std::vector<float> cell;
  for (int k = 1; k <= 6; ++k) cell.push_back(pp.Cell_Constants[k]);
  File_Units::Write(unit, "(A,6F12.7)", "CELL ", cell);
  File_Units::Write_Line(unit, "LATT " + ph.Phase_SpaceGroup.Lattice_Letter);
  if (ph.JBT == Job::Crystal_Structure || ph.JBT == Job::Rigid_Body)
    File_Units::Write_Line(unit, "Crystal Structure ");
  const int jbt = std::abs(ph.JBT);
  if (jbt != Job::Magnetic && jbt != Job::Magnetic_Spherical) return;
  File_Units::Write_Line(unit, "Magnetic Structure ");
  // With the pair flag "Y" only half of the vectors are counted: Nvk = -4 gives 2 with the flag
  // and 4 without it.
  const int nk = ORBX_Kit::Trim(ph.Nvk_Pair_Flag) == "Y" ? std::abs(ph.Nvk) / 2 : std::abs(ph.Nvk);
  File_Units::Write(unit, "(A,I3)", "VECK ", nk);
  for (int k = 1; k <= std::min(nk, Data_Model::N_EQ); ++k)
    File_Units::Write(unit, "(A,I1,A,3F9.5)", "Vk_", k, " ", ph.Kvec_Values(k, 1), ph.Kvec_Values(k, 2),
                      ph.Kvec_Values(k, 3));
}



int Open_Annealing_File(const std::string& name) {
  const int unit = Open_Search_File(name);
  File_Units::Write_Line(unit, "! Simulated Anneling Run from Kestrano 2000");
  return unit;
}

// Each name takes two blanks and eight characters, which matches the F10.4 columns that File_Row
// writes below it.
std::string Names_Header(int n) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  std::string s;
  for (int i = 1; i <= std::min(n, Max_File_Parameters); ++i)
    s += "  " + ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_Text(A.NAMPAR(A.ILI(i)).View(), 8), 8);
  return s;
}

// One line of ".anl" or ".cfg": the temperature number, the leading quantities, then the
// parameters. `x` starts at the first parameter, so callers drop the unused element 0 of their
// 1-based vectors first.
std::string File_Row(int nt, const std::vector<float>& head, const std::vector<float>& x) {
  std::string s = Format_IO::Write("(I4)", nt);
  for (float v : head) s += Format_IO::Write("(F10.4)", v);
  for (std::size_t i = 0; i < std::min<std::size_t>(x.size(), Max_File_Parameters); ++i)
    s += Format_IO::Write("(F10.4)", x[i]);
  return s;
}

// Each row holds one value per search parameter, counted from 0; Group_Lines sets the rows out
// group by group.
void Groups_Everywhere(Data_Model::Engine_Records& R, const std::vector<std::vector<float>>& rows) {
  for (int group = 1; group <= Group_Count(R); ++group)
    for (const std::string& line : Group_Lines(R, group, rows, true)) Everywhere(line);
}

// The per-cycle scene of the current configuration, "simann.vtl" in the
// working directory, written anew (skipped when it cannot be opened, or
// when the older file may not be written over: a write-protected one is
// kept, also for the super-user, as every output of a run is).
void Write_Cycle_Scene(Data_Model::Engine_Records& R, const Data_Model::Pattern_Calculation& c,
                       int phase, int atom_offset) {
  const int ls2 = c.pattern.LST2;
  if (ls2 != Data_Model::Cycle_Output::Plot && ls2 != Data_Model::Cycle_Output::Scene_Files) return;
  const int jbt = std::abs(c.phases[phase].JBT);
  // The kind tells Write_Vistrelle_File what to draw: 0 the nuclear structure, -1 the magnetic
  // one, -10 both. Symmetry-mode phases do not use it, since Sa_Scene_Current writes their scene.
  int kind = 0;
  if (jbt == Job::Crystal_Structure || jbt == Job::Rigid_Body || jbt == Job::Symmetry_Modes)
    kind = 0;
  else if (jbt == Job::Magnetic || jbt == Job::Magnetic_Spherical)
    kind = -1;
  else if (jbt == Job::Nuclear_Magnetic)
    kind = -10;
  else
    return;
  const int unit = File_Units::Free_Unit(100, 499);
  if (unit < 0 || File_Units::Check_May_Write_Over("simann.vtl") != 0 ||
      File_Units::Open(unit, "simann.vtl",
                       {.status = File_Units::Status::Replace, .action = File_Units::Action::Write}) != 0)
    return;
  if (jbt == Job::Symmetry_Modes)
    Sa_Scene_Current(c, phase, atom_offset, unit);
  else
    Final_Output::Write_Vistrelle_File(R, phase, atom_offset, unit, kind);
  File_Units::Flush(unit);
  File_Units::Close(unit);
}

// Sums over the accepted moves of one temperature, started afresh for the next. `acc` counts
// parameter moves and coefficient switches together, `n_sw` the switches alone. E adds up the cost
// after each accepted move, so rejected trials do not enter its mean.
struct Temperature_Sums {
  int acc = 0, n_sw = 0;
  double dE = 0, abs_dE = 0, dE2 = 0, E = 0;
};

}  // namespace

// Phases whose reflections are not integrated intensities are passed over, because the search
// skips them too. The sign of the job type plays no part in the test.
void Check_Search_Phases(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  for (int phase = 1; phase <= g.NPHASE; ++phase) {
    if (std::abs(Data_Model::Phase_Pattern(R, phase, pattern).Irf) !=
        Data_Model::Reflection_Source::Integrated_Intensities)
      continue;
    const int jbt = std::abs(Data_Model::Phase(R, phase).JBT);
    if (jbt == Job::Crystal_Structure || jbt == Job::Rigid_Body || jbt == Job::Symmetry_Modes ||
        jbt == Job::Magnetic || jbt == Job::Magnetic_Spherical || jbt == Job::Nuclear_Magnetic)
      continue;
    Run_Services::Fatal_Stop(Format_IO::Write(
        "(A,I3,A,I4,A)", " => Phase", phase, ": job type", Data_Model::Phase(R, phase).JBT,
        " has no structure factor in the global searches (job types 0, 1, 4, 5, 6 and 10)"));
  }
}

// Treats the phases one after another: limits and steps are set, a start is chosen, then each
// temperature runs Nconfg cycles, and a cycle tries every parameter once in order. Moves are made
// directly in R, so R and the local vector x must agree after each accepted or rejected trial. At
// the end of a phase R holds its best configuration.
void Simulated_Annealing(Data_Model::Engine_Records& R, int pattern, int n) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, pattern);
  // Comes before the output files are opened, so an unsupported job type stops the run without
  // starting them.
  Check_Search_Phases(R, pattern);
  // Keeps every A.ILI(i) below inside its table; a request for 0 parameters becomes 1.
  n = std::clamp(n, 1, static_cast<int>(A.ILI.Size()));

  // 1. The start of the run.
  Run_Services::Init_Random_Seed(std::span<const int>(&g.Seed_Words[1], 2));
  const int iot = c.pattern.IOT;
  const bool clusters = Data_Model::Decomposition_Clusters(iot);
  std::string label = clusters ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
  Annealing_Files files;
  const bool movie = c.pattern.LST2 == Data_Model::Cycle_Output::Annealing_Movie;
  if (movie) files.snl = Open_Search_File(Code() + ".snl");
  files.anl = Open_Annealing_File(Code() + ".anl");
  files.cfg = Open_Annealing_File(Code() + ".cfg");
  // Lives outside the phase loop: once the accepted switches of a temperature fall below 5 per
  // cent, no coefficient is switched for the rest of the run.
  bool switching = true;
  std::vector<float> s(static_cast<std::size_t>(n) + 1, 0.0f);
  bool searched = false;

  for (int phase = 1; phase <= g.NPHASE; ++phase) {
    Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
    if (pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios) label = "<R-factor(Flip)>";
    if (g.Accept_Negative) label = "<Chi-squared>  ";
    if (std::abs(pp.Irf) != Data_Model::Reflection_Source::Integrated_Intensities) continue;
    searched = true;
    Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
    const int nat = ph.Nat;

    // 3. Preparation.
    File_Units::Write_Line(files.anl, "! " + ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_Text(ph.Phase_Title, 30), 30));
    File_Units::Write_Line(files.anl, "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " +
                                          Names_Header(n));
    File_Units::Write_Line(files.cfg, "! NT    Temp   R-optimum" + Names_Header(n));
    if (movie) Movie_Header(R, files.snl, pattern, phase);
    // S counts the reflections of phases 1 to this one, which places the phase's block counted
    // from the top. With MaxREFLT 1000 and phases of 100 and 50 reflections, phase 1 has H = 1000
    // and L = 901, phase 2 has H = 900 and L = 851.
    int S = 0;
    for (int k = 1; k <= phase; ++k) S += Data_Model::Phase_Pattern(R, k, pattern).Int_Stats.NREF_INT;
    const int nref = pp.Int_Stats.NREF_INT;
    const int H = c.limits.MaxREFLT - S + nref, L = c.limits.MaxREFLT - S + 1;
    const int atom_offset = Data_Model::Phase_Atom_Offset(R, phase);
    Natm_Nref_Check(c, phase, atom_offset, H, L, Reciprocal_Metric(c, phase));
    if (g.Num_Ref == 0 || g.Num_Ref > nref) g.Num_Ref = nref;
    // The walk uses only the Num_Ref highest indices of the block: H = 900 with Num_Ref 20 ends at
    // 881. The final cost of the phase goes down to L.
    const int first = H, last = H - g.Num_Ref + 1;
    // Counts the cost evaluations of the phase; the `cost` lambda raises it before each call that
    // is not for a plot.
    g.Current_Cycle = 0;
    // Covers the searched reflections only, and of these the positive ones that reach RMub times
    // their sigma.
    float sum_obs = 0.0f;
    for (int m = H; m >= last; --m)
      if (A.FOBS(m, pattern) >= pp.RMub * A.SIGM(m, pattern) && A.FOBS(m, pattern) > 0.0f)
        sum_obs += A.FOBS(m, pattern);
    const int nsolu = std::clamp(g.Nsolu, 0, Data_Model::NSOL);
    for (int k = 1; k <= nsolu; ++k) Solution_RF2()[k] = Sentinel_Cost;
    // All these vectors have n + 1 elements with element 0 unused, so that the index is the search
    // position i.
    std::vector<float> lo(static_cast<std::size_t>(n) + 1), hi(lo), range(lo), c_factor(static_cast<std::size_t>(n) + 1, 2.0f);
    for (int i = 1; i <= n; ++i) {
      // Two numberings meet here: the limits, VALX and SOLUC go by the parameter number p =
      // ILI(i), while VX, DVX, JPOUT and the local vectors go by the search position i.
      const int p = A.ILI(i);
      lo[static_cast<std::size_t>(i)] = A.VLIM1(p);
      hi[static_cast<std::size_t>(i)] = A.VLIM2(p);
      range[static_cast<std::size_t>(i)] = A.VLIM2(p) - A.VLIM1(p);
    }
    // Where the phase has magnetic domains, a marked parameter is a domain population: its start
    // is drawn as a fraction of a common total, not independently.
    const auto marked = [&](int i) { return A.VX(i) > 0.01f; };
    // With NAlgor 0 an unmarked parameter starts with its whole range as step and the acceptance
    // rate narrows it later; otherwise the step is the one given in DVX.
    for (int i = 1; i <= n; ++i)
      s[static_cast<std::size_t>(i)] =
          g.NAlgor == 0 && !marked(i) ? range[static_cast<std::size_t>(i)] : A.DVX(i);

    // 4. The starting configuration.
    std::vector<float> x(static_cast<std::size_t>(n) + 1, 0.0f);
    // InitConf 1 starts from the configuration already in R; any other value draws a random one
    // within the limits.
    if (g.InitConf != 1) {
      Data_Model::MagDom_Record* dom = Domains_Of(R, phase);
      const int M = Domain_Count(dom);
      if (M >= 1) {
        std::vector<int> marks;
        std::vector<float> u;
        for (int i = 1; i <= n; ++i)
          if (marked(i)) {
            marks.push_back(i);
            u.push_back(lo[static_cast<std::size_t>(i)] +
                        Run_Services::Random_Uniform() * range[static_cast<std::size_t>(i)]);
          }
        if (!marks.empty()) {
          // One draw more than there are marked parameters, within the limits of the last of them,
          // stands for the balancing population. Draws of 0.6 and 0.4 with an extra 1.0 add up to
          // 2.0 and become 0.3, 0.2 and 0.5.
          const std::size_t lm = static_cast<std::size_t>(marks.back());
          u.push_back(lo[lm] + Run_Services::Random_Uniform() * (hi[lm] - lo[lm]));
          double sum = 0.0;
          for (float v : u) sum += v;
          // Limits that allow only zeros could give a zero sum; the draws are then kept undivided.
          if (sum > 0.0)
            for (float& v : u) v = static_cast<float>(v / sum);
          for (std::size_t j = 0; j < marks.size(); ++j) {
            const int p = A.ILI(marks[j]);
            for (int d = 1; d <= M; ++d)
              for (int cc = 1; cc <= 2; ++cc)
                if (static_cast<int>(dom->Population_Number(d, cc)) == p) dom->Population(d, cc) = u[j];
            x[static_cast<std::size_t>(marks[j])] = u[j];
          }
          // The extra fraction goes to the last domain, to its second population when the record
          // has chirality.
          dom->Population(M, dom->Chirality ? 2 : 1) = u.back();
        }
      }
      for (int i = 1; i <= n; ++i) {
        if (M >= 1 && marked(i)) continue;
        const std::size_t e = static_cast<std::size_t>(i);
        const int p = A.ILI(i);
        const float v = lo[e] + Run_Services::Random_Uniform() * range[e];
        x[e] = v;
        // Propagate asks for a value for each parameter number q. Only p gets the new one; the
        // others get back their present value and so stay where they are.
        Propagate(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places,
                  [&](int q) {
                    float current = 0.0f;
                    First_Place_Value(R, pattern, phase, atom_offset, nat, q, current);
                    return q == p ? v : current;
                  });
      }
    }
    // Reads the values back from R, so that x describes what the records really hold. With
    // InitConf 1 this is the only place where x is filled.
    const std::vector<float> start = Search_Values(R, pattern, phase, atom_offset, nat);
    for (int i = 1; i <= std::min(n, static_cast<int>(start.size())); ++i)
      x[static_cast<std::size_t>(i)] = start[static_cast<std::size_t>(i - 1)];
    // Built once per phase and unchanged during the walk; Sa_Trial_Step finds all places of a
    // parameter through it.
    const Sa_Place_Lists lists = Sa_Parameter_Map(R, pattern, phase, nat, atom_offset, n);

    // 5. The walk.
    const auto cost = [&](int from, int to, float obs, bool plot = false) {
      if (!plot) ++g.Current_Cycle;
      return Sa_Cost(R, c, phase, atom_offset, from, to, obs, plot);
    };
    float E = cost(first, last, sum_obs);
    float E_best = E;
    // The start is stored at once, so slot 1 can be restored even if no move ever improves on it.
    Store_Solution(R, pattern, 1, 1, phase, atom_offset, nat, E_best, 0);
    Screen("");
    Screen(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    Listed("");
    Listed(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    Listed("");
    Screen("");
    Everywhere(Format_IO::Write("(A,F8.2)", " => Initial configuration cost: ", E));
    Everywhere(" => Initial configuration state vector: ");
    std::vector<float> x_row(x.begin() + 1, x.end());
    Groups_Everywhere(R, {x_row});

    // Divided here because the loop multiplies before its first use: T_ini 8 with Anneal 0.9
    // starts at 8.89 and runs through 8, 7.2, 6.48.
    float T = g.Anneal != 0.0f ? g.T_ini / g.Anneal : g.T_ini;
    int NT = 1, n_eval = 0;
    // The first NumThCyc cycles of a temperature let the walk settle and are left out of the
    // statistics, though a best configuration found in them is still stored.
    const int stats_cycles = g.Nconfg - g.NumThCyc;
    float dE_last = 0.0f;
    std::vector<int> a(static_cast<std::size_t>(n) + 1, 0);
    while (g.NumTemps >= 1 && NT <= g.NumTemps) {
      std::vector<double> sx(static_cast<std::size_t>(n) + 1, 0.0), sx2(sx);
      Temperature_Sums t;
      T *= g.Anneal;
      // A move that does not raise the cost is accepted; a rise of 2 at T = 4 passes with
      // probability exp(-0.5) = 0.61. A random number is drawn only for a rise, so a change here
      // shifts the whole later sequence of a given seed.
      const auto metropolis = [&](float dE) {
        if (dE <= 0.0f) return true;
        const float p = dE / T > Exponent_Limit ? 0.0f : std::exp(-dE / T);
        return Run_Services::Random_Uniform() < p;
      };
      // Must be called after E has been updated. Only a strictly lower cost is stored; it enters
      // at slot 1 and pushes the earlier bests down.
      const auto new_best = [&] {
        if (E < E_best) {
          E_best = E;
          Store_Solution(R, pattern, 1, n_eval, phase, atom_offset, nat, E_best, 0);
        }
      };
      const auto statistics = [&](float dE) {
        ++t.acc;
        t.dE += dE, t.abs_dE += std::abs(dE), t.dE2 += static_cast<double>(dE) * dE, t.E += E;
      };
      for (int cycle = 1; cycle <= g.Nconfg; ++cycle) {
        // The further places of the parameters follow from entry n + 1 on in one shared sequence.
        // The position therefore restarts with each cycle, and the parameters must be visited in
        // order without leaving one out.
        int position = n;
        for (int i = 1; i <= n; ++i) {
          const std::size_t e = static_cast<std::size_t>(i);
          float xt = x[e] + (2.0f * Run_Services::Random_Uniform() - 1.0f) * s[e];
          // JPOUT 0 stops the value at its limit, any other value wraps it round. Within 0..1, a
          // trial of 1.05 becomes 1.0 in the first case and 0.05 in the second.
          if (A.JPOUT(i) == 0) {
            xt = std::min(hi[e], std::max(lo[e], xt));
          } else {
            if (xt < lo[e]) xt += range[e];
            if (xt > hi[e]) xt -= range[e];
          }
          // The shift that is really made, after the limits, not the random step that was drawn.
          float shift = xt - x[e];
          bool halved = false;
          const int position_before = position;
          Sa_Trial_Step(R, pattern, phase, i, position, lists, shift, halved);
          // Sa_Trial_Step has shortened `shift` to keep the balancing population within 0..1, so
          // the trial value must follow it.
          if (halved) xt = x[e] + shift;
          const float Et = cost(first, last, sum_obs);
          ++n_eval;
          const float dE = Et - E;
          dE_last = dE;
          if (!metropolis(dE)) {
            // A rejected move is undone by the opposite shift, read from the position this
            // parameter started at. `position` itself has already advanced and stays there for the
            // next parameter.
            float back = -shift;
            int again = position_before;
            bool h2 = false;
            Sa_Trial_Step(R, pattern, phase, i, again, lists, back, h2);
            continue;
          }
          E = Et;
          x[e] = xt;
          new_best();
          if (cycle > g.NumThCyc) {
            ++a[e];
            statistics(dE);
          }
        }
        // T and E are those at the end of the cycle: E is the cost of the current configuration,
        // not the lowest one found.
        File_Units::Write_Line(files.cfg, File_Row(NT, {T, E}, {x.begin() + 1, x.end()}));
        Write_Cycle_Scene(R, c, phase, atom_offset);
        if (movie && (ph.JBT == Job::Crystal_Structure || std::abs(ph.JBT) == Job::Rigid_Body))
          Write_Orbit_List(R, phase, atom_offset, files.snl);
        else if (movie && (std::abs(ph.JBT) == Job::Magnetic || std::abs(ph.JBT) == Job::Magnetic_Spherical ||
                           std::abs(ph.JBT) == Job::Nuclear_Magnetic))
          Sa_Magnetic_Frame(R, phase, atom_offset, files.snl);
        // Taken once per cycle whether or not a parameter moved, so means and sigmas weight every
        // cycle equally.
        if (cycle > g.NumThCyc)
          for (int i = 1; i <= n; ++i) {
            const std::size_t e = static_cast<std::size_t>(i);
            sx[e] += x[e];
            sx2[e] += static_cast<double>(x[e]) * x[e];
          }
        if (g.Var_Real_Imag > 0 && switching) {
          for (int k = 1; k <= std::min(g.Var_Real_Imag, Data_Model::Max_Switch_Coefficients); ++k) {
            const int coefficient = g.RealImag_Switch_List[k];
            if (coefficient < 1 || coefficient > Data_Model::NBASIS) continue;
            int& flag = ph.Coef_Imag_Flags[coefficient];
            const int old = flag;
            // Rounding a uniform number gives 0 or 1 with about equal chance. The draw may repeat
            // the old flag, and it still costs one evaluation.
            flag = static_cast<int>(std::lround(Run_Services::Random_Uniform()));
            const float Et = cost(first, last, sum_obs);
            ++n_eval;
            const float dE = Et - E;
            dE_last = dE;
            if (!metropolis(dE)) {
              flag = old;
              continue;
            }
            E = Et;
            new_best();
            if (cycle > g.NumThCyc) {
              ++t.n_sw;
              statistics(dE);
            }
          }
        }
      }
      // 5.5 - 5.7: the statistics of the temperature and their lines.
      const float n_mov = static_cast<float>(n) * static_cast<float>(std::max(stats_cycles, 1));
      const float pct = 100.0f * static_cast<float>(t.acc) / n_mov;
      const float pct_sw = 100.0f * static_cast<float>(t.n_sw) / n_mov;
      if (pct_sw < 5.0f) switching = false;
      float mdE, mdE2, mabs, mE;
      if (t.acc > 0) {
        mdE = static_cast<float>(t.dE / t.acc), mdE2 = static_cast<float>(t.dE2 / t.acc);
        mabs = static_cast<float>(t.abs_dE / t.acc), mE = static_cast<float>(t.E / t.acc);
      } else {
        // Without an accepted move the last trial's difference stands in for the means, and Cp
        // then comes out as zero.
        mdE = dE_last, mdE2 = dE_last * dE_last, mabs = std::abs(dE_last), mE = E;
      }
      // The variance of the accepted cost changes over T squared: means of 1 for dE and 5 for its
      // square at T = 2 give 4 / 4 = 1.
      const float Cp = (mdE2 - mdE * mdE) / (T * T);
      const float cycles = static_cast<float>(std::max(stats_cycles, 1));
      std::vector<float> mean(static_cast<std::size_t>(n)), sigma(mean), step(mean);
      double step_sum = 0.0;
      for (int i = 1; i <= n; ++i) {
        const std::size_t e = static_cast<std::size_t>(i);
        mean[e - 1] = static_cast<float>(sx[e] / cycles);
        // Rounding can make the variance of a nearly constant parameter slightly negative; the
        // absolute value keeps the root defined.
        sigma[e - 1] = std::sqrt(std::abs(static_cast<float>(sx2[e] / cycles) - mean[e - 1] * mean[e - 1]));
        step[e - 1] = s[e];
        step_sum += s[e];
      }
      const float mean_step = static_cast<float>(step_sum / n);
      const std::string line1 = Format_IO::Write("(A,I3,2(A,F6.2),2(A,F8.4))", " => NT:", NT, " Temp:",
                                                 T, " (%Acc):", pct, "  <Step>:", mean_step,
                                                 "  " + label + ":", mE);
      Screen(line1);
      Listed("");
      Listed(line1);
      Everywhere(Format_IO::Write("(A,F10.4,A,E14.5,A,I10)", "   Abs|R-F|:", mabs, "     Cp:", Cp,
                                  "     Num-RF-Evaluations: ", n_eval));
      Listed(" => Average value of parameters, sigmas and steps:");
      for (int group = 1; group <= Group_Count(R); ++group)
        for (const std::string& l : Group_Lines(R, group, {mean, sigma, step}, true)) Listed(l);
      for (int i = 1; i <= n; ++i) {
        A.VALX(A.ILI(i)) = mean[static_cast<std::size_t>(i - 1)];
        A.SVALX(A.ILI(i)) = sigma[static_cast<std::size_t>(i - 1)];
      }
      File_Units::Write_Line(files.anl, File_Row(NT, {T, mE, pct, mean_step, Cp}, mean));
      if (c.pattern.LST2 == Data_Model::Cycle_Output::Plot) {
        // Fills the plot arrays from the current configuration and has to precede the observer's
        // Plot; it does not count as a cycle.
        cost(first, last, sum_obs, true);
        Run_Services::Observer().Plot(NT);
      }
      // The walk is frozen once the acceptance percentage has fallen to Accept.
      if (pct <= g.Accept) break;
      if (g.NAlgor == 0 || g.NAlgor == 1) {
        // Accept also serves as the smallest mean step worth continuing with.
        if (g.Accept > mean_step) break;
        for (int i = 1; i <= n; ++i) {
          const std::size_t e = static_cast<std::size_t>(i);
          // Steps aim at an acceptance between 0.4 and 0.6, where they stay as they are. With the
          // factor 2, a ratio of 0.8 doubles the step and 0.2 halves it; the extremes 1 and 0
          // multiply and divide it by 3.
          const float ratio = static_cast<float>(a[e]) / cycles;
          if (ratio > 0.6f)
            s[e] *= 1.0f + c_factor[e] * (ratio - 0.6f) / 0.4f;
          else if (ratio < 0.4f)
            s[e] /= 1.0f + c_factor[e] * (0.4f - ratio) / 0.4f;
          s[e] = std::min(s[e], range[e]);
        }
      }
      // Brings the total of all domain populations back to 1 before the next temperature; a total
      // that is not positive is left alone.
      if (Data_Model::MagDom_Record* dom = Domains_Of(R, phase); Domain_Count(dom) >= 1) {
        double sum = 0.0;
        for (int d = 1; d <= Domain_Count(dom); ++d) sum += dom->Population(d, 1) + dom->Population(d, 2);
        if (sum > 0.0)
          for (int d = 1; d <= Domain_Count(dom); ++d)
            for (int cc = 1; cc <= 2; ++cc) dom->Population(d, cc) = static_cast<float>(dom->Population(d, cc) / sum);
      }
      std::fill(a.begin(), a.end(), 0);
      ++NT;
    }

    // 6. The end of the phase: the best configuration (slot 1, kept also
    // with Nsolu 0) on all reflections.
    Restore_Best_Solution(R, pattern, phase, atom_offset, nat);
    // The next cost does not pass through the `cost` lambda, so the counter is raised by hand.
    // R_Bragg covers the whole block and can differ from the cost of solution 1, which was found
    // on Num_Ref reflections.
    ++g.Current_Cycle;
    pp.R_Bragg = Sa_Cost(R, c, phase, atom_offset, H, L, pp.Int_Stats.SumF2);
    Screen("");
    Run_Services::Observer().Screen_Values("BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:",
                                           phase, 0.0f, 1);
    Listed("");
    Listed(Format_IO::Write("(5X,A,I3)", "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", phase));
    Listed("");
    const std::string refs = Format_IO::Write("(A,I6,A)", " -> Configuration parameters (", g.Num_Ref,
                                              " reflections):");
    Screen(refs);
    Listed(refs);
    Listed("");
    const std::string short_label(ORBX_Kit::Trim_Right(label));
    for (int k = 1; k <= nsolu; ++k) {
      const std::string line = Format_IO::Write("(A,I2,A,F8.3,A)", " Sol#:", k, " " + short_label + ": ",
                                                Solution_RF2()[k], " :: ");
      Screen("   ");
      Screen(line);
      Listed("");
      Listed(line);
      std::vector<float> values;
      for (int i = 1; i <= n; ++i) values.push_back(A.SOLUC(A.ILI(i), k));
      Groups_Everywhere(R, {values});
    }
    // Relies on the best configuration having been restored above, since it lists the moments of
    // the current one.
    if (ph.JBT < 0) Structure_Factors::Fourier_Moment_Listing(c, phase, atom_offset);
  }

  // 7. The end of the run.
  if (searched)
    for (int i = 1; i <= n; ++i) A.DVX(i) = s[static_cast<std::size_t>(i)];
  File_Units::Close(files.anl);
  File_Units::Close(files.cfg);
  if (movie) File_Units::Close(files.snl);
  Write_Solution_Files(R, pattern);
  if (clusters) {
    // The listing's alone, the summary has no profile.
    Run_Services::Run_Observer& o = Run_Services::Observer();
    const std::string dashes(92, '-');
    for (const std::string& line :
         {std::string(), std::string(), dashes,
          std::string("--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING "
                      "SIMULATED ANNEALING ---"),
          dashes, std::string(), std::string()})
      o.Listing(line);
    // The background is added to both the observed and the calculated value, so the columns show
    // full profile heights, with the background itself last.
    for (const auto& cl : g.Profile_Intensities.Clusters)
      o.Listing(Format_IO::Write("(4F14.5)", cl.Cluster_Position, cl.yobs + cl.backg,
                                 cl.ycal + cl.backg, cl.backg));
  }
}

}  // namespace Global_Search
