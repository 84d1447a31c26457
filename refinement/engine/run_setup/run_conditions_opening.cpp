// The opening of the run set-up: reference tables, codewords, the data-file
// lines and the auxiliary input files of each pattern (the numerical
// profile file and the intensity-correction file).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/setup_base/codewords.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "run_conditions_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/format_io.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern;
using Data_Model::Pattern_Record;

namespace {

constexpr std::size_t Dat_Line_Width = 132;

// A reading fault of an auxiliary file ends the run naming file and line
// (the run-time would end it without either).
Setup_Stop Reading_Fault(const ORBX_Data_Lines::Line_Source& lines) {
  const std::string name = File_Units::Unit_File_Name(lines.Unit());
  File_Units::Close(lines.Unit());
  return {{}, " => Error reading the file " + name + " at line " + std::to_string(lines.Line())};
}

Setup_Stop Closing_Stop(int unit, std::string text) {
  File_Units::Close(unit);
  return {{}, std::move(text)};
}

std::string Dat_Line(Data_Model::Engine_Records& R, int p) {
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  std::string name(ORBX_Kit::Trim_Right(fe.data_name[p]));
  if (name.empty()) name = " ";
  const std::string_view ext = ORBX_Kit::Trim_Left(ORBX_Kit::Trim_Right(fe.data_ext[p]));
  const std::string line =
      Format_IO::Write("(a,a,t40,a,f7.4)", " => DAT file code: ", name + std::string(ext),
                       " -> Relative contribution:", Pattern(R, p).W_PAT);
  return ORBX_Kit::Padded_To_Width(line, Dat_Line_Width);
}

}  // namespace

void Setup_Opening(Data_Model::Engine_Records& R) {
  ORBX_Element_Data::Fill_Element_Table();
  ORBX_Element_Data::Fill_Anomalous_Table();
  ORBX_Element_Data::Fill_Xray_Formfactor_Table();
  ORBX_Element_Data::Fill_Magnetic_Formfactor_Tables();
  Decode_Codewords(R);
  Make_Codewords(R);
  for (int p = 1; p <= Patterns(); ++p) Both_Lines(Dat_Line(R, p));
  Sum_Line(" => Title:" + Listed_Title(R));
}

void Setup_Opening() { Setup_Opening(Data_Model::Records()); }

void Setup_Pattern_Files(Data_Model::Engine_Records& R, int p, Setup_Context& context) {
  const Pattern_Record& r = Pattern(R, p);
  // The table is wanted by the pattern's default profile or by a phase of
  // its own Npr 8 (which had a profile of zero everywhere: the scale ended
  // the run on a singular matrix).
  bool numerical = r.NPROF == Data_Model::Profile::Numerical;
  for (int ph = 1; ph <= Data_Model::Global(R).NPHASE; ++ph) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
    numerical = numerical ||
                (pp.Phase_Contributes != 0 && pp.Npr == Data_Model::Profile::Numerical);
  }
  if (numerical && !context.numerical_profile_read) {
    Stop_If(Read_Numerical_Profile(R, p));
    context.numerical_profile_read = true;
  }
  if (r.ICORR != 0) Stop_If(Read_Intensity_Corrections(R, p));
}

void Setup_Pattern_Files(int p, Setup_Context& context) {
  Setup_Pattern_Files(Data_Model::Records(), p, context);
}

Setup_Result Read_Numerical_Profile(Data_Model::Engine_Records& R, int p) {
  Run_Services::Open_Run_File(R, 20, p, 0);
  if (Run_Services::Run_Files().open_error != 0) return Open_Failure();
  ORBX_Data_Lines::Line_Source lines(Run_Services::Run_File_Unit(20), 0);
  std::string title;
  if (lines.Next(title) != 0) return Reading_Fault(lines);
  int points = 0, columns = 0;
  if (lines.Read_Free_Values(points, columns) != 0) return Reading_Fault(lines);
  if (points > Data_Model::Max_Profile_Abscissas)
    return Closing_Stop(lines.Unit(), " => Too many points in numerical profile!");
  // The profile calculation tabulates up to Max_Profile_Columns columns;
  // each point is one record of 1 + 2 columns values, so a larger count is
  // refused before its records are sized.
  if (columns > Data_Model::Max_Profile_Columns)
    return Closing_Stop(lines.Unit(), " => Too many columns in numerical profile!");
  points = std::max(points, 0);
  columns = std::max(columns, 0);
  Data_Model::Tabulated_Profile_Record t;
  t.Columns = columns;
  t.Abscissas = points;
  std::vector<float> header(static_cast<std::size_t>(columns));
  if (columns > 0 && lines.Read_Free(ORBX_Data_Lines::Items_Of(std::span<float>(header))) != 0)
    return Reading_Fault(lines);
  for (int j = 1; j <= columns; ++j) t.Two_Theta[j] = header[static_cast<std::size_t>(j - 1)];
  // Per column the profile value and a second value, which the profile
  // calculation does not use.
  std::vector<float> row(1 + 2 * static_cast<std::size_t>(columns));
  const auto items = ORBX_Data_Lines::Items_Of(std::span<float>(row));
  for (int i = 1; i <= points; ++i) {
    if (lines.Read_Free(items) != 0) return Reading_Fault(lines);
    t.U[i] = row[0];
    for (int j = 1; j <= columns; ++j) t.Value(i, j) = row[2 * static_cast<std::size_t>(j) - 1];
  }
  File_Units::Close(lines.Unit());
  Data_Model::Profile_Table(R) = t;
  return std::nullopt;
}

Setup_Result Read_Numerical_Profile(int p) {
  return Read_Numerical_Profile(Data_Model::Records(), p);
}

Setup_Result Read_Intensity_Corrections(Data_Model::Engine_Records& R, int p) {
  Run_Services::Open_Run_File(R, 21, p, 0);
  if (Run_Services::Run_Files().open_error != 0) return Open_Failure();
  const int unit = Run_Services::Run_File_Unit(21);
  ORBX_Data_Lines::Line_Source lines(unit, 0);
  std::string title;
  if (lines.Next(title) != 0) return Reading_Fault(lines);
  Data_Model::Intensity_Correction& c = Pattern(R, p).Correction;
  const int icorr = Pattern(R, p).ICORR;
  if (icorr == 1) {
    c.Entries = 0;
    for (int k = 1; k <= Data_Model::Max_Correction_Entries; ++k) {
      float first = c.First_Column[k], second = c.Second_Column[k];
      const int ios = lines.Read_Free_Values(first, second);
      if (ios < 0) break;
      // A record that does not read as two numbers still counts as an
      // entry; it keeps the values it had.
      if (ios == 0) {
        c.First_Column[k] = first;
        c.Second_Column[k] = second;
      }
      c.Entries = k;
    }
  } else if (icorr == 2) {
    int kind = 0, further = 0, n = 0;
    if (lines.Read_Free_Values(kind, further, n) != 0) return Reading_Fault(lines);
    // The table holds Max_Correction_Entries entries: a larger count is a
    // file the table cannot take, refused rather than written past.
    if (n > Data_Model::Max_Correction_Entries)
      return Closing_Stop(unit, " => Too many entries (" + std::to_string(n) +
                                    ") in the intensity-correction file " +
                                    File_Units::Unit_File_Name(unit));
    n = std::max(n, 0);
    c.Layout_Kind = kind;
    c.Further = further;
    c.Entries = n;
    if ((kind == 1 || kind == 2) && n > 0) {
      // One read of all N values (kind 1) or pairs (kind 2, second column
      // first), over as many lines as they take.
      std::vector<float> v(static_cast<std::size_t>(kind == 1 ? n : 2 * n));
      if (lines.Read_Free(ORBX_Data_Lines::Items_Of(std::span<float>(v))) != 0)
        return Reading_Fault(lines);
      for (int k = 1; k <= n; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        if (kind == 1) {
          c.Second_Column[k] = v[i];
        } else {
          c.Second_Column[k] = v[2 * i];
          c.First_Column[k] = v[2 * i + 1];
        }
      }
    }
  }
  File_Units::Close(unit);
  return std::nullopt;
}

Setup_Result Read_Intensity_Corrections(int p) {
  return Read_Intensity_Corrections(Data_Model::Records(), p);
}

}  // namespace Run_Setup
