// The global-optimisation counts, the global linear restraints, the ".sym"
// and ".rpa" files with the header block of the run, and the input/output
// options.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_time.h"
#include "engine/run_setup/run_conditions.h"
#include "run_conditions_internal.h"
#include "text_math/format_io.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern;

namespace {

// Lists the run's global settings in two stages and, if asked, opens and fills two side files.
// Write_Global_Counts reports the search or annealing parameter count and each linear restraint as
// an equation, and stops the run when that count is zero. Write_Output_Options opens run files 3
// and 4 first, then writes into them, and last lists the chosen outputs. All values come from the
// shared engine records, so the pattern set-up that fills those records has to run before it.
constexpr std::size_t Equation_Width = 256;

// "c * Par(n) +" for every coefficient, the last "+" turned into "->",
// then the target and its deviation.
std::string Restraint_Equation(const Data_Model::Linear_Restraint& r) {
  // Each term takes 21 columns (8 + 7 + 3 + 3). Coefficients 1 and -1 on parameters 3 and 4 with
  // target 0 and deviation 0.01 give "  1.0000 * Par(  3) + -1.0000 * Par(  4) ->   0.00000+/-
  // 0.01000".
  std::string buffer;
  // Terms are counted from 1, and the cap keeps the index inside the coefficient and parameter
  // arrays when N_Terms is larger.
  for (int j = 1; j <= std::min(r.N_Terms, Data_Model::Max_Restraint_Terms); ++j)
    buffer += Format_IO::Write("(f8.4,a,i3,a)", r.Coefficient[j], " * Par(", r.Parameter[j], ") +");
  // The padding puts a blank behind the last "+", so the two-character replacement below has both
  // characters to overwrite.
  buffer = ORBX_Kit::Padded_To_Width(buffer, Equation_Width);
  // With no terms the buffer is blank, the search finds nothing, and only the target and its
  // deviation are returned.
  const std::size_t last = buffer.find_last_not_of(' ');
  if (last != std::string::npos) buffer.replace(last, 2, "->");
  return std::string(ORBX_Kit::Trim_Right(buffer)) +
         Format_IO::Write("(f10.5,a,f10.5)", r.Value, "+/-", r.Sigma);
}

// Needs run file 4 to be open already, which Write_Output_Options sees to before calling. The REM
// rows carry the column labels of the rows after them, so a label row and its format must be
// changed together.
void Write_Rpa_Header(Data_Model::Engine_Records& R) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  const int u = Run_Services::Run_File_Unit(4);
  const auto put = [u](std::string_view format, const auto&... a) {
    File_Units::Write(u, format, a...);
  };
  put("(a,a)", "TITL ", Listed_Title(R));
  put("(a,a)", "FILES => PCR-file : ", std::string(ORBX_Kit::Trim_Right(fe.pcr_code)));
  // Names are padded to one fixed width, so each name starts at a predictable column of the FILES
  // row.
  std::vector<std::string> names;
  for (int p = 1; p <= Patterns(); ++p)
    names.push_back(
        ORBX_Kit::Padded_To_Width(fe.data_name[p], Run_Services::Front_End_State::Path_Width));
  put("(a,20a)", "FILES => DAT-files: ", names);
  put("(a,a)", "DATE & TIME ",
      ORBX_Kit::Padded_To_Width(Run_Services::Run_Time().date_text,
                                Run_Services::Run_Time_State::Date_Text_Width));
  put("(a)", "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  put("(a,5(i5,3x))", "GLB1 ", g.NPHASE, g.IDUM, g.IASG, g.NRELL, g.ICRYG);
  put("(a)", "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  for (int p = 1; p <= Patterns(); ++p) {
    const auto& r = Pattern(R, p);
    put("(a,6(i5,3x))", "GLB1 ", r.JOBTYP, r.NPROF, r.NBCKGD, r.NEXCRG, r.NSCAT, r.NORI);
  }
  put("(a)", "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int p = 1; p <= Patterns(); ++p) {
    const auto& r = Pattern(R, p);
    put("(a,6(i5,3x))", "GLB2 ", r.IWGT, r.ILOR, r.IRESO, r.ISTEP, r.IXUNIT, r.ICORR);
  }
  // This table mixes values of the pattern with global ones (MAT, NXT, NLIN), which therefore
  // repeat on each pattern's row.
  put("(a,a)", "REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
  for (int p = 1; p <= Patterns(); ++p) {
    const auto& r = Pattern(R, p);
    put("(a,10(i4,2x))", "OUT1 ", r.IOT, r.IPL, r.IPC, g.MAT, g.NXT, r.LST1, r.LST2, r.LST3, g.NLIN,
        r.PL_PRF);
  }
  put("(a,a)", "REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
  for (int p = 1; p <= Patterns(); ++p) {
    const auto& r = Pattern(R, p);
    put("(a,7(i4,2x))", "OUT2 ", r.INSTR, g.JCIL, g.JSY, r.JLKH, r.JFOU, g.ISHOR, r.IANALY);
  }
  // From here the same options are written again, now with the global values on one row and the
  // pattern values on rows of their own. The tags OUT1 and OUT2 thus occur with two layouts, and
  // only the REM row above tells which one applies.
  put("(a)", "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  put("(a,6(i4,2x))", "OUT1 ", g.MAT, g.NXT, g.NLIN, g.JCIL, g.JSY, g.ISHOR);
  put("(a)", "REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int p = 1; p <= Patterns(); ++p) {
    const auto& r = Pattern(R, p);
    put("(a,6(i4,2x))", "OUT2 ", r.IOT, r.IPL, r.IPC, r.LST1, r.LST2, r.LST3);
  }
  put("(a)", "REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  for (int p = 1; p <= Patterns(); ++p) {
    const auto& r = Pattern(R, p);
    put("(a,5(i4,2x))", "OUT3 ", r.PL_PRF, r.INSTR, r.JLKH, r.JFOU, r.IANALY);
  }
}

}  // namespace

void Write_Global_Counts(Data_Model::Engine_Records& R) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  if (g.ICRYG == Data_Model::Run_Kind::Monte_Carlo) {
    Both("(a,i3,a)", " => Montecarlo search for a number of ", g.NRELL, " parameters");
    // The count is written before the stop, so the listing still shows the zero that caused it.
    if (g.NRELL == 0) Stop("Montecarlo search for 0 parameters???");
  }
  if (g.NLIN > 0) {
    Out("(/,a,/)", " ==>  GLOBAL LINEAR RESTRAINTS");
    Out("(a,i2,a)", " =>  A set of ", g.NLIN, " linear restraints have been provided:");
    // The heading above gives NLIN as stored, while the loop ends at N_LINC, the last restraint it
    // may index.
    for (int k = 1; k <= std::min(g.NLIN, Data_Model::N_LINC); ++k) {
      const Data_Model::Linear_Restraint& r = g.Linear_Restraints[k];
      Out("(a,a,a,i3,a)", "    Restraint named: ",
          ORBX_Kit::Padded_To_Width(r.Identifier, Data_Model::Linear_Restraint::Identifier_Width),
          " with ", r.N_Terms, " coefficients");
      Out_Line(Restraint_Equation(r));
    }
  }
  if (g.ICRYG == Data_Model::Run_Kind::Simulated_Annealing) {
    Both("(a,i3,a)", " => Simulated Annealing for a number of ", g.NRELL, " parameters");
    if (g.NRELL == 0) Stop("Simulated Annealing for 0 parameters???");
  }
}

void Write_Global_Counts() { Write_Global_Counts(Data_Model::Records()); }

void Write_Output_Options(Data_Model::Engine_Records& R) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  // Any positive JSY opens file 3, but the title goes into it only when JSY is exactly 1; a JSY of
  // 2 leaves that to later writers.
  if (g.JSY > 0) {
    Run_Services::Open_Run_File(R, 3, 0, 0);
    // Both opens report through the same Run_Files() state, so the result is tested directly after
    // each one.
    if (Run_Services::Run_Files().open_error != 0) Stop_After_Open();
  }
  if (Data_Model::Rpa_File(g.JCIL)) {
    Run_Services::Open_Run_File(R, 4, 0, 0);
    if (Run_Services::Run_Files().open_error != 0) Stop_After_Open();
  }
  Out("(/,a,/)", " ==> INPUT/OUTPUT OPTIONS:");
  if (g.JSY == 1) File_Units::Write(Run_Services::Run_File_Unit(3), "(1x,a)", Listed_Title(R));
  if (Data_Model::Rpa_File(g.JCIL)) Write_Rpa_Header(R);
  if (g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement) {
    for (int p = 1; p <= Patterns(); ++p) {
      const Data_Model::Pattern_Record& r = Pattern(R, p);
      // Patterns of integrated intensities have none of these profile outputs to list.
      if (r.Int_Flag) continue;
      if (r.IOT != Data_Model::Point_Output::None)
        Out_Line(" => Output Obs and Calc intensities on last cycle");
      if (r.IPL == 1) Out_Line(" => Generate line printer plot");
      // IPL can be 2 without the user's choice: Write_Background_Kind sets it for a
      // Fourier-filtered background. The pattern conditions must therefore be written before these
      // options.
      if (r.IPL == 2) Out_Line(" => Generate bacground file *.bac");
      if (r.IPL == 3) Out_Line(" => Difference curve in file *.bac ");
      if (r.PL_PRF != Data_Model::Profile_File::None) Out_Line(" => Generate file *.PRF for plot");
      if (r.IPC != 0) Out_Line(" => Output Integrated Intensities");
      if (r.LST1 != 0) Out_Line(" => Print reflection list");
    }
  }
  if (g.MAT != 0 && g.NREF_Count > 1) Out_Line(" => Output Correlation Matrix");
  if (g.NXT != 0) Out_Line(" => Generate new input file *.PCR");
}

void Write_Output_Options() { Write_Output_Options(Data_Model::Records()); }

}  // namespace Run_Setup
