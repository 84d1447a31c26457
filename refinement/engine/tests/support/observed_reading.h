// Support of the tests of the observed-data readers: a run of a few
// patterns built directly in the engine's records (the fields that the
// control-file reader would set: INSTR, ISTEP, JOBTYP, JCIL, the
// time-of-flight range, the data-file names), its arrays allocated for a
// small MaxPOINT, its listing and summary open in a scratch directory.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "engine/observed_data/observed_data.h"
#include "engine_test_support.h"

namespace Observed_Data {
// How a test failure shows a stop.
void PrintTo(const Data_Stop& stop, std::ostream* os);
}  // namespace Observed_Data

namespace Engine_Test {

struct Pattern_Setup {
  int INSTR = 0;
  int ISTEP = 0;
  int JOBTYP = 2;
  float Tof_min = 0.0f;
  float Tof_max = 0.0f;
  std::string data_name = "data";  // the data file without its extension
  std::string data_ext = ".dat";
};

struct Run_Setup_Values {
  std::vector<Pattern_Setup> patterns = {Pattern_Setup{}};
  int max_point = 5000;
  int JCIL = 0;
};

// One run.  The constructor makes the working directory a scratch
// directory, sets the limits and the records, allocates the arrays and
// opens "run.out" and "run.sum"; the destructor closes every unit and
// releases the arrays.  The reader's state starts as in a fresh program.
class Observed_Run {
 public:
  explicit Observed_Run(const Run_Setup_Values& values);
  ~Observed_Run();
  Observed_Run(const Observed_Run&) = delete;
  Observed_Run& operator=(const Observed_Run&) = delete;

  // A data file in the scratch directory.
  void Write(const std::string& file_name, const std::string& text) const;
  // A file (a fixture, by its full path) copied in.
  void Copy_In(const std::string& path, const std::string& file_name) const;

  std::optional<Observed_Data::Data_Stop> Read(int p) const;

  const Data_Model::Pattern_Record& Pattern(int p) const;
  // Points 1..n (default NPTS) of the pattern's columns.
  std::vector<float> TXV(int p, int n = -1) const;
  std::vector<float> Y(int p, int n = -1) const;
  std::vector<float> VAR(int p, int n = -1) const;
  std::vector<int> IWW(int p, int n = -1) const;
  // Every row of a column.
  std::vector<float> Whole_Y(int p) const;
  std::vector<float> Whole_YC(int p) const;
  // Row i (1-based) of TXV, any row.
  float TXV_Row(int p, int i) const;

  // The lines written so far on the listing, the summary and the ".rpa",
  // without trailing blanks.
  std::vector<std::string> Listing() const;
  std::vector<std::string> Summary() const;
  std::vector<std::string> Rpa() const;

 private:
  Scratch_Directory scratch_;
};

// The path of a fixture in the tests/data folder beside the tests that
// include this (ORBX_TEST_DATA_DIR is their source directory).
#ifdef ORBX_TEST_DATA_DIR
inline std::string Observed_Fixture(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}
#endif

// True when `lines` holds `line` exactly.
bool Has_Line(const std::vector<std::string>& lines, const std::string& line);

}  // namespace Engine_Test
