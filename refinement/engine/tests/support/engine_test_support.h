// Support shared by the engine's tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/record_declarations.h"
#include "text_math/tests/support/text_variants.h"

// The stages of a whole run (run_driver.h), declared here so that the
// tests that include this header do not depend on the driver's header.
namespace Run_Driver {
enum class Run_Stage;
}

namespace Engine_Test {

// A directory of its own for the running test, made the working directory
// while the object lives (removed afterwards).
class Scratch_Directory {
 public:
  Scratch_Directory();
  ~Scratch_Directory();
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// An environment variable set (or unset, with nullopt) while the object
// lives.
class Env_Setting {
 public:
  Env_Setting(std::string name, std::optional<std::string> value);
  ~Env_Setting();
  Env_Setting(const Env_Setting&) = delete;
  Env_Setting& operator=(const Env_Setting&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

void Write_Text_File(const std::filesystem::path& path, const std::string& text);
// A line of a control file that holds numbers only (indented, no word, no
// comment).
inline bool Numbers_Only_Line(const std::string& l) {
  return !l.empty() && l[0] == ' ' && l.find_first_of("0123456789") != std::string::npos &&
         l.find_first_of("!<abcdfghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}
// The rows of a table of control-file variants: every row of a keyword
// file but for tabs between the values of the lines of numbers only and
// comment and blank lines after the file's own comment lines ("!"); a tab
// before the first value of a line of numbers stops the reading.
inline std::vector<Text_Variants::Case> Control_File_Cases() {
  Text_Variants::Keyword_File file;
  file.tabs = Numbers_Only_Line;
  file.leading_tab = nullptr;
  file.comment_after = file.blank_after = [](const std::string& l, int) { return l == "!"; };
  std::vector<Text_Variants::Case> cases = Text_Variants::Keyword_File_Cases(file);
  cases.push_back(
      {{"leading_tab", [](const std::string& t) { return Text_Variants::Leading_Tab(t, Numbers_Only_Line); }},
       false});
  return cases;
}
// KestranoC (the program that the test's KESTRANOC names) on control file
// `code` in directory `dir`, the working directory given back after it:
// its exit status.
int Run_KestranoC_In(const std::filesystem::path& dir, const std::string& code);
// The lines of a file; of one still being written on a unit, the lines
// written so far (flushed), wherever the unit writes them.
std::vector<std::string> Read_Lines(const std::filesystem::path& path);
// The last 25 lines of a file (a run's log), each after a line break, for
// the message of a failed run.
std::string Log_Tail(const std::filesystem::path& log);
// The refined parameters of a listing's last table ("->  Parameter number
// n ... : name value ( +/- sigma )"), in order; a parameter listed without
// a name has an empty one.
struct Listed_Parameter {
  int number = 0;
  std::string name;
  double value = 0, sigma = 0;
};
std::vector<Listed_Parameter> Listed_Parameters(const std::filesystem::path& listing);
// The refined parameters of `listing` are exactly `want`'s (name ->
// generating value and start), each listed with a deviation above 0 and
// within four deviations of its generating value; a start that is not NaN
// lay beyond four deviations (the refinement, not the start, brought the
// value back).
void Expect_Refined_Back_From_Starts(const std::filesystem::path& listing,
                                     const std::map<std::string, std::pair<double, double>>& want);
// Where the lines of `path` are: the temporary file of a unit that is
// replacing it (flushed), otherwise the path itself.
std::filesystem::path Written_File(const std::filesystem::path& path);
// Every file in the working directory and below, by its relative name, each
// with the clock readings of its stamps blanked out (two runs a second apart
// stamp their files differently).
std::map<std::string, std::string> Written_Files();
// The same with the run's times ("1.234 seconds") blanked out too: the
// files of a whole run, to compare with those of another.
std::map<std::string, std::string> Run_Files_Written();
// The same files, by name, with the same texts (each file that differs is
// named).
void Expect_Same_Files(const std::map<std::string, std::string>& files,
                       const std::map<std::string, std::string>& expected);
// The front end naming `code` the run's control file and its data file.
void Name_Run_Files(const std::string& code);
// A whole run of the control file `code` through the driver on the records
// R, in a directory of its own where `inputs` first writes the run's files:
// the files it leaves (Run_Files_Written).  `hooks` are the driver's stage
// hooks while it runs.  A fault of the run fails the test.
std::map<std::string, std::string> Whole_Run_On(
    Data_Model::Engine_Records& R, const std::string& code, const std::function<void()>& inputs,
    const std::function<void(Run_Driver::Run_Stage)>& hooks = {});

// A run as a reading starts it: the dynamic arrays made anew for `limits`,
// every record at its default, the reading error state cleared.
void Fresh_Run(const Data_Model::Dynamic_Limits& limits);

// The fields the reset before a reading leaves alone (the reader sets them
// itself, or they belong to the run), brought back to their defaults in
// every slot: what is left of records after that reset then compares with
// a fresh set.
void Forget_Fields_A_Reading_Keeps(Data_Model::Engine_Records& R);

// The model of the slot tests: small limits, `patterns` patterns and
// `phases` phases with the given numbers of atoms, every slot of every
// per-pattern and per-phase record, and every element of every dynamic
// array, holding values that tell which slot (and which element) they
// belong to.
struct Model_Shape {
  int patterns = 3;
  int phases = 3;
  std::vector<int> atoms = {2, 3, 1};
};
void Build_Model(const Model_Shape& shape);

// The shapes (rank and extents) of the dynamic arrays, by name.
std::map<std::string, std::vector<long long>> Array_Shapes();

}  // namespace Engine_Test
