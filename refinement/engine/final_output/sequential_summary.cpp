// The summary of a sequential series: one block per run appended to the
// control-file code's ".seq" file, read back by the plotter.
#include <cmath>
#include <span>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

std::string Right_Adjusted_Name(std::string_view name) {
  std::string_view s = ORBX_Kit::Field_Text(name, name.size());
  if (s.size() >= 20) return std::string(s.substr(0, 20));
  return std::string(20 - s.size(), ' ') + std::string(s);
}

}  // namespace

void Write_Sequential_Summary(Data_Model::Engine_Records& R,
                              const Data_Model::Slots<float, Data_Model::NPHT>& r_bragg,
                              const Data_Model::Slots<float, Data_Model::NPHT>& r_f,
                              const Fractions& last_fractions) {
  using Detail::Put;
  Data_Model::Global_Control& g = Data_Model::Global(R);
  if (g.JCIL > Data_Model::Parameter_Output::Sequential) return;
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  const std::string name =
      std::string(Data_Model::Cut_Field(fe.pcr_code, fe.pcr_code.size())) + ".seq";
  File_Units::Open_Options o{.status = File_Units::Status::Unknown, .action = File_Units::Action::Write};
  int status;
  constexpr int unit = 35;
  // -3 starts a new file; the later runs of the series append to it.
  if (g.JCIL == Data_Model::Parameter_Output::Sequential_New) {
    o.status = File_Units::Status::Replace;
    status = File_Units::Open_Replacing(unit, name, o);
    g.JCIL = Data_Model::Parameter_Output::Sequential;
  } else {
    // Appended in place: a write-protected older file is kept by the rule
    // of the replacing opens.
    o.access = File_Units::Access::Append;
    status = File_Units::Check_May_Write_Over(name);
    if (status == 0) status = File_Units::Open(unit, name, o);
  }
  if (status != 0)
    Run_Services::Fatal_Stop(" => Error opening file: " + name + " " + File_Units::Last_Error());
  const int npat = Data_Model::Limits().NPAT;
  const int nphase = std::min(g.NPHASE, Data_Model::NPHT);
  const int n = g.NREF_Count;
  Put(unit, "(a)", "NEW_REFINEMENT       " +
                       std::string(Data_Model::Cut_Field(fe.data_name[1], fe.data_name[1].size())));
  Put(unit, "(a,i5)", "NUMPAR ", n);
  Put(unit, "(a,i5)", "N_PATT ", npat);
  Put(unit, "(a,i5)", "NPHASE ", g.NPHASE);
  // PARVAL: the files processed so far, then the temperature and file
  // number of every pattern (more than 25 patterns continue on further
  // lines).
  std::vector<Format_IO::Out_Item> items;
  items.push_back({Format_IO::Out_Item::Kind::Text, 0, 0.0, "PARVAL "});
  items.push_back({Format_IO::Out_Item::Kind::Integer, fe.Numfile, 0.0, {}, 4});
  for (int p = 1; p <= npat; ++p) {
    items.push_back({Format_IO::Out_Item::Kind::Real4, 0, Data_Model::Pattern(R, p).TSAMP, {}});
    items.push_back(
        {Format_IO::Out_Item::Kind::Integer, Data_Model::Pattern(R, p).NUMOR, 0.0, {}, 4});
  }
  for (const std::string& r : Format_IO::Write_Records("(a,i5,2x,25(f10.4,i9))",
                                                           std::span<const Format_IO::Out_Item>(items)))
    Put(unit, std::string_view(r));
  Put(unit, "(a,e17.6)", "GLOBAL_CHI_2 ", g.Chi2_Final);
  for (int k = 1; k <= nphase; ++k) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, 1);
    Put(unit, "(i6,a,2e18.8)", k, "         R_Bragg(%):", r_bragg[k], r_f[k]);
    Put(unit, "(i6,a,2e18.8)", k, "   Unit_Cell_Volume:", pp.Cell_Volume,
        std::sqrt(std::abs(pp.Cell_Volume_Variance)));
    Put(unit, "(i6,a,2e18.8)", k, "    Weight_Fraction:", last_fractions.fraction[k],
        last_fractions.sigma[k]);
  }
  for (int i = 1; i <= n; ++i) {
    float v = A.VALX(i), s = A.SVALX(i);
    // A deviation of more than twice the value shows no significant value.
    if (s > 2.0f * std::abs(v)) {
      s = std::abs(v);
      v = 0.0f;
    }
    Put(unit, "(i6,a,2e18.8)", i, Right_Adjusted_Name(A.NAMPAR(i).View()), v, s);
  }
  Detail::Close_Checked(unit);
}

}  // namespace Final_Output
