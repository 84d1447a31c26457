// Support of the tests of the observed-data readers.
#include "observed_reading.h"

#include <algorithm>
#include <filesystem>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"

namespace Observed_Data {

// Builds a run straight in the engine's global records, has the observed-data reader work on it,
// and hands the results back as copies for tests to compare. The constructor clears what an
// earlier run left, makes the arrays, fills in the pattern records and then opens the run's files.
// Read comes next, and the accessors show whatever the arrays and files hold at the time of the
// call. As this state is global, one Observed_Run should live at a time.
void PrintTo(const Data_Stop& stop, std::ostream* os) {
  *os << "stop box '" << stop.Box_Text << "' after lines {";
  for (const auto& l : stop.Screen_Lines) *os << " '" << l << "'";
  *os << " }";
}

}  // namespace Observed_Data

namespace Engine_Test {

namespace fs = std::filesystem;
using namespace Data_Model;

namespace {

template <class T>
std::vector<T> First(std::span<const T> column, int n) {
  // The clamp keeps the copy inside the span: n = 7000 on a column of 5000 rows gives 5000 values,
  // and a negative n gives none.
  return {column.begin(), column.begin() + std::clamp<long long>(n, 0, column.size())};
}

// The lines of a file that may still be open, without trailing blanks.
std::vector<std::string> Flushed_Lines(const std::string& name) {
  std::vector<std::string> lines = Read_Lines(name);
  // On an empty or all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole line is erased; "ab  " is cut from index 2.
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

}  // namespace

bool Has_Line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Observed_Run::Observed_Run(const Run_Setup_Values& values) {
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Message_Sink::Clear();
  Observed_Data::Reader() = Observed_Data::Reader_State{};
  const int npat = static_cast<int>(values.patterns.size());
  // Has to precede the assignments below, since it puts every record back at its default.
  Fresh_Run(Dynamic_Limits{.NPAT = npat, .MaxPOINT = values.max_point});
  Global().JCIL = values.JCIL;
  auto& fe = Run_Services::Front_End();
  fe.pcr_code = "run";
  for (int p = 1; p <= npat; ++p) {
    const Pattern_Setup& s = values.patterns[static_cast<std::size_t>(p - 1)];
    Pattern_Record& pat = Data_Model::Pattern(p);
    pat.INSTR = s.INSTR;
    pat.ISTEP = s.ISTEP;
    pat.JOBTYP = s.JOBTYP;
    pat.Resolution.Tof_min = s.Tof_min;
    pat.Resolution.Tof_max = s.Tof_max;
    fe.data_name[p] = s.data_name;
    fe.data_ext[p] = s.data_ext;
  }
  Run_Services::Run_Files().open_error = 0;
  Run_Services::Open_Run_File(2, 0, 0);
}

Observed_Run::~Observed_Run() {
  // scratch_ is destroyed after this body, so the files are closed before their directory is
  // removed.
  File_Units::Close_All_Units();
  Deallocate_Arrays();
  Limits() = Dynamic_Limits{};
  Observed_Data::Reader() = Observed_Data::Reader_State{};
}

void Observed_Run::Write(const std::string& file_name, const std::string& text) const {
  Write_Text_File(scratch_.Path() / file_name, text);
}

void Observed_Run::Copy_In(const std::string& path, const std::string& file_name) const {
  fs::copy_file(path, scratch_.Path() / file_name, fs::copy_options::overwrite_existing);
}

std::optional<Observed_Data::Data_Stop> Observed_Run::Read(int p) const {
  return Observed_Data::Read_Pattern_Data_Checked(p);
}

const Pattern_Record& Observed_Run::Pattern(int p) const { return Data_Model::Pattern(p); }

std::vector<float> Observed_Run::TXV(int p, int n) const {
  // Any negative n means NPTS as it stands at the call, while n = 0 gives an empty vector.
  return First<float>(Arrays().TXV.Column(p), n < 0 ? Pattern(p).NPTS : n);
}
std::vector<float> Observed_Run::Y(int p, int n) const {
  return First<float>(Arrays().Y.Column(p), n < 0 ? Pattern(p).NPTS : n);
}
std::vector<float> Observed_Run::VAR(int p, int n) const {
  return First<float>(Arrays().VAR.Column(p), n < 0 ? Pattern(p).NPTS : n);
}
std::vector<int> Observed_Run::IWW(int p, int n) const {
  return First<int>(Arrays().IWW.Column(p), n < 0 ? Pattern(p).NPTS : n);
}
std::vector<float> Observed_Run::Whole_Y(int p) const {
  // Not cut at NPTS, so the rows past the last point can be checked too.
  const auto c = Arrays().Y.Column(p);
  return {c.begin(), c.end()};
}
std::vector<float> Observed_Run::Whole_YC(int p) const {
  const auto c = Arrays().YC.Column(p);
  return {c.begin(), c.end()};
}
// The array is indexed by row first, the reverse of this method's arguments.
float Observed_Run::TXV_Row(int p, int i) const { return Arrays().TXV(i, p); }

std::vector<std::string> Observed_Run::Listing() const { return Flushed_Lines("run.out"); }
std::vector<std::string> Observed_Run::Summary() const { return Flushed_Lines("run.sum"); }
std::vector<std::string> Observed_Run::Rpa() const { return Flushed_Lines("run.rpa"); }

}  // namespace Engine_Test
