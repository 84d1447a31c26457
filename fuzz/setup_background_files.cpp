// The background files of a pattern: the ".bac" file of Nba 1 and -2 (equal
// and unequal steps), an additional background profile (X-Y-sigma and
// free layouts), a fixed incident-spectrum histogram and the temperature
// file of a sequential series.
#include "engine/data_model/pattern_record.h"
#include "run_setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".bac");
  for (int constant_step : {1, 0}) {
    Run_Setup_Fuzz::Prepare();
    Run_Setup_Fuzz::Name_Run(file, ".bac");
    Data_Model::Pattern(1).ConstantStep = constant_step;
    Data_Model::Pattern(1).NBCKGD = 1;
    Run_Setup::Read_Background_File(1);
    Run_Setup_Fuzz::Check();
  }
  for (int instr : {10, 0}) {
    Run_Setup_Fuzz::Prepare();
    Run_Setup_Fuzz::Name_Run(file, ".bac");
    Data_Model::Pattern_Record& r = Data_Model::Pattern(1);
    r.INSTR = instr;
    r.MORE = 2;
    r.N_Bkg_Profiles = 1;
    const std::string& path = file.Path();
    r.Bkg_Profile_Codes[1] = path.substr(0, path.size() - 4);
    if (!Run_Setup::Read_Background_Profiles(1)) Run_Setup::Compute_Background(1);
    Run_Setup_Fuzz::Check();
  }
  Run_Setup_Fuzz::Prepare();
  Data_Model::Pattern_Record& r = Data_Model::Pattern(1);
  r.IXUNIT = 10;
  r.Inc_Spect = 2;
  r.Histogram_File = file.Path();
  Run_Setup::Setup_Context context;
  Run_Setup::Write_Integrated_Conditions(1, context);
  if (r.N_Histogram < 0 || r.N_Histogram > Run_Setup_Fuzz::Max_Point) std::abort();
  Run_Setup_Fuzz::Check();
  Run_Setup_Fuzz::Prepare();
  Run_Services::Front_End().temp_file = file.Path();
  Run_Setup::Read_Sample_Temperature(1);
  Run_Services::Front_End().temp_file.clear();
  Run_Setup_Fuzz::Check();
  return 0;
}
