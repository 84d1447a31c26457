// The fixtures of the control-file reader.
#include "pcr_fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/data_model/pattern_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "text_math/file_units.h"

namespace Pcr_Fixtures {

namespace {

void Set_Tof_Bank(int pattern) {
  if (pattern != 2) return;
  Data_Model::Resolution_Record& r = Data_Model::Pattern(2).Resolution;
  r.TwoThetaBank = 145.0f;
  r.Dtt1_i = 2.0f;
  r.Dtt1t_i = 1.0f;
}

}  // namespace

std::filesystem::path Data_Dir() { return PCR_FIXTURE_DIR; }

const std::vector<Fixture>& All() {
  static const std::vector<Fixture> fixtures = {
      {"cw_single", {}, {}},
      {"multi_tof_energy",
       {"xray_p1.dat", "tof_p2.int", "energy.p3.xy", "tof_bank.irf"},
       Set_Tof_Bank},
      {"laue", {"laue_frame1.int", "laue_frame2.int"}, {}},
      {"sxtal", {"sx_data.int", "flux.his"}, {}},
      {"magnetic_magdom", {}, {}},
      {"file_hkl", {"ref_phase1.hkl"}, {}},
      {"sa", {"sa.spr"}, {}},
      {"mc", {"mc_data.int"}, {}},
      {"sx_calc", {}, {}},
      {"atoms_nuclear", {}, {}},
      {"magnetic_layouts", {}, {}},
      {"modes_rigid", {}, {}},
      {"cw_options", {}, {}},
      {"phase_kinds", {"xray_p1.dat", "tof_p2.int", "energy.p3.xy", "tof_bank.irf"}, Set_Tof_Bank},
      {"auto_constraints", {}, {}},
  };
  return fixtures;
}

const Fixture& Get(const std::string& name) {
  for (const Fixture& f : All())
    if (f.name == name) return f;
  throw std::invalid_argument("no fixture " + name);
}

std::string Text(const Fixture& f) {
  std::ifstream in(Data_Dir() / (f.name + ".pcr"), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Variant(const Fixture& f,
                    const std::vector<std::pair<std::string, std::string>>& replacements) {
  std::string text = Text(f);
  for (const auto& [from, to] : replacements) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::invalid_argument("not in " + f.name + ": " + from);
    text.replace(at, from.size(), to);
  }
  return text;
}

Control_File::Reader_Hooks Fixture_Hooks(const Fixture& f) {
  Control_File::Reader_Hooks hooks = Control_File::Default_Hooks();
  hooks.Read_Resolution_File = f.resolution;
  return hooks;
}

int Read(const Fixture& f, const std::string& text, std::optional<int> plot_request) {
  for (const std::string& c : f.companions)
    std::filesystem::copy_file(Data_Dir() / c, c,
                               std::filesystem::copy_options::overwrite_existing);
  const std::string file = f.name + ".pcr";
  std::ofstream(file, std::ios::binary) << text;
  Run_Services::Front_End().pcr_code = f.name;
  File_Units::Open(Control_File::Control_File_Unit, file,
                   {File_Units::Status::Old, File_Units::Action::Read});
  Control_File::Hooks() = Fixture_Hooks(f);
  Control_File::Read_Pcr_File(plot_request);
  Control_File::Hooks() = Control_File::Default_Hooks();
  File_Units::Close(Control_File::Control_File_Unit);
  return Run_Services::Error_Code();
}

std::vector<std::string> Error_Lines() {
  std::vector<std::string> lines;
  const auto& m = Run_Services::Message_Buffer();
  for (int k = 0; k < m.Count && k < static_cast<int>(m.Lines.size()); ++k) {
    std::string s = m.Lines[static_cast<std::size_t>(k)];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    lines.push_back(s);
  }
  return lines;
}

}  // namespace Pcr_Fixtures
