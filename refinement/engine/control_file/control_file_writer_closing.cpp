// The last lines of a phase (extra parameters and special reflections of
// each pattern block; propagation vectors, chiral fractions and soft
// constraints) and the closing global blocks: limits, search settings,
// linear restraints and the plot range.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Control_File::Writer {

namespace {

// Slots that one special reflection takes in Phase_Values and, in parallel, in Phase_Codes.
// Write_Pattern_Block_End uses it both to step from one reflection to the next and to find where a
// phase's own reflections begin, and its line formats have room for five value and code pairs.
constexpr int Values_Per_Special_Reflection = Data_Model::Phase_Slot::Special_Reflection_Slots;
// The reader takes a limits line's name as a word of eight characters.
constexpr std::size_t Limit_Name_Width = 8;

// An angle's standard deviation in the F5.2 of the restraint layout when it
// shows there exactly; else with six decimals after a blank, so that the
// reader finds it apart from the angle and does not take a small one for 0.
std::string Angle_Sigma(float sigma) {
  // The test works in hundredths: 0.05 gives 5 and passes, 0.125 gives 12.5 and gets six decimals.
  // Below 0.005 the short form would show 0.00; from 9.995 on it would show 10.00, which fills all
  // five columns and leaves no blank after the angle. The tolerance absorbs the float error of the
  // multiplication.
  const float hundredths = sigma * 100.0f;
  if (sigma >= 0.005f && sigma < 9.995f && std::fabs(hundredths - std::round(hundredths)) < 1e-3f)
    return Format_IO::Write("(F5.2)", sigma);
  return Format_IO::Write("(1X,F10.6)", sigma);
}

// Writes one line per entry of ILI, which maps the entry r to a parameter number p. The limits and
// the name are looked up by p, but the step, the boundary condition, the start value and the
// degree flag by r; mixing the two indices would pair a parameter with another one's settings.
void Write_Limits(Context& c) {
  const Global_Control& g = c.g();
  const Dynamic_Arrays& a = c.arrays;
  if (g.NRELL == 0) return;
  const bool annealing = std::abs(g.ICRYG) > Data_Model::Run_Kind::Monte_Carlo;
  c.Line(annealing ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                   : "! Limits for selected parameters :");
  // The heading is already out at this point, so it stands alone when the arrays were not set up.
  if (!a.ILI.Allocated() || !a.VLIM1.Allocated() || !a.NAMPAR.Allocated()) return;
  const int entries = static_cast<int>(std::min<long long>(g.NRELL, a.ILI.Size()));
  for (int r = 1; r <= entries; ++r) {
    const int p = a.ILI(r);
    if (p < 1 || p > a.VLIM1.Size() || p > a.NAMPAR.Size()) continue;
    float lo = a.VLIM1(p), hi = a.VLIM2(p);
    float step = 0.0f;
    int bound = 0;
    if (annealing) {
      step = a.DVX(r);
      bound = a.JPOUT(r);
      // The flags are indexed from 1 like the entries, with element 0 unused; an entry beyond the
      // vector counts as not in degrees. A limit of 0.5 rad is written as 28.6479.
      if (static_cast<std::size_t>(r) < c.limit_in_degrees.size() &&
          c.limit_in_degrees[static_cast<std::size_t>(r)]) {
        lo = static_cast<float>(lo * Radians_To_Degrees);
        hi = static_cast<float>(hi * Radians_To_Degrees);
        step = static_cast<float>(step * Radians_To_Degrees);
      }
      // The sign of the step is a flag for VX above 0.01. The floor keeps the sign visible in
      // F12.4: a step of 0 becomes -0.0010, where a plain zero would lose it. This comes after the
      // conversion, so the floor applies to the number as printed.
      if (a.VX(r) > 0.01f) step = -std::max(step, 0.001f);
    }
    c.Put("(I4,3F12.4,I4,2X,A)", p, lo, hi, step, bound,
          ORBX_Kit::Cut_Field(a.NAMPAR(p).View(), Limit_Name_Width));
  }
}

// The kind of run is compared with its sign, unlike in Write_Limits, which takes the absolute
// value. A kind without a case here writes nothing.
void Write_Search_Settings(Context& c) {
  const Global_Control& g = c.g();
  switch (g.ICRYG) {
    case Data_Model::Run_Kind::Monte_Carlo:
      c.Line("! Nconfg   Nsolu  Num_Ref  Nscalef");
      c.Put("(4I8)", g.Nconfg, g.Nsolu, g.Num_Ref, g.Nscalef);
      break;
    case Data_Model::Run_Kind::Simulated_Annealing: {
      // Accept_Negative travels in the file as the sign of Accept; taking the absolute value first
      // keeps an already negative number from turning positive.
      const float accept = g.Accept_Negative ? -std::fabs(g.Accept) : g.Accept;
      // A zero seed is left out together with its column heading, so the line has six or seven
      // numbers.
      if (g.Seed_Random == 0) {
        c.Line("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf");
        c.Put("(3F8.3,3I9)", g.T_ini, g.Anneal, accept, g.NumTemps, g.NumThCyc, g.InitConf);
      } else {
        c.Line("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random");
        c.Put("(3F8.3,3I9,I13)", g.T_ini, g.Anneal, accept, g.NumTemps, g.NumThCyc, g.InitConf,
              g.Seed_Random);
      }
      c.Line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
      // The first column is Nconfg, the same field that the Monte Carlo case prints.
      c.Put("(5I8)", g.Nconfg, g.Nsolu, g.Num_Ref, g.Nscalef, g.NAlgor);
      c.Line("! ISwap     Var-Real/Imag");
      c.Put("(2I8)", g.ISwap, g.Var_Real_Imag);
      if (g.Var_Real_Imag != 0 && c.ph(1).Isy == Symmetry_Input::Basis_Functions) {
        c.Line("! Coefficients for Real/Imag switch");
        // One line: the reader takes the whole list from one.
        std::vector<int> list;
        for (int k = 1; k <= std::clamp(g.Var_Real_Imag, 0, Max_Switch_Coefficients); ++k)
          list.push_back(g.RealImag_Switch_List[k]);
        c.Put("(12I8)", list);
      }
      break;
    }
    case Data_Model::Run_Kind::Integrated_Intensities: {
      // The wavelength and the two integer settings come from the first phase in the first
      // pattern, the polarisation values from the global record.
      const Phase_Pattern_Record& first = c.pp(1, 1);
      c.Line("! Parameters for Single X-tal calculations");
      c.Line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
      c.Put("(F8.4,2I8,2F10.5,I5)", first.Lambda, first.itypd, first.ipow, g.Polarp, g.Polarm,
            g.UB_mat ? 1 : 0);
      // The flag at the end of the line above announces these three rows, so both must follow the
      // same condition.
      if (g.UB_mat) {
        c.Line("! UB_matrix");
        for (int i = 1; i <= 3; ++i)
          c.Put("(3F12.6)", g.UB_matrix(i, 1), g.UB_matrix(i, 2), g.UB_matrix(i, 3));
      }
      break;
    }
    default:
      break;
  }
}

void Write_Linear_Restraints(Context& c) {
  const Global_Control& g = c.g();
  if (g.NLIN <= 0) return;
  c.Put("(A,I2,A)", "!  Set of ", g.NLIN, " linear restraints:");
  c.Line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int j = 1; j <= std::min(g.NLIN, N_LINC); ++j) {
    const Linear_Restraint& r = g.Linear_Restraints[j];
    c.Put("(A,I3,2F16.6,A,F16.6)",
          Padded_To_Width(r.Identifier, Linear_Restraint::Identifier_Width), r.N_Terms, r.Value,
          r.Sigma, "          -> Current calculated value: ", r.Calculated);
    const int n = std::clamp(r.N_Terms, 0, Max_Restraint_Terms);
    if (n == 0) {
      // The reader skips an empty line: a restraint without terms gets one
      // pair of zeros.
      c.Put("(F8.4,I3,1X)", 0.0f, 0);
      continue;
    }
    // The pairs in one write, so that the blank after each but the last
    // stays between them.
    using Item = Format_IO::Out_Item;
    std::vector<Item> pairs;
    for (int k = 1; k <= n; ++k) {
      pairs.push_back({Item::Kind::Real4, 0, r.Coefficient[k], {}});
      pairs.push_back({Item::Kind::Integer, r.Parameter[k], 0.0, {}, sizeof(int)});
    }
    // The format holds ten pairs and starts again on a new line for more: twelve terms give a line
    // of ten and a line of two. The last line is left open, hence the newline added after it.
    Format_IO::Write_Into(c.out, "(10(F8.4,I3,1X))", pairs);
    c.out.push_back('\n');
  }
}

void Write_Plot_Range(Context& c) {
  const Global_Control& g = c.g();
  // The clamp only protects the lookup; the line itself shows Plot_Pattern as stored.
  const int p = std::clamp(g.Plot_Pattern, 1, Pattern_Slots);
  if (g.JCIL != Parameter_Output::Rpa_Extracted && std::abs(c.pat(p).LST2) != Cycle_Output::Plot)
    return;
  c.Line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  c.Put("(2F12.3,I8)", c.pat(p).Th1_TOF1, c.pat(p).Th2_TOF2, g.Plot_Pattern);
}

}  // namespace

void Write_Pattern_Block_End(Context& c, int phase, int pattern) {
  const Phase_Record& ph = c.ph(phase);
  const Phase_Pattern_Record& pp = c.pp(phase, pattern);
  if (ph.Furth != 0 && std::abs(ph.JBT) == Data_Model::Phase_Job::Rigid_Body) {
    c.Line("! TLS parameters: ");
    for (int i = 1; i <= std::clamp(ph.Furth, 0, MPAR - 97); ++i)
      c.Put("(A,F14.6,F14.6)",
            Padded_To_Width(ph.Amplitude_Name[i], Phase_Record::Amplitude_Name_Width),
            pp.Phase_Values[Data_Model::Phase_Slot::Further(i)],
            pp.Phase_Codes[Data_Model::Phase_Slot::Further(i)]);
  }
  if (pp.Nsp_Ref == 0) return;
  // The special reflections of all phases share one numbering within a pattern, placed after the
  // phase parameters. With 2 and 1 reflections in the two phases before, this phase starts 3
  // blocks further on. A negative count adds nothing.
  int before = 0;
  for (int j = 1; j < phase; ++j) before += std::max(c.pp(j, pattern).Nsp_Ref, 0);
  const int base = ph.Phase_Param_Count + Values_Per_Special_Reflection * before;
  // Outside time of flight the first value can be very small: g13.5 keeps its significant digits
  // where f12.3 would show 0.000.
  const std::string_view format = c.pat(pattern).IXUNIT == X_Unit::Time_Of_Flight
                                      ? "(3i4,i5,2f12.3,4(f12.5,f12.3))"
                                      : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
  c.Line("! Special reflections: ");
  c.Line(
      "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    "
      "Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
  const int n = std::min<int>(pp.Nsp_Ref, static_cast<int>(pp.Special_Reflections.size()));
  for (int k = 1; k <= n; ++k) {
    const Special_Reflection_Record& s = pp.Special_Reflections[static_cast<std::size_t>(k - 1)];
    std::vector<float> pairs;
    for (int q = 1; q <= Values_Per_Special_Reflection; ++q) {
      const int slot = base + Values_Per_Special_Reflection * (k - 1) + q;
      // A slot outside the parameter arrays is written as a zero pair, so that the line keeps its
      // full number of columns.
      const bool inside = slot >= 1 && slot <= MPAR;
      pairs.push_back(inside ? pp.Phase_Values[slot] : 0.0f);
      pairs.push_back(inside ? pp.Phase_Codes[slot] : 0.0f);
    }
    c.Put(format, s.h, s.k, s.l, s.nvk, pairs);
  }
}

void Write_Phase_End(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  // With the pair flag set, Nvk counts both members of each pair and one line stands for two: Nvk
  // 4 gives two vectors.
  const int vectors = std::min(ph.Nvk_Pair_Flag == "Y" ? ph.Nvk / 2 : ph.Nvk, N_EQ);
  if (ph.Nvk != 0) {
    c.Line("! Propagation vectors: ");
    for (int v = 1; v <= vectors; ++v) {
      c.Put("(3F12.7,10X,A,I2)", ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2), ph.Kvec_Values(v, 3),
            "Propagation Vector ", v);
      c.Put("(3F12.6)", ph.Kvec_Codes(v, 1), ph.Kvec_Codes(v, 2), ph.Kvec_Codes(v, 3));
    }
  }
  // Written for every pattern, including those to which the phase does not contribute and for
  // which Write_Phase writes no pattern block.
  if (ph.K_Not_Equiv)
    for (int p = 1; p <= c.npatt; ++p) {
      c.Line("! Chiral fraction + code");
      c.Put("(2F14.5)", c.pp(phase, p).Phase_Values[Data_Model::Phase_Slot::Chiral_Fraction],
            c.pp(phase, p).Phase_Codes[Data_Model::Phase_Slot::Chiral_Fraction]);
    }
  const auto label = [](const std::string& s) {
    return Padded_To_Width(s, Distance_Restraint_Record::Label_Width);
  };
  if (ph.Dis != 0) {
    c.Line("! Soft distance constraints:");
    for (int j = 1; j <= std::clamp(ph.Dis, 0, NCONST); ++j) {
      const Distance_Restraint_Record& r = ph.Distance_Restraint[j];
      c.Put("(2(A,1X),I3,5(1X,F10.5))", label(r.Atom1), label(r.Atom2), r.Operator,
            r.Translation[1], r.Translation[2], r.Translation[3], r.Target, r.Sigma);
    }
  }
  if (ph.Ang != 0) {
    c.Line("! Soft angle constraints:");
    for (int j = 1; j <= std::clamp(ph.Ang, 0, NCONST); ++j) {
      const Angle_Restraint_Record& r = ph.Angle_Restraint[j];
      const Real3& t2 = r.Translations[1];
      const Real3& t3 = r.Translations[2];
      // The line is joined from two parts because the layout of the last number depends on its
      // value: 109.47 with 0.05 ends in "109.47 0.05".
      c.Line(Format_IO::Write("(3(A,1X),I3,I4,2(1X,3F7.4),F7.2)", label(r.Atom1), label(r.Atom2),
                              label(r.Atom3), r.Operators[1], r.Operators[2], t2[1], t2[2], t2[3],
                              t3[1], t3[2], t3[3], r.Target) +
             Angle_Sigma(r.Sigma));
    }
  }
  if (ph.Mom != 0) {
    c.Line("! Soft moment constraints:");
    for (int j = 1; j <= std::clamp(ph.Mom, 0, NCONST); ++j) {
      const Moment_Restraint_Record& r = ph.Moment_Restraint[j];
      // The identifier as read: its two characters, a short one blank-padded.
      c.Put("(A2,F8.3,F8.5)",
            Padded_To_Width(r.Item, Data_Model::Moment_Restraint_Record::Item_Width),
            r.Target, r.Sigma);
    }
  }
}

// Called once, after the last phase. Each block decides for itself whether it applies, so any of
// them can be absent, but their order stays the same.
void Write_Closing_Blocks(Context& c) {
  Write_Limits(c);
  Write_Search_Settings(c);
  Write_Linear_Restraints(c);
  Write_Plot_Range(c);
}

}  // namespace Control_File::Writer
