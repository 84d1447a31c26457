// The fixtures of the control-file reader.
#include "pcr_fixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "text_math/file_units.h"

namespace Pcr_Fixtures {

namespace {

// Stands in for the reading of tof_bank.irf: it fills the resolution record of pattern 2 and
// returns at once for other patterns. Derived values of the reader rest on these numbers. Dtt1_i
// and Dtt1t_i are added to the file's constants, so the 6100 of the file becomes the 6101 that the
// value table expects for Dtt1t_Eff, and a TwoThetaBank of 145 gives 2 sin(72.5 degrees), about
// 1.907, in slot 9.
void Set_Tof_Bank(Data_Model::Engine_Records& R, int pattern) {
  if (pattern != 2) return;
  Data_Model::Resolution_Record& r = Data_Model::Pattern(R, 2).Resolution;
  r.TwoThetaBank = 145.0f;
  r.Dtt1_i = 2.0f;
  r.Dtt1t_i = 1.0f;
}

}  // namespace

std::filesystem::path Data_Dir() { return PCR_FIXTURE_DIR; }

const std::vector<Fixture>& All() {
  // Built at the first call and kept until the program ends, so the references that Get returns
  // stay valid and tests may hold them across readings. The second member lists the files to copy
  // beside the control file; an empty third member leaves the resolution hook empty.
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
  // Replacements run in order on the text as changed so far, and each touches the first occurrence
  // of `from` alone. A `from` must therefore be long enough to hit the intended line first, and a
  // later pair must match what earlier pairs left. An absent `from` throws, so a test whose
  // fixture has changed fails instead of reading an unaltered file.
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

namespace {

// The reading of Read: the fixture's files in place, its hooks for `read`.
int Read_With(const Fixture& f, const std::string& text, const std::function<void()>& read) {
  // Companions are copied under their bare names into the current directory, where the control
  // file names them. They stay there after the reading, so a later reading in the same scratch
  // directory still finds them.
  for (const std::string& c : f.companions)
    std::filesystem::copy_file(Data_Dir() / c, c,
                               std::filesystem::copy_options::overwrite_existing);
  const std::string file = f.name + ".pcr";
  std::ofstream(file, std::ios::binary) << text;
  Run_Services::Front_End().pcr_code = f.name;
  File_Units::Open(Control_File::Control_File_Unit, file,
                   {File_Units::Status::Old, File_Units::Action::Read});
  // The hooks are shared state. They are set just before `read` and put back after it, so the next
  // fixture does not inherit this one's resolution data.
  Control_File::Hooks() = Fixture_Hooks(f);
  read();
  Control_File::Hooks() = Control_File::Default_Hooks();
  File_Units::Close(Control_File::Control_File_Unit);
  return Run_Services::Error_Code();
}

}  // namespace

int Read(const Fixture& f, const std::string& text, std::optional<int> plot_request) {
  return Read_With(f, text, [&] { Control_File::Read_Pcr_File(plot_request); });
}

int Read(Data_Model::Engine_Records& R, const Fixture& f, const std::string& text) {
  return Read_With(f, text, [&] { Control_File::Read_Pcr_File(R); });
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

// ---- comparing two readings ----

namespace {

using namespace Data_Model;

// What the writing does to the records it writes, applied to those of the
// first reading before they are compared with the second's:
// - reals the layout rounds to the digits of their fields (the normalised
//   pattern weights in F6.3, constants the reader derives, angles a rigid
//   group gives in radians) come back within those digits;
// - the last domain fraction is written as the complement of the others;
// - a profile-matching phase (|Jbt| 2) takes Irf 2 in the multi-pattern
//   layout;
// - the magnetic-domain command lines get their populations in fields of
//   their own.
bool Within_Field(float a, float b) {
  // The bound is absolute up to 1 and relative to `a` above it. A weight of 1/3 written as 0.333
  // differs by 0.00033 and passes the bound of 0.0005; a value near 6000 may differ by about 3. A
  // NaN on either side fails the comparison and so is not taken over.
  return std::fabs(a - b) <= 5e-4f * std::max(1.0f, std::fabs(a));
}

template <class S>
void Take_Rounded(S& first, const S& second) {
  // The length of `second` rules the loop, so `first` must hold at least as many elements. Values
  // outside the bound are left as they are, which keeps a real difference visible to Differences.
  auto a = first.begin();
  for (auto b = second.begin(); b != second.end(); ++a, ++b)
    if (Within_Field(*a, *b)) *a = *b;
}

std::string Squeezed(const std::string& text) {
  std::istringstream words(text);
  std::string w, out;
  while (words >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

using namespace Data_Model;

// The parts of two sets of records that differ, named for the message.
std::vector<std::string> Differences(const Engine_Records& a, const Engine_Records& b) {
  std::vector<std::string> d;
  // Equality of the whole record decides whether an entry is made; the field checks below add
  // detail to it. An entry with nothing after its name therefore means that a field not looked at
  // here differs.
  if (!(a.Global == b.Global)) {
    const Global_Control& x = a.Global;
    const Global_Control& y = b.Global;
    std::string what = "Global";
    if (x.NREF_Count != y.NREF_Count) what += " NREF_Count";
    if (x.Maximum_Lcode != y.Maximum_Lcode)
      what += " Maximum_Lcode (" + std::to_string(x.Maximum_Lcode) + "/" +
              std::to_string(y.Maximum_Lcode) + ")";
    if (!(x.Linear_Restraints == y.Linear_Restraints)) what += " linear restraints";
    if (!(x.Content == y.Content) || x.N_Content != y.N_Content) what += " content";
    if (x.Previous_Chi2 != y.Previous_Chi2) what += " chi2";
    if (!(x.Profile_Intensities == y.Profile_Intensities)) what += " profile intensities";
    d.push_back(what);
  }
  for (int p = 1; p <= Pattern_Slots; ++p)
    if (!(a.Patterns[p] == b.Patterns[p])) {
      const Pattern_Record& x = a.Patterns[p];
      const Pattern_Record& y = b.Patterns[p];
      std::string what = "Pattern " + std::to_string(p);
      // A slot is named when its value or its code differs, but the values alone are printed. Two
      // equal numbers in the brackets thus point to the code, or to a difference below the six
      // decimals of to_string.
      for (int k = 1; k <= NGL; ++k)
        if (x.GLB_Value[k] != y.GLB_Value[k] || x.GLB_Code[k] != y.GLB_Code[k])
          what += " slot " + std::to_string(k) + " (" + std::to_string(x.GLB_Value[k]) + "/" +
                  std::to_string(y.GLB_Value[k]) + ")";
      if (x.W_PAT != y.W_PAT) what += " W_PAT";
      if (!(x.Scat_Entry == y.Scat_Entry)) what += " scattering factors";
      if (x.Bkg_Position != y.Bkg_Position) what += " background points";
      d.push_back(what);
    }
  for (int i = 1; i <= NPHT; ++i)
    if (!(a.Phases[i] == b.Phases[i])) d.push_back("Phase " + std::to_string(i));
  for (int p = 1; p <= Pattern_Slots; ++p)
    for (int i = 1; i <= NPHT; ++i) {
      // The array is indexed by pattern and then phase, the reverse of the accessor
      // Phase_Pattern(phase, pattern) that the tests use.
      const Phase_Pattern_Record& x = a.Phase_Patterns[p][i];
      const Phase_Pattern_Record& y = b.Phase_Patterns[p][i];
      if (x == y) continue;
      std::string what = "Phase " + std::to_string(i) + " in pattern " + std::to_string(p);
      for (int k = 1; k <= MPAR; ++k)
        if (x.Phase_Values[k] != y.Phase_Values[k] || x.Phase_Codes[k] != y.Phase_Codes[k])
          what += " slot " + std::to_string(k) + " (" + std::to_string(x.Phase_Values[k]) + "/" +
                  std::to_string(y.Phase_Values[k]) + ")";
      if (!(x.Cell_Constants == y.Cell_Constants)) what += " cell";
      if (!(x.PO_Axis_Hkl == y.PO_Axis_Hkl)) what += " axes";
      if (x.Irf != y.Irf || x.Npr != y.Npr || x.Jtyp != y.Jtyp) what += " Irf/Npr/Jtyp";
      if (x.Phase_Numbers != y.Phase_Numbers) what += " numbers";
      if (!(x.Special_Reflections == y.Special_Reflections)) what += " special reflections";
      if (x.Brind != y.Brind || x.RMua != y.RMua) what += " Brind/RMu";
      d.push_back(what);
    }
  for (int n = 1; n <= NATS; ++n)
    if (!(a.Atoms[n] == b.Atoms[n])) {
      std::string what = "Atom " + std::to_string(n) + " " + a.Atoms[n].Atom_Label;
      for (int k = 1; k <= NAT_P; ++k)
        if (a.Atoms[n].Atom_Values[k] != b.Atoms[n].Atom_Values[k] ||
            a.Atoms[n].Atom_Codes[k] != b.Atoms[n].Atom_Codes[k])
          what += " slot " + std::to_string(k);
      d.push_back(what);
    }
  if (!(a.Atom_Blocks == b.Atom_Blocks)) d.push_back("SASH and multipole records");
  for (int m = 1; m <= Max_MagDom_Records; ++m)
    if (!(a.MagDom[m] == b.MagDom[m])) d.push_back("Domain set " + std::to_string(m));
  if (!(a.Basis == b.Basis)) d.push_back("Basis functions");
  if (!(a.Cell == b.Cell)) d.push_back("Work cell");
  return d;
}

void Apply_Writing(Engine_Records& first, const Engine_Records& second) {
  const bool single = first.Global.NPATT == 1 && first.Global.Single_Pattern_Layout &&
                      first.Global.Title.substr(0, 4) == "COMM";
  for (int p = 1; p <= Pattern_Slots; ++p) {
    Pattern_Record& r = first.Patterns[p];
    if (Within_Field(r.W_PAT, second.Patterns[p].W_PAT)) r.W_PAT = second.Patterns[p].W_PAT;
    Take_Rounded(r.GLB_Value, second.Patterns[p].GLB_Value);
    const Pattern_Record& q = second.Patterns[p];
    for (auto [a, b] : {std::pair{&r.Dtt1_Eff, q.Dtt1_Eff}, std::pair{&r.Dtt2_Eff, q.Dtt2_Eff}})
      if (Within_Field(*a, b)) *a = b;
  }
  for (int n = 1; n <= NATS; ++n)
    Take_Rounded(first.Atoms[n].Atom_Values, second.Atoms[n].Atom_Values);
  for (int i = 1; i <= NPHT; ++i) {
    Phase_Record& ph = first.Phases[i];
    for (int k = 1; k <= Max_Phase_Commands; ++k) {
      std::string& a = ph.Phase_Commands[k];
      const std::string& b = second.Phases[i].Phase_Commands[k];
      const std::size_t colon = a.find(':');
      // The text before the colon is compared with its blanks squeezed; when it agrees, the whole
      // line of `second` is taken, populations included. A changed population is then not seen
      // here but in the MagDom records, which Differences compares on their own.
      if (a.find("MAGDOM") != std::string::npos && colon != std::string::npos &&
          Squeezed(a.substr(0, colon)) == Squeezed(b.substr(0, b.find(':'))))
        a = b;
    }
    for (int p = 1; p <= Pattern_Slots; ++p) {
      Phase_Pattern_Record& pp = first.Phase_Patterns[p][i];
      // This has to precede the domain test below, which reads Irf: a phase set to 2 here passes
      // that test through ICRYG 4 alone.
      if (!single && std::abs(ph.JBT) == 2 && pp.Phase_Contributes != 0) pp.Irf = 2;
      const int n = ph.N_Domains;
      if (n >= 2 && n <= 23 && (std::abs(pp.Irf) == 4 || first.Global.ICRYG == 4)) {
        // The slot of each domain fraction in order; n is held to 2..23 because the table has 23
        // entries. With three domains holding 0.6 and 0.3 in slots 2 and 3, slot 4 becomes about
        // 0.1. The sum uses the fractions before rounding, so Take_Rounded has to come after it to
        // bring them to the digits of `second`.
        static constexpr int slots[] = {2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                        27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
        float sum = 0.0f;
        for (int d = 0; d < n - 1; ++d) sum += pp.Phase_Values[slots[d]];
        pp.Phase_Values[slots[n - 1]] = 1.0f - sum;
      }
      Take_Rounded(pp.Phase_Values, second.Phase_Patterns[p][i].Phase_Values);
    }
  }
}

}  // namespace Pcr_Fixtures
