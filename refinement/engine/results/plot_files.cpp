// The end-of-run pattern files beside the profile file, by the pattern's
// output flags.
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/results/pattern_files.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"

namespace Pattern_Files {

// Picks at most one plot format from the pattern's PL_PRF flag; the calculated pattern and the
// compact table have conditions of their own and can come in addition to it.
void Write_Plot_Files(Data_Model::Engine_Records& R, int p, int n_reflections, float bg_min,
                      float ymax) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  // Patterns flagged by Int_Flag, and runs of another kind than pattern refinement, write none of
  // these files.
  if (pr.Int_Flag || Data_Model::Global(R).ICRYG != Data_Model::Run_Kind::Pattern_Refinement)
    return;
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  // Needs both the keep option and a sequential run, and is independent of the plot format chosen
  // below.
  if (fe.keep_calc_patterns && fe.sequential_mode > 0) Write_Calc_Pattern(R, p, ymax);
  switch (pr.PL_PRF) {
    case Data_Model::Profile_File::Igor: {
      Run_Services::Open_Run_File(R, 11, p, 0);
      // Checked before writing starts, since the Igor writer is given no unit; a failed opening
      // ends the run with the stored message.
      if (Run_Services::Run_Files().open_error != 0)
        Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
      Write_Igor_File(R, p, n_reflections);
      File_Units::Close(Run_Services::Run_File_Unit(11));
      break;
    }
    case Data_Model::Profile_File::Pl_Free:
      Write_Pl_Files_Free(R, p, n_reflections, bg_min, ymax);
      break;
    case Data_Model::Profile_File::Pl:
      Write_Pl_Files(R, p, n_reflections, bg_min, ymax);
      break;
    case Data_Model::Profile_File::Pl_Alt:
      Write_Pl_Files_Alt(R, p, n_reflections, bg_min, ymax);
      break;
    case Data_Model::Profile_File::Grace:
      Write_Grace_File(R, p, n_reflections, ymax, pr.NPTS);
      break;
    // Any other flag value writes no plot file, yet the compact table after the switch can still
    // follow.
    default: break;
  }
  if (pr.IOT == Data_Model::Point_Output::Listing_Table) Write_Obs_Calc_Compact(R, p);
}

}  // namespace Pattern_Files
