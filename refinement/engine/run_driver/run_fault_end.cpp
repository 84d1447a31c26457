// The end of a run: its last lines, and the files of a run stopped by a
// fault.
#include <string>
#include <vector>

#include "engine/observed_data/observed_data.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_time.h"
#include "engine/run_driver/run_driver.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Run_Driver {

namespace rs = Run_Services;

void Write_Run_End(std::string& date, std::string& time) {
  rs::Cpu_Time_Report(2);
  rs::Date_Time_Text(date, time);
  for (const int u : {rs::Run_File_Unit(2), rs::Summary_Unit()}) {
    File_Units::Write_Line(u, "");
    File_Units::Write_Line(u, " => Run finished at: " +
                                  ORBX_Kit::Padded_To_Width(rs::Run_Time().date_text,
                                                            rs::Run_Time_State::Date_Text_Width));
  }
}

void Close_Faulted_Run(const rs::Run_Fault& fault) {
  const bool error = fault.Kind == rs::Fault_Kind::Error;
  std::vector<std::string> kept;
  if (error) {
    // The listing and the summary say why the run stopped, if the run got
    // as far as opening them.
    std::vector<int> units;
    for (const int u : {rs::Run_File_Unit(2), rs::Summary_Unit()})
      if (File_Units::Is_Connected(u) &&
          File_Units::Unit_File_Name(u).ends_with(u == rs::Summary_Unit() ? ".sum" : ".out"))
        units.push_back(u), kept.push_back(File_Units::Unit_File_Name(u));
    // A stopped run has no end of its own: no CPU time and no end date,
    // here or on the screen, where the stop is the last thing shown.
    for (const int u : units) {
      File_Units::Write_Line(u, "");
      for (const std::string& l : fault.Listing_Lines) File_Units::Write_Line(u, l);
      for (const std::string& l : fault.Screen_Lines)
        File_Units::Write_Line(u, std::string(ORBX_Kit::Trim_Right(l)));
      File_Units::Write_Line(u, " => Run stopped: " + std::string(ORBX_Kit::Trim(fault.Box_Text)));
    }
  }
  rs::Close_Run_Files(error);
  // The run's files replace the older ones together: of a run stopped on an
  // error only the listing and the summary that say why, of an interrupted
  // one none.
  File_Units::Commit_Replacement_Set_Keeping(kept);
  // A fault between two patterns that share a data file leaves the reader
  // positioned in it; that file is closed now, so the next run's reading
  // starts as in a fresh program.
  Observed_Data::Reader() = {};
}

}  // namespace Run_Driver
