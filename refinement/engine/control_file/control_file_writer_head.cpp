// The head of the written control file: title and chi-squared comment, the
// global flags and job lines in either layout, the weighting lines, the
// data-file and resolution-file names and the output flags.
#include <algorithm>
#include <cctype>

#include "control_file_writer_internal.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"

namespace Control_File::Writer {

namespace {

// Both callers test IWGT for User_Coefficients first, so this line appears just for patterns with
// that scheme. The coefficients count from 1. The line carries no pattern number, so its place
// among the weighting lines is what ties it to a pattern.
void Write_Weighting(Context& c, int p) {
  const WGHT_Record& w = c.arrays.WGHT(p);
  const auto& k = w.Coefficients;
  c.Put("(A,6F9.4,A)", "WGHT ", k[1], k[2], k[3], k[4], k[5], k[6],
        w.Refine ? "  refine" : "  fixed");
}

// Sequential_New goes out as Sequential and other values pass unchanged. The record itself keeps
// its code, so the mapping has to be applied in both layouts of the output flags.
int Rpa(const Global_Control& g) {
  return g.JCIL == Parameter_Output::Sequential_New ? Parameter_Output::Sequential : g.JCIL;
}

// In sequential mode the multi-pattern layout names the next file of the series: a stored
// "run_009" with extension ".dat" is written as "run_010.dat". The front-end state is not
// advanced, so writing the file twice gives the same name.
std::string Data_File(const Context& c, int p) {
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  std::string code(Trim_Right(fe.data_name[p]));
  if (fe.sequential_mode == 1 && fe.multi_pattern && !c.single) code = Next_Data_Code(code);
  return code + std::string(Trim_Right(fe.data_ext[p]));
}

void Write_Single_Flags(Context& c) {
  const Global_Control& g = c.g();
  const Pattern_Record& r = c.pat(1);
  c.Put("(A,A)", "!Job Npr Nph Nba Nex Nsc Nor Dum",
        " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // The background count and Aut come from the context, not from the records, because their
  // written values can differ from the stored ones. The 19 items must keep the order of the
  // heading words above.
  c.Put("(19I4)", r.JOBTYP, r.NPROF, g.NPHASE, c.nbckgd[1], r.NEXCRG, r.NSCAT, r.NORI, g.IDUM,
        r.IWGT, r.ILOR, g.IASG, r.IRESO, r.ISTEP, g.NRELL, g.ICRYG, r.IXUNIT, r.ICORR,
        g.Opt ? 1 : 0, c.aut);
  if (r.IWGT == Data_Model::Weight_Scheme::User_Coefficients) Write_Weighting(c, 1);
}

void Write_Multi_Flags(Context& c) {
  const Global_Control& g = c.g();
  std::vector<int> used;
  std::vector<float> weights;
  for (int p = 1; p <= c.npatt; ++p) {
    used.push_back(c.pat(p).Pattern_Used);
    weights.push_back(c.pat(p).W_PAT);
  }
  // The flags start in column 19 (7 + 5 + 6 columns before them) and take two columns each. The
  // remark is added after trimming, so it follows the last flag directly.
  const std::string list =
      Padded_To_Width(Format_IO::Write("(A,I5,6X,90I2)", "NPATT  ", c.npatt, used), 256);
  c.Line(std::string(Trim_Right(list)) + " <- Flags for patterns (1:refined, 0: excluded)");
  c.Put("(A,90F6.3)", "W_PAT  ", weights);
  c.Line("!Nph Dum Ias Nre Cry Opt Aut");
  c.Put("(17I4)", g.NPHASE, g.IDUM, g.IASG, g.NRELL, g.ICRYG, g.Opt ? 1 : 0, c.aut);
  // Each heading word covers one I4 column. Field_Name looks up a refused value by its column in
  // the nearest heading above, so a change to the format needs the same change here.
  c.Put("(A,A)", "!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int p = 1; p <= c.npatt; ++p) {
    const Pattern_Record& r = c.pat(p);
    c.Put("(14I4,A,I2)", r.JOBTYP, r.NPROF, c.nbckgd[p], r.NEXCRG, r.NSCAT, r.NORI, r.IWGT, r.ILOR,
          r.IRESO, r.ISTEP, r.IXUNIT, r.ICORR, r.Anm, r.Int_Flag ? 1 : 0, "  !-> Patt#:", p);
  }
  c.Line("!");
  // Weighting lines wait until the flag lines of all patterns are out, then follow in pattern
  // order, unlike the single layout, which puts its one line directly under the flags.
  for (int p = 1; p <= c.npatt; ++p)
    if (c.pat(p).IWGT == Data_Model::Weight_Scheme::User_Coefficients) Write_Weighting(c, p);
  c.Line("!File names of data(patterns) files");
  for (int p = 1; p <= c.npatt; ++p) c.Line(Data_File(c, p));
}

void Write_Output_Flags(Context& c) {
  const Global_Control& g = c.g();
  if (c.single) {
    const Pattern_Record& r = c.pat(1);
    c.Put("(A,A)", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    c.Put("(17I4)", r.IOT, r.IPL, r.IPC, g.MAT, g.NXT, r.LST1, r.LST2, r.LST3, g.NLIN, r.PL_PRF,
          r.INSTR, Rpa(g), g.JSY, r.JLKH, r.JFOU, g.ISHOR, r.IANALY);
    // The name line exists just for this value of IOT. In the multi-pattern layout it stands
    // directly under the flags of its own pattern, before those of the next.
    if (r.IOT == Point_Output::Decomposition_Named) {
      c.Line("!  File name (or filecode) of the *.spr file containing profile points information");
      c.Line(Padded_To_Width(r.Spr_File, Pattern_Record::File_Name_Width));
    }
    return;
  }
  // Here the global flags get one line of their own, and the pattern flags follow with one line
  // per pattern; the single layout mixes both in one line of 17.
  c.Line("!Mat Pcr NLI Rpa Sym Sho");
  c.Put("(6I4)", g.MAT, g.NXT, g.NLIN, Rpa(g), g.JSY, g.ISHOR);
  c.Line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
  for (int p = 1; p <= c.npatt; ++p) {
    const Pattern_Record& r = c.pat(p);
    c.Put("(11I4,A,I2)", r.IOT, r.IPL, r.IPC, r.LST1, r.LST2, r.LST3, r.PL_PRF, r.INSTR, r.JLKH,
          r.JFOU, r.IANALY, "  !-> Patt#:", p);
    if (r.IOT == Point_Output::Decomposition_Named) {
      c.Line("!  File name of the *.spr file containing profile points information");
      c.Line(Padded_To_Width(r.Spr_File, Pattern_Record::File_Name_Width));
    }
  }
}

}  // namespace

std::string Next_Data_Code(std::string_view code) {
  const std::size_t under = code.rfind('_');
  // Without an underscore the whole code is taken as the number, so "0099" becomes "0100".
  const std::size_t from = under == std::string_view::npos ? 0 : under + 1;
  const std::string_view digits = Trim_Right(code.substr(from));
  // "run_", "run_a1" and a number of ten or more digits come back unchanged. The limit of nine
  // digits also keeps std::stoll from overflowing.
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::isdigit(ch); }))
    return std::string(code);
  const long long next = std::stoll(std::string(digits)) + 1;
  // The number keeps the width it had, so that a series numbered with
  // leading zeros stays in the order of its names.
  std::string number = std::to_string(next);
  // For "009" the sum gives "10", one character short, so one zero is put in front. "99" gives
  // "100", which is already longer and is left to grow.
  if (number.size() < digits.size()) number.insert(0, digits.size() - number.size(), '0');
  return std::string(code.substr(0, from)) + number;
}

void Write_Head(Context& c) {
  const Global_Control& g = c.g();
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  c.Line(Trim_Right(g.Title));
  // A zero or negative value leaves the comment line out.
  if (g.Chi2_Final > 0.0f)
    c.Put("(A,G14.4)", "! Current global Chi2 (Bragg contrib.) = ", g.Chi2_Final);
  if (c.single) {
    c.Line("! Files => DAT-file: " + std::string(Trim_Right(fe.data_name[1])) +
           std::string(Trim_Right(fe.data_ext[1])) +
           ",  PCR-file: " + std::string(Trim_Right(fe.pcr_code)));
    Write_Single_Flags(c);
  } else {
    Write_Multi_Flags(c);
  }
  c.Line("!");
  // Both layouts share this part. A pattern without a resolution file gets no line at all, and the
  // comment above each name tells which pattern it belongs to.
  for (int p = 1; p <= c.npatt; ++p)
    if (c.pat(p).IRESO != Data_Model::Resolution_Kind::None) {
      c.Put("(A,I3)", "!  Resolution file for Pattern# ", p);
      c.Line(Trim_Right(c.pat(p).irf_name));
    }
  Write_Output_Flags(c);
  c.Line("!");
}

}  // namespace Control_File::Writer
