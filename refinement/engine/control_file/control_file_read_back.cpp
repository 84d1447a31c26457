// The reader on a text the writer is about to write.  The reader fills the
// run's records from the file it reads; the reading of a check must leave
// the run as it was, so everything the reader sets is kept aside for the
// reading and given back afterwards.  The check shows nothing: the run's
// own reading showed its warnings once.
#include <utility>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/init_globals.h"
#include "text_math/file_units.h"

namespace Control_File {

namespace {

// What a reading sets, records and beyond, kept for the time of a check
// (of the records, the slots in use: the rest is at its defaults).
struct Reading_State {
  Run_Setup::Records_Kept records;
  Data_Model::Dynamic_Arrays arrays{};
  Data_Model::Dynamic_Limits limits = Data_Model::Limits();
  Run_Services::Front_End_State front_end = Run_Services::Front_End();
  int error_code = Run_Services::Error_Code();
  ORBX_Text::Format_Message_Record messages = Run_Services::Message_Buffer();
  int line_number = ORBX_Text::Format_Line_Number;
  int open_error = Run_Services::Run_Files().open_error;
  std::string open_message = Run_Services::Run_Files().open_message;
  Reader_Hooks hooks = Hooks();

  // The arrays change places with empty ones: the reading makes its own,
  // the few it fills (Reader_Hooks::Run_Arrays).  The run's are still
  // held, and the allocation limit counts them.
  explicit Reading_State(Data_Model::Engine_Records& R) : records(R) {
    std::swap(arrays, Data_Model::Arrays());
    Data_Model::Arrays().Array_Bytes_Held = arrays.Array_Bytes_Held;
  }
  ~Reading_State() {
    std::swap(arrays, Data_Model::Arrays());
    Data_Model::Limits() = limits;
    Run_Services::Front_End() = front_end;
    Run_Services::Error_Code() = error_code;
    Run_Services::Message_Buffer() = messages;
    ORBX_Text::Format_Line_Number = line_number;
    Run_Services::Run_Files().open_error = open_error;
    Run_Services::Run_Files().open_message = open_message;
    Hooks() = hooks;
  }
  Reading_State(const Reading_State&) = delete;
  Reading_State& operator=(const Reading_State&) = delete;
};

// The warnings and progress lines of the check's reading go nowhere.
struct Silent_Reading : Run_Services::Run_Observer {
  void Screen(std::string_view) override {}
  void Screen_Values(std::string_view, int, float, int) override {}
  void Warning_Box(std::string_view) override {}
  void Listing(const std::string&) override {}
  void Summary(const std::string&) override {}
  void Terminal(const std::string&) override {}
};

std::string Joined_Messages() {
  const ORBX_Text::Format_Message_Record& m = Run_Services::Message_Buffer();
  std::string text;
  for (int k = 0; k < m.Count && k < static_cast<int>(m.Lines.size()); ++k) {
    const std::string_view line = Trim_Right(m.Lines[static_cast<std::size_t>(k)]);
    if (line.empty()) continue;
    if (!text.empty()) text += " ";
    text += Trim_Left(line);
  }
  return text;
}

}  // namespace

std::optional<Read_Back_Guard::Refusal> Read_Back_Pcr_Text(Data_Model::Engine_Records& R,
                                                           std::string_view text) {
  const int unit = File_Units::Open_Scratch_Text(text);
  if (unit < 0)
    return Read_Back_Guard::Refusal{0, "the text cannot be read back: " + File_Units::Last_Error()};
  std::optional<Read_Back_Guard::Refusal> refusal;
  {
    Reading_State kept(R);
    Silent_Reading silent;
    const Run_Services::Observer_Scope quiet(silent);
    // The resolution files and the symmetry set-up are read once per run,
    // from other files than this text; the files it names are the run's
    // (or, in a series, the next run's data file, which may come later).
    Hooks().Read_Resolution_File = nullptr;
    Hooks().Phase_Symmetry_Setup = nullptr;
    Hooks().Named_File_Exists = [](std::string_view) { return true; };
    Hooks().Debug_Listing = false;
    Hooks().Run_Arrays = false;
    Read_Pcr_Unit(R, unit, std::nullopt);
    if (Run_Services::Error_Code() != 0)
      refusal = Read_Back_Guard::Refusal{ORBX_Text::Format_Line_Number, Joined_Messages()};
  }
  File_Units::Close(unit);
  return refusal;
}

}  // namespace Control_File
