// The editor's resolution-file template read from a file as the form's
// Load and the Simple Calculation Template read it: the IRESO of its first
// line (Read_Irf_Ireso, and the form's reading of the file's first line,
// which must agree), then the template for that IRESO from the file's
// lines.  A refused count of points lies on a line of the file; a
// template read keeps at most 60 points and 2 rows.
#include <cstdlib>

#include "fuzz_support.h"
#include "zintor/zintor_files.h"
#include "zintor/zintor_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".irf");
  const std::optional<int> ireso = Zintor::Read_Irf_Ireso(file.Path());
  const std::vector<std::string> lines = Zintor::Read_File_Lines(file.Path());
  const std::optional<int> form_ireso =
      lines.empty() ? 0 : Zintor::Irf_Ireso_Of_Line(lines.front().substr(0, 150));
  if (ireso != form_ireso) std::abort();
  if (!ireso) return 0;
  const std::optional<Zintor::Irf_Template> t = Zintor::Irf_Template_From_Lines(lines, *ireso);
  if (!t) {
    if (!lines.empty()) std::abort();
    return 0;
  }
  if (t->refused_line > static_cast<int>(lines.size()) || t->point_count < 0 ||
      t->point_count > Zintor::Irf_Max_Points || t->row_count < 0 ||
      t->row_count > Zintor::Irf_Max_Rows)
    std::abort();
  return 0;
}
