// The file the writer replaces: the text is first read back by the
// control-file reader, then written whole under a temporary name in the
// same directory and renamed over the old file only when every line is
// written and the file is closed.  A text the reader refuses (a value too
// wide for its field, written as asterisks or run into the field before
// it) keeps the old control file and goes to "<code>.new", and the listing
// names the field.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file.h"
#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "text_math/file_units.h"
#include "text_math/read_back_guard.h"

namespace Control_File {

namespace {

namespace guard = Read_Back_Guard;

bool Is_Heading(const std::string& line) {
  if (line.empty() || line[0] != '!') return false;
  for (char ch : line)
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
  return false;
}

}  // namespace

namespace Writer {

std::string Field_Name(std::span<const std::string> lines, const guard::Field_Place& at) {
  if (at.line < 1 || at.line > static_cast<int>(lines.size())) return {};
  const std::string& line = lines[static_cast<std::size_t>(at.line - 1)];
  // The comment line over a line of values names its fields in their
  // columns (the atoms' code lines are under the heading of their atoms).
  std::string_view heading;
  for (int k = at.line - 1; k >= 1 && heading.empty(); --k)
    if (Is_Heading(lines[static_cast<std::size_t>(k - 1)]))
      heading = lines[static_cast<std::size_t>(k - 1)];
  int first = at.first, last = at.last;
  if (first == 0 && !heading.empty()) {
    // No asterisks: a value that filled its field whole ran into the one
    // before it, and the item they make stands under two headings; the
    // value is right-adjusted in the last of them.  Only numbers run
    // together so: a line of words (an operator under the counts that head
    // the symmetry lines) is no value of those headings.
    for (const guard::Field_Place& item : guard::Items_Of(lines, at.line)) {
      const std::string_view text =
          std::string_view(line).substr(static_cast<std::size_t>(item.first - 1),
                                        static_cast<std::size_t>(item.last - item.first + 1));
      if (text.find_first_not_of("0123456789+-.EeDd") != std::string_view::npos) continue;
      const std::vector<std::string> over = guard::Heading_Words(heading, item.first, item.last);
      if (over.size() >= 2) return over.back();
    }
  }
  if (first == 0) return {};
  // A comment that ends the line itself names what the line holds.
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos && static_cast<int>(bang) >= last)
    return std::string(ORBX_Kit::Trim(std::string_view(line).substr(bang + 1)));
  return heading.empty() ? std::string() : guard::Heading_Word(heading, first, last);
}

}  // namespace Writer

bool Write_Pcr_File(Data_Model::Engine_Records& R) {
  const int nxt = R.Global.NXT;
  if (nxt == 0) return true;
  std::vector<std::string>& set_aside = Run_Services::Run_Files().set_aside;
  const std::size_t before = set_aside.size();
  if (Write_Pcr_File_As(R, nxt == 1 ? ".pcr" : ".new")) return true;
  if (nxt != 1 || set_aside.size() != before) return false;
  // A control file the run may not replace (read-only, or in a directory
  // that takes no new file) keeps what it held; the refined values go to
  // "<code>.new" beside it, so that they are not lost.
  const std::string reason = File_Units::Last_Error();
  const ORBX_Text::Format_Message_Record failure = Run_Services::Message_Buffer();
  const int code = Run_Services::Error_Code();
  const std::string stem(Writer::Trim_Right(Run_Services::Front_End().pcr_code));
  const std::size_t aside = set_aside.size();
  if (!Write_Pcr_File_As(R, ".new")) {
    if (set_aside.size() != aside) return false;  // refused by the reader: it said why
    Run_Services::Message_Buffer() = failure;
    Run_Services::Error_Code() = code;
    return false;
  }
  set_aside.push_back(stem + ".new");
  const int listing = Run_Services::Run_File_Unit(2);
  for (const std::string& line :
       {" => The file " + stem + ".pcr cannot be replaced" +
            (reason.empty() ? std::string() : ": " + reason),
        " => " + stem + ".pcr is kept as it was; the new values are in " + stem + ".new"}) {
    if (File_Units::Is_Connected(listing)) File_Units::Write_Line(listing, line);
    Run_Services::Observer().Screen(line);
  }
  return false;
}

bool Write_Pcr_File_As(Data_Model::Engine_Records& R, std::string_view extension) {
  return Write_Pcr_Text_As(R, extension, Render_Pcr_File(R));
}

bool Write_Pcr_Text_As(Data_Model::Engine_Records& R, std::string_view extension,
                       std::string_view text) {
  const std::string code(Writer::Trim_Right(Run_Services::Front_End().pcr_code));
  const std::string target = code + std::string(extension);
  const auto read_back = [&R](std::string_view t) { return Read_Back_Pcr_Text(R, t); };
  const guard::Result r =
      guard::Write_Read_Back(target, code + ".new", text, read_back, Writer::Field_Name);
  // The file layer's reason names the file and says why (a directory that
  // is missing, a full disk); a file opened but not written is told by it
  // alone, as the temporary file was made.
  if (r.outcome == guard::Outcome::Not_Opened) {
    Run_Services::Set_Reading_Error({"Error opening file: " + r.file, File_Units::Last_Error()});
    return false;
  }
  if (r.outcome == guard::Outcome::Not_Written) {
    Run_Services::Set_Reading_Error({File_Units::Last_Error()});
    return false;
  }
  if (r.outcome == guard::Outcome::Replaced) return true;
  Run_Services::Run_Files().set_aside.push_back(r.file);
  const int listing = Run_Services::Run_File_Unit(2);
  for (const std::string& line : r.Report(target)) {
    if (File_Units::Is_Connected(listing)) File_Units::Write_Line(listing, line);
    Run_Services::Observer().Screen(line);
  }
  return false;
}

bool Write_Pcr_File() { return Write_Pcr_File(Data_Model::Records()); }
bool Write_Pcr_File_As(std::string_view extension) {
  return Write_Pcr_File_As(Data_Model::Records(), extension);
}

}  // namespace Control_File
