// Read_Laue_Raw_Intensities: the reflection files of a Laue (or
// monochromatic multiphase) pattern, their selection and statistics.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_observer.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Laue_Intensities {

namespace {

using namespace Data_Model;

// The text of a reflection line goes through Cut_Field with this width before it is split, so the
// width bounds what one line can supply.
constexpr std::size_t Record_Width = 200;

bool Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The blank- or comma-separated fields of a line.
std::vector<std::string_view> Fields(std::string_view t) {
  // Runs of separators collapse, so "1,,2" gives two fields and no empty one between them.
  // Counting '\r' as a separator keeps a carriage return out of the last field. The views point
  // into the caller's text, which must outlive them.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && Separator(t[i])) ++i;
    const std::size_t start = i;
    while (i < t.size() && !Separator(t[i])) ++i;
    if (i > start) out.push_back(t.substr(start, i - start));
  }
  return out;
}

// The whole field must be consumed: "3.0" fails because from_chars stops at the point. A leading
// plus is dropped first, since from_chars does not accept one. A value beyond the range of int
// also returns false.
bool Read_Int(std::string_view f, int& v) {
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  return r.ec == std::errc() && r.ptr == f.data() + f.size();
}

// Fortran exponents are accepted: "1.5D+02" becomes "1.5e+02" and reads as 150. The number is read
// in double and limited to 1e30 so that the cast to float cannot overflow. The isfinite test is
// needed because from_chars also accepts "inf" and "nan".
bool Read_Real(std::string_view f, float& v) {
  std::string s(f);
  for (char& ch : s)
    if (ch == 'd' || ch == 'D') ch = 'e';
  std::string_view t = s;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double x = 0.0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(x) ||
      std::abs(x) > 1e30)
    return false;
  v = static_cast<float>(x);
  return true;
}

// Both signs of Irf count. The lowest such phase does the file reading for the whole pattern; 0
// means that the pattern has none.
int First_Laue_Phase(Data_Model::Engine_Records& R, int p) {
  for (int q = 1; q <= Global(R).NPHASE; ++q)
    if (std::abs(Phase_Pattern(R, q, p).Irf) == Reflection_Source::Integrated_Intensities) return q;
  return 0;
}

// Reports to the listing and the screen but only builds the fault. Raising it is left to the
// caller, which closes its file unit first.
Run_Services::Run_Fault Too_Many(const Run_Services::Listing& out, int max_reflt) {
  out.Out("(a,i4)", " -> Too many reflections!!! More than :", max_reflt);
  Run_Services::Observer().Screen_Values(" Too many reflections, more than :", max_reflt, 0.0f, 1);
  return {.Box_Text = " Too many reflections "};
}

}  // namespace

// `out` is written only when Data is returned, so the caller's record stays untouched by comments,
// end lines and faults. `why` may be null and is set only with Fault.
Line_Kind Parse_Laue_Line(std::string_view text, bool vectors, bool multiphase, Laue_Line& out,
                          std::string* why) {
  const auto fault = [&](std::string what) {
    if (why) *why = std::move(what);
    return Line_Kind::Fault;
  };
  text = ORBX_Kit::Cut_Field(text, Record_Width);
  if (!text.empty() && (text.front() == '!' || text.front() == '#')) return Line_Kind::Comment;
  const std::vector<std::string_view> f = Fields(text);
  if (f.empty()) return Line_Kind::Comment;
  // Three indices and nine real values make 12 fields. A satellite number and a phase column add
  // one each, so a multiphase line with propagation vectors needs 14. Fields beyond the wanted
  // number are ignored.
  const std::size_t want = 12 + (vectors ? 1 : 0) + (multiphase ? 1 : 0);
  Laue_Line r;
  std::size_t k = 0;
  // The position k advances even when the conversion fails, so f[k - 1] is then the offending
  // field, which the message below quotes.
  const auto next_int = [&](int& v) { return k < f.size() && Read_Int(f[k++], v); };
  const auto next_real = [&](float& v) { return k < f.size() && Read_Real(f[k++], v); };
  if (!next_int(r.h) || !next_int(r.k) || !next_int(r.l) || (vectors && !next_int(r.m))) {
    if (f.size() < 3 + (vectors ? 1u : 0u)) return fault("too few values");
    return fault("the indices do not read as integers");
  }
  // This test comes before the field count, so a bare "0 0 0" ends the data without its nine
  // values. With vectors the satellite number must be zero too: "0 0 0 1" goes on as a reflection.
  if (r.h == 0 && r.k == 0 && r.l == 0 && r.m == 0) return Line_Kind::End;
  if (f.size() < want)
    return fault(Format_IO::Write("(a,i3,a,i3)", "too few values:", static_cast<int>(f.size()),
                                  " of", static_cast<int>(want)));
  for (float* v : {&r.F2, &r.sigma, &r.c7, &r.d, &r.c9, &r.beta, &r.lambda, &r.c12, &r.c13})
    if (!next_real(*v)) return fault("a value does not read as a number: " + std::string(f[k - 1]));
  if (multiphase) {
    float ph = 0.0f;
    if (!next_real(ph)) return fault("the phase column does not read as a number");
    // The column is read as a real and truncated, so "2.0" and "2.7" both give phase 2. The upper
    // bound NPHT + 1 is exclusive, which keeps the truncated number at NPHT or below.
    if (ph < 1.0f || ph >= static_cast<float>(NPHT) + 1.0f)
      return fault("the phase column lies outside 1.." + std::to_string(NPHT));
    r.phase = static_cast<int>(ph);
  }
  // The reader packs h, k and l into one code with Encode_Reflection, so indices outside the
  // codable range must stop here.
  if (!Reflection_Terms::Codable_Indices(r.h, r.k, r.l))
    return fault("indices lie outside " + std::to_string(Reflection_Terms::Min_Coded_Index) +
                 ".." + std::to_string(Reflection_Terms::Max_Coded_Index));
  // The reader later divides by d to get sin(theta)/lambda.
  if (r.d <= 0.0f) return fault("the d-spacing is not positive");
  if (vectors && (r.m < 0 || r.m > N_EQ))
    return fault("the satellite number lies outside 0.." + std::to_string(N_EQ));
  out = r;
  return Line_Kind::Data;
}

// Only the first Laue phase of the pattern reads the files. A later one keeps n equal to n0, so it
// ends with NREF_INT 0 and empty sums.
void Read_Laue_Raw_Intensities(Data_Model::Engine_Records& R, int p, int ph) {
  Dynamic_Arrays& A = Arrays();
  Pattern_Record& pat = Pattern(R, p);
  const Phase_Record& phase = Phase(R, ph);
  Phase_Pattern_Record& pp = Phase_Pattern(R, ph, p);
  Intensity_Statistics& st = pp.Int_Stats;
  const int max_reflt = Limits().MaxREFLT, max_point = Limits().MaxPOINT;
  int n0 = 0, U = 0;
  // n0 counts the observations that earlier phases already hold at the top of the arrays, and U
  // the generated reflections of those phases at the bottom. Both rely on the earlier phases
  // having been handled first.
  for (int q = 1; q < ph; ++q) {
    n0 += Phase_Pattern(R, q, p).Int_Stats.NREF_INT;
    U += Phase_Pattern(R, q, p).Reflection_Counts;
  }
  // The sums below are accumulated, so a repeated run would add to the previous totals without
  // this reset.
  st = {};
  pp.itypd = 0;
  const Run_Services::Listing out;
  out.Empty();
  out.Line(" => Reading Laue (or monochromatic) raw intensity data:");
  if (pp.dlim > 0.001f)
    out.Out("(a,f7.4,a)", " => Only reflections with d > dmin: ", pp.dlim,
            " Angstroms are considered");

  int n = n0;
  // Every run reads the files again, with its first phase of the pattern.
  if (First_Laue_Phase(R, p) == ph) {
    const bool vectors = phase.Nvk != 0, multiphase = pat.Multiphase_Flag;
    const auto& group = phase.Phase_SpaceGroup;
    const bool magnetic = phase.Mag_Mark == 1 || phase.MagMat != 0;
    const int jbt = phase.JBT;
    for (int j = 1; j <= std::min<int>(pat.Laue_Sets, static_cast<int>(pat.Intensity_Files.size()));
         ++j) {
      const std::string name(ORBX_Kit::Trim(pat.Intensity_Files[static_cast<std::size_t>(j - 1)]));
      const int unit = File_Units::Free_Unit();
      if (File_Units::Open(unit, name, {.status = File_Units::Status::Old,
                                        .action = File_Units::Action::Read}) != 0)
        Run_Services::Fatal_Stop(" => The Laue reflection file " + name + " does not open");
      std::string line;
      if (File_Units::Read_Line(unit, line) != 0) {
        File_Units::Close(unit);
        Run_Services::Fatal_Stop(" => The Laue reflection file " + name +
                                 " is empty: a title line and reflection lines are expected");
      }
      Run_Services::Observer().Screen(" => Reading Laue intensities from file " + name);
      int number = 1;
      while (File_Units::Read_Line(unit, line) == 0) {
        ++number;
        Laue_Line r;
        std::string why;
        const Line_Kind kind = Parse_Laue_Line(line, vectors, multiphase, r, &why);
        if (kind == Line_Kind::Comment) continue;
        // An end line closes this file only. The next set continues with the same running n.
        if (kind == Line_Kind::End) break;
        if (kind == Line_Kind::Fault) {
          File_Units::Close(unit);
          Run_Services::Fatal_Stop(" => Error reading the Laue reflection file " + name +
                                   ", line " + std::to_string(number) + ": " + why);
        }
        // Reflections below the limit are dropped before they take a slot, so they are not counted
        // in n either. A d equal to dlim is kept.
        if (r.d < pp.dlim) continue;
        // Room before the reflection is stored: the observations come down
        // from the top of the arrays towards the generated ones.
        const int next = n + 1;
        if (next + U > max_reflt || U + max_point + next - max_reflt < pat.NPTS) {
          File_Units::Close(unit);
          Run_Services::Raise_Fault(Too_Many(out, max_reflt));
        }
        n = next;
        // Slots are filled downwards: with max_reflt 1000 the first reflection goes to 1000 and
        // the third to 998. The code carries the reading phase ph, while Code_ph below holds the
        // phase named on the line.
        const int i = std::max(max_reflt - n, 0) + 1;
        A.IREFS(i, p) = Reflection_Terms::Encode_Reflection({ph, 1, r.h, r.k, r.l});
        A.FOBS(i, p) = r.F2;
        // Zero, tiny and negative sigmas are replaced before anything uses them, because the
        // weight below divides by sigma.
        if (r.sigma < 1e-8f) r.sigma = 2.0f;
        A.SIGM(i, p) = r.sigma;
        A.IHKL(i, p) = r.m;
        A.Code_ph(i, p) = static_cast<char>(multiphase ? r.phase : ph);
        A.IWW(i, p) = j;
        // By Bragg's law 2d/lambda is 1/sin(theta), so this is 1/sin^2(theta): d = 2 and lambda =
        // 2 give 4. The next line stores sin(theta)/lambda, here 0.25.
        A.REFS(i, 3, p) = 4.0f * (r.d / r.lambda) * (r.d / r.lambda);
        A.REFS(i, 4, p) = 0.5f / r.d;
        A.REFS(i, 5, p) = r.lambda;
        // In these slots the six arrays from HALFG to DL_I carry values of the file line as read;
        // HALFL, for example, holds the d-spacing.
        A.HALFG(i, p) = r.c7;
        A.HALFL(i, p) = r.d;
        A.ALFI(i, p) = r.c9;
        A.BETI(i, p) = r.beta;
        A.SL_I(i, p) = r.c12;
        A.DL_I(i, p) = r.c13;
        A.extraSXinfo(i, p).Set("");
        // The code is 1 for a used reflection, 0 for an excluded one and -1 for one that the space
        // group forbids in a magnetic phase. The sums test for nonzero, so -1 still counts.
        int code = 1;
        const ORBX_Hkl::Int3 hkl{r.h, r.k, r.l};
        const auto first_line = [&](const char* tail) {
          out.Out("(a,3i4,a,f12.2,a,f12.2,a,i2,a)", " -> Reflection: (", r.h, r.k, r.l,
                  ") with intensity:", r.F2, "(", r.sigma, ")  of set ", j, tail);
        };
        if ((jbt == Phase_Job::Crystal_Structure || jbt == Phase_Job::Rigid_Body ||
             jbt == Phase_Job::Nuclear_Magnetic) &&
            ORBX_Hkl::Hkl_Absent(hkl, group)) {
          if (magnetic) {
            code = -1;
          } else {
            code = 0;
            first_line(" is forbidden (excluded)");
          }
        }
        // This test comes last and overrides the -1 of a magnetic phase. The excluded reflection
        // keeps its slot and its place in n; only the sums leave it out.
        if (r.lambda < pat.Lambda_min || r.lambda > pat.Lambda_max) {
          code = 0;
          first_line(" is excluded");
          out.Out("(a,f8.5)",
                  "    because it is outside then considered wavelength range. Observed Lambda =",
                  r.lambda);
        }
        A.ICOD(i, p) = code;
        // With RMub 3 and sigma 10, an F2 of 30 is counted with w = 9, while 29 is not.
        if (r.F2 >= pp.RMub * r.sigma && code != 0) {
          const float w = (r.F2 / r.sigma) * (r.F2 / r.sigma);
          st.SumF2 += r.F2;
          st.SumF2w += w;
          st.Sum_Variance += r.sigma * r.sigma;
          ++st.Nobserv;
          if (r.m == 0) {
            st.SumF2_Fund += r.F2, st.SumF2w_Fund += w, ++st.Nobserv_Fund;
          } else {
            st.SumF2_Sat += r.F2, st.SumF2w_Sat += w, ++st.Nobserv_Sat;
          }
        }
      }
      File_Units::Close(unit);
    }
  }
  st.NREF_INT = n;
  // n includes the reflections of earlier phases, so a later phase that reads nothing itself still
  // passes when they hold some.
  if (n < 1) {
    Run_Services::Observer().Screen(
        " No reflection read: Probably the format given in the INT file is wrong");
    Run_Services::Fatal_Stop(" Zero reflections!! ");
  }
  st.NREF_INT = n - n0;
  // The walk starts at the slot filled last and covers this phase alone: with max_reflt 1000, n0
  // 200 and n 500 it visits slots 501 to 800. The clamp at zero protects the square root when a
  // negative RMub lets a negative F2 through.
  for (int i = std::max(max_reflt - n, 0) + 1, k = 0; k < st.NREF_INT; ++i, ++k) {
    const float F2 = A.FOBS(i, p);
    if (F2 >= pp.RMub * A.SIGM(i, p) && A.ICOD(i, p) != 0) {
      const float r = std::sqrt(std::max(F2, 0.0f));
      st.SumF += r;
      (A.IHKL(i, p) == 0 ? st.SumF_Fund : st.SumF_Sat) += r;
    }
  }
  // No observed reflection leaves a mean variance of 0, not a division by 0.
  st.Mean_Variance = st.Nobserv > 0 ? st.Sum_Variance / static_cast<float>(st.Nobserv) : 0.0f;
  // The test on Mean_Variance keeps a phase without observed reflections out of the divisions.
  if (pat.IWGT == Weight_Scheme::Maximum_Likelihood && st.Mean_Variance > 0.0f) {
    st.SumF2w /= st.Mean_Variance;
    if (phase.Nvk != 0) {
      st.SumF2w_Fund /= st.Mean_Variance;
      st.SumF2w_Sat /= st.Mean_Variance;
    }
  }
  out.Out("(a,f4.1,a)", " -> Reflections included only when F2>", pp.RMub, "* sF2");
  out.Out("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", st.Nobserv,
          " -> Total Number of reflections: ", n);
  out.Out("(a,f12.1,a,f12.1,a,f12.1)", " -> SumF:", st.SumF, " SumF2:", st.SumF2, " SumF2w:",
          st.SumF2w);
  out.Empty();
  out.Line(" => Weighting Scheme:");
  if (pat.IWGT == Weight_Scheme::Maximum_Likelihood) {
    out.Line(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    out.Out("(a,f12.1)", "    Mean Variance for unit Weighting:", st.Mean_Variance);
  } else if (pat.IWGT == Weight_Scheme::Unit) {
    out.Line(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    out.Empty();
  } else {
    out.Line(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
    out.Empty();
  }
}

void Read_Laue_Raw_Intensities(int p, int ph) {
  Read_Laue_Raw_Intensities(Data_Model::Records(), p, ph);
}

}  // namespace Laue_Intensities
