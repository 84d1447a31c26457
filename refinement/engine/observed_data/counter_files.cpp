// INSTR 1, 2 and 3: the counter files of the facility's two-axis
// diffractometers (QA7/QC9 pairs of counters and counts, the QB3 file of
// 400 cells, the QB3/QN5 file with its heading of angles).
#include <array>
#include <string>
#include <vector>

#include "observed_data_internal.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"

namespace Observed_Data::Detail {

namespace {

// Widths of the heading texts of INSTR 2 and 3.
constexpr std::size_t Date_Width = 80;
constexpr std::size_t Psd_Label_Width = 18, Psd_Code_Width = 10, Psd_Title_Listed = 72;

// INSTR 1: the range, then ten (counters, count) pairs a line.
bool Read_Qa7(Reading& r) {
  auto& pat = r.pattern;
  if (r.lines.Read_Free_Values(pat.Thmin, pat.Step, pat.Thmax) != 0) return r.Fail_Instr();
  if (!Set_Range_Points(r, 1.5f)) return false;
  if (Read_Counter_Pairs(r, "(10(i2,f6.0))", 10, pat.NPTS) != 0) return r.Fail_Instr();
  // A negative number of counters stays as read.
  if (!Counter_Variances(r, 1.0f, false)) return false;
  r.Write_Datt();
  return true;
}

// INSTR 2: five heading lines, then the first angle and 400 counts.
bool Read_Qb3_Cells(Reading& r) {
  constexpr int Cells = 400;
  constexpr float Cell_Step = 0.2f;
  auto& pat = r.pattern;
  r.List("  -> Parameters from *.dat file:");
  std::string date, title, line4, line5;
  if (r.Next(date) != 0) return r.Fail_Instr();
  r.List("");
  r.List("=> Date of experiment: " + ORBX_Kit::Padded_To_Width(date, Date_Width));
  int io = 0;
  if (r.Next(title) != 0 || r.lines.Read_Free_Values(io, pat.NUMOR) != 0) return r.Fail_Instr();
  r.state.DataSetNumber = 1;
  // The file has no temperature: the numor stands in its place.
  pat.TSAMP = static_cast<float>(pat.NUMOR);
  r.Write_Datt();
  r.Summary_Format("(a,i6,f8.2)", " -> Numor & Tsample: ", pat.NUMOR, pat.TSAMP);
  if (r.Next(line4) != 0 || r.Next(line5) != 0) return r.Fail_Instr();
  // The three texts at their full width, trailing blanks included.
  r.List_Format("(a,i7,a,a)", " => Numor: ", pat.NUMOR,
                " Title of experiment: ", ORBX_Kit::Padded_To_Width(title, Data_Line_Width));
  r.List_Format("(11x,a)", ORBX_Kit::Padded_To_Width(line4, Data_Line_Width));
  r.List_Format("(11x,a,a,i5)", ORBX_Kit::Padded_To_Width(line5, Data_Line_Width), "IO: ", io);

  if (!r.Check_Point_Limit(Cells)) return false;
  float theta = 0.0f;
  std::vector<Format_IO::In_Item> first;
  Format_IO::detail::add_in(first, theta);
  for (int i = 0; i < 10; ++i) Format_IO::detail::add_in(first, r.Y[static_cast<std::size_t>(i)]);
  if (r.lines.Read_Fixed(Format_IO::Parse("(f7.3,10f6.0)"), first, first.size()) != 0)
    return r.Fail_Instr();
  const std::span<float> rest = r.Y.subspan(10, Cells - 10);
  if (r.lines.Read_Fixed(Format_IO::Parse("(f7.3,9f6.0)"), ORBX_Data_Lines::Items_Of(rest), 10) !=
      0)
    return r.Fail_Instr();

  pat.Thmin = 2.0f * theta;
  pat.Step = Cell_Step;
  pat.NPTS = Cells;
  pat.Thmax = pat.Thmin + 79.8f;
  // The two end cells take their neighbours' counts.
  r.Y[0] = r.Y[1];
  r.Y[Cells - 1] = r.Y[Cells - 2];
  for (int i = 0; i < Cells; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    r.VAR[k] = r.Y[k];
    r.TXV[k] = pat.Thmin + static_cast<float>(i) * Cell_Step;
  }
  return true;
}

// INSTR 3: the heading of numor, temperature and angles, the number of
// points, ten (counters, count) pairs a line, the data-set number.
bool Read_Psd(Reading& r) {
  auto& pat = r.pattern;
  r.List("  -> Parameters from *.dat file:");
  std::string line;
  int nset = 0;
  if (r.Next(line) != 0 || Format_IO::Read(line, "(i5)", nset) != 0) return r.Fail_Instr();
  r.List_Format("(a,i5)", "     Nset:", nset);
  std::string label, code, title;
  if (r.Next(line) != 0 || Format_IO::Read(line, "(1x,a18,a10,a)", label, code, title) != 0)
    return r.Fail_Instr();
  r.List(ORBX_Kit::Padded_To_Width(label, Psd_Label_Width) + " " +
         ORBX_Kit::Padded_To_Width(code, Psd_Code_Width) + " " +
         ORBX_Kit::Padded_To_Width(title, Psd_Title_Listed));
  int k_value = 0;
  if (r.lines.Read_Free_Values(k_value, pat.NUMOR) != 0) return r.Fail_Instr();
  r.List_Format("(2i8)", k_value, pat.NUMOR);
  std::array<float, 12> v{};
  if (r.Next(line) != 0 || Format_IO::Read(line, "(f13.0,f9.0,10(1x,f8.3))", v) != 0)
    return r.Fail_Instr();
  r.List_Format("(f13.0,f9.0,1x,10(f8.3,1x))", v);
  pat.Thmin = v[2];
  pat.Step = v[8];
  pat.TSAMP = v[11];
  int npts = 0;
  if (r.Next(line) != 0 || Format_IO::Read(line, "(i4,a)", npts, title) != 0) return r.Fail_Instr();
  r.List_Format("(i4,1x,a)", npts, title);
  r.List_Format("(a,i6,f8.4)", " -> Numor & Tsample: ", pat.NUMOR, pat.TSAMP);
  r.Write_Datt(1, Format_IO::Write("(7f8.3,a)", v[9], v[10], v[3], v[4], v[5], v[6], v[7], title));
  r.Summary_Format("(a,i6,f8.2)", " => Numor & Tsample: ", pat.NUMOR, pat.TSAMP);
  if (!r.Check_Some_Points(npts) || !r.Check_Point_Limit(npts)) return false;
  pat.NPTS = npts;
  const long long lines = Nearest_Integer(static_cast<double>(static_cast<float>(npts) / 10.0f));
  r.List_Format("(a,i5)", " => Number of data lines: ", lines);
  r.List("");
  pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
  if (Read_Counter_Pairs(r, "(10(i2,f8.0))", 10, 10 * lines) != 0) return r.Fail_Instr();
  if (r.Next(line) != 0 || Format_IO::Read(line, "(i10)", r.state.DataSetNumber) != 0)
    return r.Fail_Instr();
  if (!Counter_Variances(r, 1.0f, true)) return false;
  return true;
}

}  // namespace

bool Read_Counter_File(Reading& r) {
  switch (r.pattern.INSTR) {
    case Data_Model::Data_Format::Counter_Qa7:
      return Read_Qa7(r);
    case Data_Model::Data_Format::Counter_Qb3:
      return Read_Qb3_Cells(r);
    default:
      return Read_Psd(r);
  }
}

}  // namespace Observed_Data::Detail
