// The control file "<code>.pcr" read into the records as the editor reads
// it, and the stamp of the file that the watch compares.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <span>

#include "engine/control_file/control_file.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/codewords.h"
#include "text_math/file_units.h"
#include "text_math/kit_text_bytes.h"
#include "zintor/zintor_files.h"

namespace Zintor {

namespace {

// The last non-atomic parameter slot that a phase uses in a pattern: the
// end of its own slots (its further parameters among them) and of its
// special reflections, which follow those of the phases before it, or a
// higher slot whose value or code is set.
int Last_Phase_Parameter(int phase, int pattern) {
  namespace dm = Data_Model;
  const dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, pattern);
  int reflections = 0;
  for (int j = 1; j <= phase; ++j)
    reflections += std::max(dm::Phase_Pattern(Document(), j, pattern).Nsp_Ref, 0);
  int last = std::max(dm::Phase(Document(), phase).Phase_Param_Count, 0);
  if (pp.Nsp_Ref > 0) last += dm::Phase_Slot::Special_Reflection_Slots * reflections;
  for (int k = dm::MPAR; k > last; --k)
    if (pp.Phase_Values[k] != 0.0f || pp.Phase_Codes[k] != 0.0f) return k;
  return last;
}

// Why the records read cannot be edited: more patterns, or a phase with
// more non-atomic parameters in a pattern, than the editor holds.
std::optional<std::string> Beyond_The_Editor(const std::string& file) {
  const Data_Model::Global_Control& g = Data_Model::Global(Document());
  const std::string holds = "the editor holds at most " + std::to_string(Max_Editor_Patterns) +
                            " patterns and " + std::to_string(Max_Editor_Phase_Parameters) +
                            " non-atomic parameters per phase and pattern; the file is left as it "
                            "is";
  if (g.NPATT > Max_Editor_Patterns)
    return "The control file " + file + " holds " + std::to_string(g.NPATT) + " patterns: " + holds;
  for (int p = 1; p <= g.NPATT; ++p)
    for (int i = 1; i <= g.NPHASE && i <= Data_Model::NPHT; ++i)
      if (const int last = Last_Phase_Parameter(i, p); last > Max_Editor_Phase_Parameters)
        return "The control file " + file + " holds " + std::to_string(last) +
               " non-atomic parameters for phase " + std::to_string(i) + " in pattern " +
               std::to_string(p) + ": " + holds;
  return std::nullopt;
}

// The first line of a file that holds bytes of no text (a picture, a
// program, a data file of another kind chosen by mistake), from 1; 0 when
// none does.
int First_Binary_Line(const std::string& file) {
  const std::vector<std::string> lines = Read_File_Lines(file);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (ORBX_Kit::Holds_Binary_Bytes(lines[i])) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

std::optional<std::string> Read_Control_File(bool load) {
  const std::string file = Code() + ".pcr";
  // Read as a control file, such bytes would come back as the reader's
  // complaint about a number with the bytes themselves in it.
  if (const int line = First_Binary_Line(file); line > 0)
    return file + ", line " + std::to_string(line) +
           ": binary data, not the text of a control file";
  Reset_Pcr_Defaults();
  Run_Services::Open_Run_File(1, 0, 0);
  Run_Services::Run_File_State& files = Run_Services::Run_Files();
  if (files.open_error != 0) return files.open_message;
  if (load) Run_Services::Front_End().data_name.fill("");
  std::string stop;
  try {
    Control_File::Read_Pcr_File(Document());
  } catch (const Run_Services::Run_Fault& fault) {
    stop = fault.Box_Text.empty() ? "The control file could not be read" : fault.Box_Text;
  }
  File_Units::Close(Control_File::Control_File_Unit);
  if (files.open_error != 0) return files.open_message;
  // The reader's own lines say what is wrong, most of them without the
  // file and some without the line: the box adds what they leave out.
  if (!stop.empty()) {
    if (const std::optional<std::string> place =
            Run_Services::Reading_Place_Line(file, std::span<const std::string>(&stop, 1)))
      stop += '\r' + *place;
    return stop;
  }
  if (Run_Services::Error_Code() != 0) {
    const std::span<const std::string> messages = Run_Services::Reading_Error_Lines();
    std::string text;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      std::string line = messages[i];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (i > 0) text += '\r';
      text += line;
    }
    if (text.size() > 800) text.resize(800);
    if (const std::optional<std::string> place = Run_Services::Reading_Place_Line(file, messages))
      text += '\r' + *place;
    return text;
  }
  return Beyond_The_Editor(file);
}

void Number_Codes_After_Reading() {
  Run_Setup::Decode_Codewords(Document());
  Run_Setup::Make_Codewords(Document());
}

Pcr_File_Stamp File_Stamp(const std::string& file_name) {
  Pcr_File_Stamp s{-1, 0, 0, 0, 0, 0, 0};
  struct stat info {};
  if (::stat(file_name.c_str(), &info) != 0) return s;
  std::tm t{};
  localtime_r(&info.st_mtime, &t);
  return {static_cast<long long>(info.st_size), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
          t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace Zintor
