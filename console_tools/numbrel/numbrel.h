// Numbrel: raw numors of the facility's neutron diffractometers turned into
// powder-pattern files, header listings and HKL volumes.
//
// One option line (the command line, or each line of an instruction file
// named after -fil) fills Numbrel_Options; the numors it names are found in
// its directory (a compressed ".Z" copy is unpacked by the raw-data
// library), read, grouped and summed, one pattern file per group.  QC9 is
// summed by the vertical integration of its two-dimensional detector; the
// single-crystal instruments QH, QJ2 and QM8 give an HKL volume.
//
// Everything Numbrel reports goes to the terminal stream T; the questions
// of the HKL volume and the final Enter are read from In.  Files are written
// in the working directory; a file that replaces another is written under a
// temporary name and renamed when complete.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raw_data/orbx_raw_data.h"
#include "reflections_patterns/orbx_powder_data.h"

namespace Numbrel {

inline constexpr std::size_t Option_Line_Width = 1024;
inline constexpr int Max_Segments = 50;
inline constexpr int Max_Numor_Blocks = 5;
inline constexpr int QC9_Tubes = 128;
inline constexpr int QC9_Cells = 128;
// The largest HKL volume one answer may ask for, in bytes.
inline constexpr double Max_Volume_Bytes = 500'000'000.0;

// The program-wide options.  Fields marked "kept" keep the value of the last
// line that set them; every other field is reset at the start of each line.
struct Numbrel_Options {
  std::string Archiver_Command = "7z e -y";  // kept; unpacking is the library's
  std::string Instr_File;                    // -fil, kept
  bool Verbose = false;
  std::string UB_File;                        // -mat, kept
  bool UB_From_File = false;                  // kept
  std::array<std::array<float, 3>, 3> UB_Matrix{};  // kept, [row][column]
  float UB_Wave = 0.0f;                       // kept
  bool UB_Wave_Given = false;                 // kept
  std::string Data_Dir;                       // ends with "/" once set
  int Numor_Blocks = 0;
  std::array<std::array<int, 2>, Max_Numor_Blocks> Numor_Range{};
  int Numor_Step = 1;
  bool Skip_Multiples = false;
  int Skip_Value = 0;
  bool Info_Only = false;
  std::string Instrument;  // 4 characters, case as typed
  bool Powder = true;
  int Year = 0;
  int Cycle = 0;
  bool Year_Cycle_Valid = false;
  bool Add_Numors = false;
  float Temp_Window = 0.0f;
  int Add_Block = 0;  // kept
  std::string Code;   // 40 characters
  bool Label_Temperature = false;
  int Detector = 0;
  bool Format_Given = false;
  int Out_Format = 1;
  std::string Calib_File;
  float Norm_Monitor = -1.0f;
  float Vertical_Percent = 100.0f;  // kept
  int Excluded_Count = 0;           // kept
  std::array<bool, QC9_Tubes> Excluded_Detectors{};  // kept
};

// Error lines: " => Message Error: " and the text.
void Error_Line(std::ostream& T, std::string_view text);

// One option line into opt: 0 when it is valid, 1 when not (the first fault
// met is reported on T, or nothing where the grammar says so).  A -dir that
// exists also becomes the raw-data library's instrument directory.
int Parse_Numbrel_Options(std::string_view line, Numbrel_Options& opt, std::ostream& T);
void Numbrel_Usage(std::ostream& T);

// The grouping of the numors read (not for header listings): groups[i] of
// numor i (0 = none) and the number of groups.  Temperatures are the
// numors' sample temperatures.
struct Numor_Grouping {
  std::vector<int> Numor_Group;
  int Group_Count = 0;
};
Numor_Grouping Group_Numors(const Numbrel_Options& opt, std::span<const float> temperatures);

// The output file of a group: prefix, label, detector and extension.
std::string Output_File_Name(const Numbrel_Options& opt, int group, int numor,
                             float set_point);

// The vertical integration of QC9 numors (the active ones of the first
// count) into pattern, writing the image "qc9.bin" to the working directory.
// Failures set the raw-data library's error state.  The tables of cell
// efficiencies and active cells keep the last calibration passed.
struct QC9_Tables {
  ORBX_Raw_Data::Real_Table Cell_Efficiency = ORBX_Raw_Data::Real_Table(QC9_Cells, QC9_Tubes, 1.0f);  // (cell, tube)
  ORBX_Raw_Data::Flag_Table Cell_Active = ORBX_Raw_Data::Flag_Table(QC9_Cells, QC9_Tubes, true);
};
void Vertical_Integration(std::span<const ORBX_Raw_Data::Powder_Numor_Record> numors, int count,
                          const std::vector<bool>& active,
                          const std::array<bool, QC9_Tubes>& excluded,
                          ORBX_Powder_Data::Diffraction_Pattern& pattern, QC9_Tables& tables,
                          std::ostream& T, std::optional<float> monitor = std::nullopt,
                          std::optional<float> percent = std::nullopt,
                          const ORBX_Raw_Data::Detector_Calibration* calibration = nullptr);
// The cell table "calib_qc9.bin" of a QC9 calibration.
bool Write_QC9_Cell_Table(std::string_view file_name,
                          const ORBX_Raw_Data::Detector_Calibration& calibration);

// The h, k, l of every pixel of a frame under the current orientation and
// detector window: those of the detector's scan positions, each pixel's
// laboratory vector computed once for each detector angle.
class Pixel_Hkl_Map {
 public:
  Pixel_Hkl_Map();
  void Set_Frame(const ORBX_Raw_Data::SXTAL_Numor_Record& num, int frame);  // frame from 1
  // Pixel of row p and column q, both from 1.
  std::array<float, 3> Hkl(int p, int q) const;

 private:
  int n_row, n_col;
  std::vector<std::array<float, 3>> lab;  // (q - 1) * n_row + p - 1
  float lab_gamma = 0.0f;
  ORBX_Raw_Data::Matrix3 M{};
};

// The HKL volume of single-crystal numors: the box and divisions asked on T
// and read from In, the file "Z_hkl_<first>_<last>.bin" written.  The
// current orientation and detector window must be set.  False when the
// answers end before a box and divisions were accepted (nothing written).
bool Build_Hkl_Volume(std::span<const ORBX_Raw_Data::SXTAL_Numor_Record> numors, int n,
                      std::istream& In, std::ostream& T);

// The program: argv as the process got it.  Returns the exit status: 0
// after a complete run, 1 when it ended on a fault (said on T).
int Numbrel_Main(int argc, char** argv, std::istream& In, std::ostream& T);

}  // namespace Numbrel
