// The profile-intensity file (".spr") of a simulated-annealing run: the
// observed intensities of clusters of overlapping reflections.
#include <algorithm>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "text_math/file_units.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Fills the run's profile-intensity table from the file named in one pattern's record. A local
// file object holds the unit and the line count, and the loop turns a line of numbers and its
// factor lines into one cluster. The old table is dropped once the header is read, so a later
// fault leaves the new one partly filled.
constexpr int Factors_Per_Line = 8;

struct Spr_File {
  int unit = 0;
  std::string name;
  int line = 0;
  // Closes the unit on every way out of the reader; unit 0 means there is nothing to close.
  ~Spr_File() {
    if (unit > 0) File_Units::Close(unit);
  }
  bool Next(std::string& text) {
    // Counted before the read, so a line that cannot be read is the one the fault names.
    ++line;
    return File_Units::Read_Line(unit, text) == 0;
  }
  bool Fault_Here() const {
    return Fault({" Error reading the profile intensity file: " + name,
                  " => Please check the file at line: " + Format_IO::Write("(i6)", line) + " !"});
  }
};

}  // namespace

bool Read_Profile_Intensity_File(Data_Model::Engine_Records& R, int pattern) {
  Global_Control& g = Global(R);
  Profile_Intensity_Data& table = g.Profile_Intensities;
  Spr_File file;
  file.name = Trim_Right(Pattern(R, pattern).Spr_File);
  if (file.name.find('.') == std::string::npos) file.name += ".spr";
  file.unit = File_Units::Free_Unit();
  if (file.unit < 1 || File_Units::Open(file.unit, file.name,
                                        {File_Units::Status::Old, File_Units::Action::Read}) != 0) {
    // Keeps the destructor from closing a unit that was not opened.
    file.unit = 0;
    return Fault({" Error reading the profile intensity file: " + file.name});
  }
  std::string text;
  int announced = 0, reflections = 0;
  if (!file.Next(text) || !file.Next(text) ||
      Format_IO::Read_List(text, announced, reflections) != 0)
    return file.Fault_Here();
  if (g.Num_Ref == 0) g.Num_Ref = reflections;
  table = Profile_Intensity_Data{};
  table.Reflections_Given = reflections;
  if (!file.Next(text) || !file.Next(text)) return file.Fault_Here();

  // What a profile line does not give keeps the value of the line before.
  int unused1 = 0, unused2 = 0, first = 0, last = 0;
  float r[5] = {};
  float sum_r2 = 0.0f;
  const int max_reflections = Limits().MaxREFLT;
  for (int i = 1; i <= announced; ++i) {
    if (!file.Next(text)) return file.Fault_Here();
    Format_IO::Read_List(text, unused1, unused2, first, last, r[0], r[1], r[2], r[3], r[4]);
    if (First_Non_Finite(r) != 0) return file.Fault_Here();
    Profile_Intensity_Record c;
    c.yobs = r[0];
    c.ycal = r[2];
    c.backg = r[3];
    c.sigma2 = r[1];
    c.Cluster_Position = r[4];
    sum_r2 += r[1];
    // Both ends count: first 5 and last 7 give 3 reflections. A last one below first gives 0,
    // which is accepted and takes no factor lines.
    c.NRef = last - first + 1;
    if (c.NRef < 0 || c.NRef > max_reflections) return file.Fault_Here();
    // Positions count down from the reflection limit: with a limit of 100, reflections 5 to 7 get
    // last position 94 and first position 96. Reflections past the limit are held at 1.
    c.Last_Position = std::max(max_reflections - last, 0) + 1;
    c.First_Position = std::max(max_reflections - first, 0) + 1;
    c.jLPC_x_Omega.assign(static_cast<std::size_t>(c.NRef), 0.0f);
    // A cluster reaching past the run's reflections ends the reading without a fault and is not
    // stored.
    if (last > g.Num_Ref) break;
    table.Sum_Yobs += c.yobs;
    // Ten reflections take two lines, of 8 and 2 factors.
    for (int k = 0; k < c.NRef; k += Factors_Per_Line) {
      if (!file.Next(text)) return file.Fault_Here();
      const int n = std::min(Factors_Per_Line, c.NRef - k);
      if (Format_IO::Read(text, "(24x,8f12.4)",
                          std::span<float>(c.jLPC_x_Omega)
                              .subspan(static_cast<std::size_t>(k), static_cast<std::size_t>(n))) >
              0 ||
          First_Non_Finite(c.jLPC_x_Omega) != 0)
        return file.Fault_Here();
    }
    table.Clusters.push_back(std::move(c));
  }
  table.N_Clusters = static_cast<int>(table.Clusters.size());
  // The mean over the profiles the file announces, as the cost of the
  // search expects (an empty file has none).
  table.Mean_Sigma2 = announced > 0 ? sum_r2 / static_cast<float>(announced) : 0.0f;
  return true;
}

}  // namespace Control_File
