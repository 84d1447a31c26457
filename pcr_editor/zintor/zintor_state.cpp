// The editor's state, names and command texts, and the model's defaults
// and text.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/init_globals.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "zintor/zintor_files.h"
#include "zintor_internal.h"

namespace Zintor {

Editor_State& Editor() {
  static Editor_State state;
  return state;
}

Data_Model::Engine_Records& Document() {
  static const std::unique_ptr<Data_Model::Engine_Records> document =
      std::make_unique<Data_Model::Engine_Records>();
  return *document;
}

std::string& Code() { return Run_Services::Front_End().pcr_code; }

std::string Code_Of_Argument(std::string_view argument) {
  std::string a(argument.substr(0, 250));
  const std::size_t slash = a.find_last_of("/\\");
  if (slash != std::string::npos) a.erase(0, slash + 1);
  const std::size_t dot = a.find('.');
  if (dot != std::string::npos) a.erase(dot);
  return a;
}

std::string With_Extension_If_Undotted(std::string name, std::string_view extension) {
  if (name.find_last_of('.') == std::string::npos) name += extension;
  return name;
}

std::string Up_To_Last_Dot(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string Up_To_Last_Separator(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

std::vector<std::string> Command_Words(std::string_view text) { return OS::Command_Words(text); }

std::vector<std::string> Read_File_Lines(const std::string& name, std::size_t width) {
  std::vector<std::string> lines;
  const int unit = File_Units::Open_For_Reading(name);
  if (unit <= 0) return lines;
  std::string line;
  while (File_Units::Read_Line(unit, line) == 0) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > width) line.resize(width);
    lines.push_back(line);
  }
  File_Units::Close(unit);
  return lines;
}

void Reset_Pcr_Defaults() {
  Data_Model::Global_Control& g = Data_Model::Global(Document());
  const std::string title = g.Title;
  const int patterns = g.NPATT;
  const bool aut = g.Aut;
  const bool single = g.Single_Pattern_Layout;
  // A new document or a file opened starts from nothing of the last one,
  // the fields a reading keeps included.
  Run_Setup::Init_Fresh_Records(Document());
  g.Title = title;
  g.NPATT = patterns;
  g.Aut = aut;
  g.Single_Pattern_Layout = single;
  Run_Services::Run_Files().open_error = 0;
  Run_Services::Run_Files().open_message.clear();
}

namespace {

// The lines the writer reports while it writes (why a text that would not
// read back was not written).
class Writer_Report : public Run_Services::Run_Observer {
 public:
  void Screen(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

}  // namespace

std::string Render_Model(bool* written, std::string* report) {
  // The writing works on a copy of the document (its codes decoded and
  // numbered), so that the text of a model does not depend on how often it
  // was written.  The file is "<code>.pcr" whatever its update option (Pcr)
  // says: that option is the run's.
  const auto work = std::make_unique<Data_Model::Engine_Records>(Document());
  Data_Model::Global_Control& g = work->Global;
  // The chi-squared the file was read with, written again (none when it had none).
  g.Chi2_Final = g.Previous_Chi2 == Data_Model::Global_Control::Chi2_Not_Read ? 0.0f : g.Previous_Chi2;
  Run_Setup::Decode_Codewords(*work);
  // A box ticked in the dialogs gives its value the code 1.0, a
  // multiplier without a parameter number, which a file that numbers its
  // codes itself (Aut off) would write as fixed: it takes the next number.
  if (!g.Aut) Run_Setup::Number_Unnumbered_Codes(*work);
  std::string text = Control_File::Render_Pcr_File(*work);
  if (written) {
    Writer_Report writer_report;
    const Run_Services::Observer_Scope scope(writer_report);
    std::vector<Typed_Line> used;
    *written = Control_File::Write_Pcr_Text_As(*work, ".pcr",
                                               With_Typed_Lines(text, Editor().typed_lines, &used));
    if (*written) Editor().typed_lines = std::move(used);
    if (report)
      for (const std::string& line : writer_report.lines) *report += line + "\r";
  }
  return text;
}

std::string Model_Text() { return Render_Model(nullptr, nullptr); }

bool Model_Changed() {
  const Editor_State& e = Editor();
  if (e.baseline.empty()) return e.new_data || Data_Model::Global(Document()).NPATT > 0;
  return Model_Text() != e.baseline;
}

bool Write_Back_Due() {
  const Editor_State& e = Editor();
  return (!e.saved && !e.file_replaced) || Model_Changed();
}

}  // namespace Zintor
