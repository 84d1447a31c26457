// Support shared by the engine's tests.
#include "engine_test_support.h"
#include "os/tests/support/run_tag.h"
#include "pattern_contents.h"
#include "phase_contents.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_fault.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/init_globals.h"
#include "os/os.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace Engine_Test {

namespace fs = std::filesystem;
using namespace Data_Model;

Scratch_Directory::Scratch_Directory() : previous_(fs::current_path()) {
  // There is test info only while a test runs, so the object has to be made inside a test body or
  // fixture, not as a global.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process in the name: two runs of one test executable in one build
  // tree keep to their own files.
  std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name() + "_" +
                     Test_Run::Tag();
  // Parameterised and typed tests have slashes in their names, which would otherwise turn into
  // nested directories.
  for (char& c : name)
    if (c == '/') c = '_';
  path_ = previous_ / name;
  // Leftovers of a run that ended before its destructor would otherwise be taken for files written
  // by this test.
  fs::remove_all(path_);
  fs::create_directories(path_);
  fs::current_path(path_);
}

Scratch_Directory::~Scratch_Directory() {
  // The working directory is put back first, so the process does not stand in the directory being
  // removed. The error codes keep the destructor from throwing.
  std::error_code e;
  fs::current_path(previous_, e);
  fs::remove_all(path_, e);
}

Env_Setting::Env_Setting(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
  // The old text is copied before the variable changes, since the pointer from getenv may not
  // outlast the change. previous_ stays empty only if the variable was not set; one set to an
  // empty text is remembered as such.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// Objects for the same variable have to end in reverse order of their making, as nested scopes do,
// for the first value to come back.
Env_Setting::~Env_Setting() {
  if (previous_)
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

void Write_Text_File(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

fs::path Written_File(const fs::path& path) {
  // A file that replaces an older one is written under its name, ".tmp" and
  // the process number until its unit closes.
  const fs::path temporary = path.string() + ".tmp" + std::to_string(::getpid());
  // No unit on the file means that it is closed and stands under its own name. For an open one the
  // flush brings the text to disk, and the temporary name is used only if such a file exists, as a
  // new file is written directly under its name.
  const int unit = File_Units::Unit_Of_File(path.string());
  if (unit < 0) return path;
  File_Units::Flush(unit);
  return fs::exists(temporary) ? temporary : path;
}

// Collects the files below the current directory, keyed by relative path, with clock times and
// dates replaced by "#" so that runs made at different moments compare equal. The pattern goes by
// form alone: 9:05:33 becomes "#", but so does a ratio such as 1:10. The files are read straight
// from disk, so units still open should be flushed or closed before.
std::map<std::string, std::string> Written_Files() {
  static const std::regex clock(
      R"(\d{1,2}:\d{2}(:\d{2}(\.\d{1,3})?)?|\d{1,2}[-/]\d{1,2}[-/]\d{4}|\d{4}[-/]\d{2}[-/]\d{2})");
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[e.path().lexically_relative(".").string()] = std::regex_replace(text.str(), clock, "#");
  }
  return files;
}

// Also masks durations, which differ from run to run: "12.345 seconds" becomes "# seconds". Only
// numbers with exactly three decimals before the unit match.
std::map<std::string, std::string> Run_Files_Written() {
  static const std::regex times(R"(\d+\.\d{3} (seconds|minutes))");
  std::map<std::string, std::string> files = Written_Files();
  for (auto& [name, text] : files) text = std::regex_replace(text, times, "# $1");
  return files;
}

void Expect_Same_Files(const std::map<std::string, std::string>& files,
                       const std::map<std::string, std::string>& expected) {
  // The loop walks the expected files only, so a file too many shows up just in this count.
  EXPECT_EQ(files.size(), expected.size());
  for (const auto& [name, text] : expected) {
    const auto it = files.find(name);
    if (it == files.end())
      ADD_FAILURE() << name << " is not written";
    else
      EXPECT_TRUE(it->second == text) << name << " differs";
  }
}

// Only the first pattern gets a data name. Whole_Run_On calls this after the inputs, so it
// replaces what they set in these fields.
void Name_Run_Files(const std::string& code) {
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  fe.pcr_code = code;
  fe.data_name[1] = code;
  fe.data_ext[1].clear();
}

std::map<std::string, std::string> Whole_Run_On(
    Data_Model::Engine_Records& R, const std::string& code, const std::function<void()>& inputs,
    const std::function<void(Run_Driver::Run_Stage)>& hooks) {
  // Made first, so that the inputs and the run write into it, and destroyed last, after the
  // returned map has been read from its files.
  Scratch_Directory scratch;
  inputs();
  Name_Run_Files(code);
  Run_Driver::Run_Driver_Hooks().Stage_Done = hooks;
  // Starting from Abnormal makes a run stopped by a fault fail the check of the end as well.
  Run_Driver::Run_End end = Run_Driver::Run_End::Abnormal;
  try {
    end = Run_Driver::Run_Refinement(R, std::nullopt, Run_Services::Message_Observer());
  } catch (const Run_Services::Run_Fault& f) {
    ADD_FAILURE() << "the run stopped: " << f.Box_Text;
  }
  // The hook outlives this call, while the function given may refer to the caller's local
  // variables; it must not stay set for the next run.
  Run_Driver::Run_Driver_Hooks().Stage_Done = nullptr;
  EXPECT_EQ(end, Run_Driver::Run_End::Normal);
  return Run_Files_Written();
}

// A relative dir is taken from the caller's directory, which is put back before returning so that
// the caller's other relative paths keep their meaning. The environment variable KESTRANOC has to
// be set before the call.
int Run_KestranoC_In(const fs::path& dir, const std::string& code) {
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  const int rc = OS::Run_Program({std::getenv("KESTRANOC"), code}, true);
  fs::current_path(back);
  return rc;
}

// Going through Written_File lets a test read a file that a unit still holds open. A file that
// cannot be opened gives an empty list, not an error.
std::vector<std::string> Read_Lines(const fs::path& path) {
  std::ifstream in(Written_File(path));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Log_Tail(const fs::path& log) {
  const auto lines = Read_Lines(log);
  std::string t;
  // The last 25 lines: a log of 30 starts at index 5. The size is compared before subtracting
  // because the unsigned difference would wrap round for a shorter log.
  for (std::size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i)
    t += "\n" + lines[i];
  return t;
}

// Takes the lines that hold all three marks, in listing order, so a parameter listed several times
// appears several times. "->  Parameter number 3 : Scale 1.25( +/- 0.01 )" gives number 3, name
// Scale, value 1.25 and sigma 0.01.
std::vector<Listed_Parameter> Listed_Parameters(const fs::path& listing) {
  std::vector<Listed_Parameter> out;
  for (const std::string& l : Read_Lines(listing)) {
    const auto at = l.find("->  Parameter number");
    const auto colon = l.find(" : ");
    const auto pm = l.find("( +/-");
    if (at == std::string::npos || colon == std::string::npos || pm == std::string::npos) continue;
    Listed_Parameter p;
    // 20 is the length of the mark "->  Parameter number"; the 5 added to pm below is that of "(
    // +/-". Both must change with the marks.
    p.number = std::atoi(l.c_str() + at + 20);
    std::istringstream w(l.substr(colon + 3, pm - colon - 3));
    std::string first;
    w >> first;
    // A first item that starts with a number is read as the value, so a name beginning with a
    // digit would not be recognised as one.
    if (std::istringstream(first) >> p.value) {
      // No name: the first item is the value.
    } else {
      p.name = first;
      w >> p.value;
    }
    p.sigma = std::atof(l.c_str() + pm + 5);
    out.push_back(p);
  }
  return out;
}

// Each wanted pair is the expected value and the starting value. A NaN start leaves out the check
// that the parameter has moved.
void Expect_Refined_Back_From_Starts(const fs::path& listing,
                                     const std::map<std::string, std::pair<double, double>>& want) {
  // By name, the last listing of each.
  std::map<std::string, Listed_Parameter> refined;
  for (const Listed_Parameter& p : Listed_Parameters(listing)) refined[p.name] = p;
  std::string names;
  for (const auto& [name, p] : refined) names += " " + name;
  EXPECT_EQ(refined.size(), want.size()) << listing << ":" << names;
  for (const auto& [name, values] : want) {
    const auto r = refined.find(name);
    // Has to be fatal because r is used below; the names after a missing one are then not checked.
    ASSERT_NE(r, refined.end()) << listing << " " << name << ":" << names;
    const Listed_Parameter& p = r->second;
    EXPECT_GT(p.sigma, 0.0) << name;
    EXPECT_NEAR(p.value, values.first, 4.0 * p.sigma) << name << " deviation " << p.sigma;
    if (!std::isnan(values.second)) {
      // The start must lie outside the band that the result has to reach, or an unmoved parameter
      // would pass. With 5.0 expected, a start of 5.1 and sigma 0.01, the result must be within
      // 0.04 and the start is 0.1 away.
      EXPECT_GT(std::abs(values.second - values.first), 4.0 * p.sigma) << name << " start";
    }
  }
}

namespace {

// A value that tells slot and element apart, as each element type can hold.
template <class T>
T Marked(long long slot, long long element) {
  // The remainder stays below 1000, so the marks of two slots do not overlap: slot 2, element 5
  // gives 2005. Elements 997 apart share a mark.
  const long long v = 1000 * slot + element % 997;
  if constexpr (std::is_same_v<T, bool>) {
    return (slot + element) % 2 == 0;
  } else if constexpr (std::is_same_v<T, char>) {
    // The factor 7 shifts the letters from slot to slot: element 0 is H in slot 1 and O in slot 2.
    return static_cast<char>('A' + (slot * 7 + element) % 26);
  } else if constexpr (std::is_same_v<T, std::complex<float>>) {
    return {static_cast<float>(v), static_cast<float>(-slot)};
  } else if constexpr (std::is_same_v<T, WGHT_Record>) {
    WGHT_Record r;
    r.Refine = slot % 2 == 1;
    r.Coefficients[1] = static_cast<float>(v);
    return r;
  } else if constexpr (std::is_same_v<T, Parameter_Name> || std::is_same_v<T, Extra_SX_Info>) {
    T t;
    t.Set("s" + std::to_string(slot) + "e" + std::to_string(element));
    return t;
  } else {
    return static_cast<T>(v);
  }
}

// The values are built from p, so contents taken from the wrong pattern can be seen. The loop at
// the end marks the records of all NPHT phases, combining both indices: phase 2 in pattern 3 gets
// Irf 32.
void Mark_Pattern(int p) {
  Pattern_Record& r = Pattern(p);
  r.Pattern_Used = p % 2;
  r.W_PAT = 0.5f * p;
  r.JOBTYP = 100 + p;
  r.IXUNIT = p % 3;
  r.Int_Flag = p == 2;
  r.Lambda1 = 1.5f + p;
  r.Ratio[2] = 0.1f * p;
  r.Bkg_Position[IBACP + 1] = 7.0f * p;
  r.Excl_High[IEXCL] = 3.0f * p;
  r.GLB_Value[NGL] = 11.0f * p;
  r.GLB_Number[1] = p;
  r.irf_name = "irf" + std::to_string(p) + ".irf";
  r.Vary_Line = "VARY xyz " + std::to_string(p);
  r.Correction.Second_Column[150] = 2.0f * p;
  r.Statistics.Chi2 = 1.25f * p;
  Run_Services::Front_End().data_name[p] = "data" + std::to_string(p);
  Run_Services::Front_End().data_ext[p] = p == 1 ? ".dat" : ".xrdml";
  for (int i = 1; i <= NPHT; ++i) {
    Phase_Pattern_Record& pp = Phase_Pattern(i, p);
    pp.Phase_Contributes = 1;
    pp.Irf = i + 10 * p;
    pp.Cell_Constants[6] = 90.0f + i + 0.01f * p;
    pp.PO_Axis_Hkl(4, 5) = 1.0f * i * p;
    pp.Phase_Values[MPAR] = 100.0f * i + p;
    pp.Phase_Codes[1] = 10.0f * i + p;
    pp.Phase_Reflection_File = "refl" + std::to_string(i) + "_" + std::to_string(p);
  }
}

// first_atom is the number of atoms before this phase, so with 3 the phase starts at atom 4. The
// group symbols repeat after five phases; phase 6 has "P 1" again.
void Mark_Phase(int i, int first_atom, int atoms) {
  Phase_Record& r = Phase(i);
  static const char* const Groups[] = {"P 1", "P 21/c", "F m -3 m", "I 41/a m d", "P 63/m m c"};
  r.Nat = atoms;
  r.JBT = i;
  r.Dis = i;
  r.Phase_Title = "Phase number " + std::to_string(i);
  r.SG_Symbol = Groups[(i - 1) % 5];
  ORBX_Space_Groups::Set_SpaceGroup(r.SG_Symbol, r.Phase_SpaceGroup);
  r.Phase_Cell.lengths = {5.0f + i, 6.0f, 7.0f};
  r.Phase_Commands[Max_Phase_Commands] = "COMMAND " + std::to_string(i);
  r.Sym_Lines = {"SYMM x,y,z", "SYMM -x,-y,-z " + std::to_string(i)};
  r.MagOp_Index(NMAGM, N_EQ) = -i;
  r.Kvec_Values(N_EQ, 3) = 0.5f * i;
  r.Distance_Restraint[NCONST].Atom1 = "D" + std::to_string(i);
  r.Amplitude_Name[MPAR] = "amp" + std::to_string(i);
  for (int n = 1; n <= atoms; ++n) {
    Atom_Param_Record& a = Atom(first_atom + n);
    a.Atom_Label = "A" + std::to_string(i) + "_" + std::to_string(n);
    a.Atom_Values[NAT_P] = 10.0f * i + n;
    a.Atom_Species_Index(2, Pattern_Slots) = i * 100 + n;
  }
}

// Raw bytes let columns of different element types sit in one map and be compared bit by bit. T
// must be plain data that memcpy can copy; an empty column gives an empty vector.
template <class T>
std::vector<unsigned char> Bytes_Of(std::span<const T> s) {
  std::vector<unsigned char> b(s.size_bytes());
  if (!b.empty()) std::memcpy(b.data(), s.data(), b.size());
  return b;
}

}  // namespace

// The limits are set between freeing and allocating, so the arrays get the new sizes. The error
// code and message buffer are reset separately, or those of an earlier run would carry over.
void Fresh_Run(const Data_Model::Dynamic_Limits& limits) {
  Deallocate_Arrays();
  Limits() = limits;
  Allocate_Arrays();
  Run_Setup::Init_Fresh_Records();
  Run_Services::Error_Code() = 0;
  Run_Services::Message_Buffer() = {};
}

// Changes R in place: the listed fields go back to default values in used and unused slots alike,
// and the others stay. Adding a field here hides its differences from a comparison made after the
// call.
void Forget_Fields_A_Reading_Keeps(Data_Model::Engine_Records& R) {
  Global_Control& g = R.Global;
  const Global_Control fresh{};
  g.Title = fresh.Title;
  g.Opt = fresh.Opt;
  g.Aut = fresh.Aut;
  g.NPATT = fresh.NPATT;
  g.Maximum_Lcode = fresh.Maximum_Lcode;
  g.Codes_Decoded = fresh.Codes_Decoded;
  g.Single_Pattern_Layout = fresh.Single_Pattern_Layout;
  g.Chi2_Final = fresh.Chi2_Final;
  g.Chi2_Initial = fresh.Chi2_Initial;
  for (int p = 1; p <= Pattern_Slots; ++p) {
    Pattern_Record& r = R.Patterns[p];
    r.Pattern_Used = 0;
    r.W_PAT = 0.0f;
    r.irf_name.clear();
    r.Spr_File.clear();
    r.Vary_Line.clear();
    r.Fix_Line.clear();
    r.Vary_Flag = r.Fix_Flag = false;
    // A pattern whose phase records have not been made has nothing to reset and is not indexed.
    if (!R.Phase_Patterns.Made(p)) continue;
    for (int i = 1; i <= NPHT; ++i)
      R.Phase_Patterns[p][i].naxes = R.Phase_Patterns[p][i].N_Int_steps = 0;
  }
  const auto phase = std::make_unique<Phase_Record>();
  for (int i = 1; i <= NPHT; ++i) {
    Phase_Record& ph = R.Phases[i];
    ph.Ang = 0;
    ph.Mult_Factor = 0.0f;
    ph.Ext_Model = 0;
    ph.Phase_Fixed = false;
    ph.Cell_Transformation = phase->Cell_Transformation;
    ph.Cell_Transformation_Origin = phase->Cell_Transformation_Origin;
    ph.Phase_Cell = phase->Phase_Cell;
    ph.N_vector_modes = 0;
    ph.Mode_Vectors.clear();
    ph.Num_Amplitudes = 0;
    ph.Amplitude_Flags.fill(0);
  }
  for (Atom_Param_Record& a : R.Atoms) a.Nki = 0;
  for (MagDom_Record& set : R.MagDom) set = MagDom_Record{};
}

void Build_Model(const Model_Shape& shape) {
  Deallocate_Arrays();
  // The four fixed sizes differ from one another, so two extents exchanged by mistake can be told
  // apart.
  Limits() = {.NPAT = shape.patterns, .MaxPOINT = 7, .MaxREFLT = 5, .MaxPARAM = 4, .MaxOVERL = 3};
  Allocate_Arrays();
  Run_Setup::Init_Record_Defaults(Records());
  for (int p = 1; p <= Pattern_Slots; ++p) Mark_Pattern(p);
  Global().NPHASE = shape.phases;
  int offset = 0;
  for (int i = 1; i <= NPHT; ++i) {
    // shape.atoms needs an entry for each of the shape.phases phases. Slots beyond them are marked
    // too, but with no atoms, so offset stops growing.
    const int atoms = i <= shape.phases ? shape.atoms[static_cast<std::size_t>(i - 1)] : 0;
    Mark_Phase(i, offset, atoms);
    offset += atoms;
  }
  // Every slot is marked, beyond the counts: the next reset covers them all.
  Run_Setup::Note_Records_In_Use({Pattern_Slots, NPHT, NATS, true});
  For_Each_Array(
      [](const auto&, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        for (long long c = 1; c <= array.Columns(); ++c) {
          // c counts columns from 1, while Column takes an index within the array's own bounds:
          // with a lower bound of 0 the first column is 0, yet its mark still says slot 1.
          auto column = array.Column(array.Lower(array.Rank()) + c - 1);
          for (std::size_t e = 0; e < column.size(); ++e)
            column[e] = Marked<T>(c, static_cast<long long>(e));
        }
        return true;
      },
      Arrays());
}

Pattern_Contents Contents_Of_Pattern(int p) {
  Pattern_Contents c;
  c.pattern = Pattern(p);
  c.phases = Records().Phase_Patterns[p];
  c.data_name = Run_Services::Front_End().data_name[p];
  c.data_ext = Run_Services::Front_End().data_ext[p];
  // WGHT can be unallocated or shorter than the pattern slots; wght then keeps its initial state.
  if (Arrays().WGHT.Allocated() && p <= Arrays().WGHT.Size()) c.wght = Arrays().WGHT(p);
  For_Each_Array(
      [&](const auto& entry, const auto& array) {
        // Arrays that do not follow the patterns are passed over, as are those without a column p,
        // so a pattern beyond the allocated ones has no entry for them in the map.
        if (Follows_Patterns(entry.shape) && array.Allocated() && p <= array.Columns())
          c.columns[std::string(entry.name)] = Bytes_Of(array.Column(p));
        return true;
      },
      Arrays());
  return c;
}

Phase_Contents Contents_Of_Phase(int i) {
  Phase_Contents c;
  c.phase = Phase(i);
  // Covers all pattern slots, used or not, with pattern p at index p - 1. The atoms are limited to
  // the phase's Nat.
  for (int p = 1; p <= Pattern_Slots; ++p) c.per_pattern.push_back(Phase_Pattern(i, p));
  const int first = Phase_Atom_Offset(i);
  for (int n = 1; n <= Phase(i).Nat; ++n) c.atoms.push_back(Atom(first + n));
  return c;
}

// Gives the extents of each array under its name, first dimension first: 7 rows and 2 columns give
// {7, 2}. Comparing two such maps shows a change of size without looking at the contents.
std::map<std::string, std::vector<long long>> Array_Shapes() {
  std::map<std::string, std::vector<long long>> shapes;
  For_Each_Array(
      [&](const auto& entry, const auto& array) {
        std::vector<long long> s;
        for (int d = 1; d <= array.Rank(); ++d) s.push_back(array.Extent(d));
        shapes[std::string(entry.name)] = s;
        return true;
      },
      Arrays());
  return shapes;
}

}  // namespace Engine_Test
