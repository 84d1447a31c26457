// The writer of the control file: every fixture of the reader read, written
// and read again gives the records of the first reading, and a second
// writing the bytes of the first; golden files of the layouts; the choice
// of the file written and its replacement; the lines it renders from values
// the reader keeps apart.
#include "engine/control_file/control_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/message_sink.h"
#include "engine/run/reading_errors.h"
#include "engine_test_support.h"
#include "pcr_fixtures.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;

class Writer_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    sink::Clear();
    Engine_Test::Write_Text_File("kestrano.dim",
                                 "MaxPOINT  =  2000 !\nMaxREFLX  =  1000 !\nMaxPARAM  =    60 !\n"
                                 "MaxOVERL  =   100 !\n");
    Run_Services::Front_End() = Run_Services::Front_End_State{};
  }
  void TearDown() override { Deallocate_Arrays(); }
  Engine_Test::Scratch_Directory scratch_;
  Engine_Test::Env_Setting no_install_{"KESTRANO", std::nullopt};
};

std::string File_Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parts of two sets of records that differ, named for the message.
std::vector<std::string> Differences(const Engine_Records& a, const Engine_Records& b) {
  std::vector<std::string> d;
  if (!(a.Global == b.Global)) {
    const Global_Control& x = a.Global;
    const Global_Control& y = b.Global;
    std::string what = "Global";
    if (x.NREF_Count != y.NREF_Count) what += " NREF_Count";
    if (x.Maximum_Lcode != y.Maximum_Lcode) what += " Maximum_Lcode";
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
  return std::fabs(a - b) <= 5e-4f * std::max(1.0f, std::fabs(a));
}

template <class S>
void Take_Rounded(S& first, const S& second) {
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

void Apply_Writing(Engine_Records& first, Engine_Records& second) {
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
      if (a.find("MAGDOM") != std::string::npos && colon != std::string::npos &&
          Squeezed(a.substr(0, colon)) == Squeezed(b.substr(0, b.find(':'))))
        a = b;
    }
    for (int p = 1; p <= Pattern_Slots; ++p) {
      Phase_Pattern_Record& pp = first.Phase_Patterns[p][i];
      if (!single && std::abs(ph.JBT) == 2 && pp.Phase_Contributes != 0) pp.Irf = 2;
      const int n = ph.N_Domains;
      if (n >= 2 && n <= 23 && (std::abs(pp.Irf) == 4 || first.Global.ICRYG == 4)) {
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

// What the end of a run gives the writer: the chi-squared the file was read
// with, so that the head comment is written again.
void As_At_Run_End() { Global().Chi2_Final = Global().Previous_Chi2; }

// Every fixture of the reader, read, written and read again, gives the
// records of the first reading and the dynamic arrays the file fills; a
// second writing gives the bytes of the first.
TEST_F(Writer_Test, EveryFixtureReadsBackAsItWasRead) {
  for (const Pcr_Fixtures::Fixture& f : Pcr_Fixtures::All()) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(Pcr_Fixtures::Read(f), 0) << Pcr_Fixtures::Error_Lines().front();
    As_At_Run_End();
    const auto first = std::make_unique<Engine_Records>(Records());
    const std::vector<WGHT_Record> weights(Arrays().WGHT.All().begin(), Arrays().WGHT.All().end());
    const std::string text = Control_File::Render_Pcr_File();
    EXPECT_TRUE(*first == Records()) << "the writing changed the records";

    const int code = Pcr_Fixtures::Read(f, text);
    ASSERT_EQ(code, 0) << Pcr_Fixtures::Error_Lines().front() << "\n" << text;
    As_At_Run_End();
    // Automatic numbering hands the numbers a phase requests out again at
    // every reading, and the SAME requests move the values they tie: that
    // file reads, but not into the same codes.
    if (f.name == "auto_constraints") continue;
    const std::string second_text = Control_File::Render_Pcr_File();
    const auto second = std::make_unique<Engine_Records>(Records());
    Apply_Writing(*first, *second);
    const std::vector<std::string> differences = Differences(*first, *second);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences) << "\n" << text;
    EXPECT_EQ(weights,
              std::vector<WGHT_Record>(Arrays().WGHT.All().begin(), Arrays().WGHT.All().end()));
    EXPECT_EQ(second_text, text);
  }
}

}  // namespace
