// Veskor: the space-group checker.  From observed integrated intensities
// (a powder pattern's extracted intensities or a single-crystal list) it
// tests every tabulated space-group setting of a crystal system against
// the systematic absences and ranks the settings the data allow.
//
// The engine below holds the program-wide settings, the keyword file, the
// four reflection readers (powder, SHELX, free format, CIF), the CIF item
// look-ups, the test and its report.  It shows no window: a run returns
// the lines for the "Info Window" and the box to show when it stops, so
// that the windowed front end (veskor_window.h) decides what the user
// sees.  Readers work on the lines of a file already read.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Veskor {

// The settings of the program, filled by the keyword file and the dialog.
struct Veskor_Settings {
  std::string title;             // 80 characters
  std::string code;              // 40; names the report <code>.spg
  std::string reflections_file;  // 256
  char crystal_system = 'M';     // M O T R H C, or ' '
  char centred_answer = 'y';
  bool check_centred = true;
  float threshold = 3.0f;  // per cent of the maximum intensity
  float sigma_factor = 3.0f;
  int format_code = 0;  // 0 SHELX, 1 free format, 2 CIF
  bool powder = false;
  bool cif = false;
  float wavelength = 0.0f;
  std::array<float, 6> cell{};  // a, b, c, alpha, beta, gamma
  float maximum_angle = 40.0f;
  float fwhm_factor = 1.5f;
  std::string working_directory;
};

// The settings of a fresh start.
Veskor_Settings Default_Settings();

// The box a step ends with.
enum class Box_Kind { None, Error, Stop, Warning };
struct Outcome {
  bool ok = true;
  Box_Kind box = Box_Kind::None;
  std::string message;
};

// The first command-line argument: the keyword-file name (".cfl" added to
// a name without a dot), the code and the directory the program changes to
// (empty when the argument names none).
struct Command_Line {
  std::string keyword_file;
  std::string code;
  std::string directory;
};
Command_Line Parse_Command_Argument(std::string_view argument);

// The keyword file's lines into the settings, checked and normalised.
Outcome Apply_Veskor_Cfl(std::span<const std::string> lines, Veskor_Settings& s);
// The same from the file (missing: "Error opening the file: <name>").
Outcome Read_Veskor_Cfl(std::string_view file_name, Veskor_Settings& s);

// ---- CIF items --------------------------------------------------------------

// The first line whose left-adjusted text begins with `item`: the rest,
// left-adjusted, without surrounding single quotes (64 characters); found
// false for no such line, a blank value or "?".
std::string Read_Cif_Line_Item(std::span<const std::string> lines, std::string_view item,
                               bool& found);
// "symmetry": the cell-setting item; "wave": the radiation wavelength
// (also in loop form).  Blank when missing; another key leaves `value`.
void Read_Cif_Cell_Wave(std::span<const std::string> lines, std::string_view key,
                        std::string& value);
// The index of the first data line of the reflection loop (lines.size()
// when there is none) and whether its records take two lines.
std::size_t Read_Cif_Reflections(std::span<const std::string> lines, bool& direction_cosines);

// ---- reflections --------------------------------------------------------------

struct Observed_Reflection_Set {
  struct Reflection {
    std::array<int, 3> hkl{};
    float intensity = 0.0f;
    float sigma = 0.0f;
    float two_theta = 0.0f;
    float fwhm = 0.0f;
    short goodness = 0;
  };
  std::vector<Reflection> refl;  // the kept reflections (count = size)
  float maximum_intensity = 0.0f;
  int good_count = 0;
};

// Why the lines of a file are no reflections file: a line of binary data
// (a picture, random bytes), or no line of text at all; empty when they may
// be one.  The message names the file and the line.
std::string Reflection_File_Fault(std::span<const std::string> lines, std::string_view file_name);

// The readers of the four formats.  Reading stops at the first line that
// cannot be read; the maximum intensity is taken over the kept ones.
void Read_Shelx_Reflections(std::span<const std::string> lines, Observed_Reflection_Set& set);
void Read_Free_Reflections(std::span<const std::string> lines, Observed_Reflection_Set& set);
void Read_Cif_Reflection_Data(std::span<const std::string> lines, Observed_Reflection_Set& set);
// Powder intensities: title line, count line, then h k l (unused) I sigma
// 2theta FWHM; reflections beyond maximum angle + factor * FWHM are
// dropped with all later ones.  Fails naming the file.
Outcome Read_Powder_Reflections(std::span<const std::string> lines, std::string_view file_name,
                                float maximum_angle, float fwhm_factor, std::string& title,
                                Observed_Reflection_Set& set);

// ---- the test ---------------------------------------------------------------------

struct Candidate {
  int table_position = 0;  // 1-based row of the settings table
  int absences = 0;        // absent in the setting and not observed above the minimum
  int outliers = 0;        // absent in the setting, good and above the minimum: 0 or 1
  int outlier = -1;        // the reflection (index into the set) of an outlier
  int peaks = 0;
  float merit = 0.0f;
  // The ranking key: an outlier costs Outlier_Cost explained absences.
  int Score() const;
};

// What one reflection observed against a setting's absences costs in the
// ranking, in explained absences.
inline constexpr int Outlier_Cost = 1;
// How far a setting's rotations may change the cell's metric tensor and the
// setting still fit the cell: |R'GR - G| at most this fraction of
// sqrt(G_ii G_jj) in each element (about half a per cent of a length and
// half a degree of an angle).
inline constexpr float Metric_Tolerance = 0.01f;

// What a run leaves: the reflections, the accepted settings in report
// order, the lines given to the Info Window and written to <code>.spg.
struct Test_Result {
  Observed_Reflection_Set reflections;
  std::vector<Candidate> accepted;  // in report order
  int tested = 0;                   // size of the system's range
  int not_kept = 0;                 // settings whose rotations do not keep the cell's metric
  float minimum = 0.0f;
  std::vector<std::string> window_lines;
  std::vector<std::string> file_lines;
  bool report_written = false;
};

// The system's name and its rows of the settings table (empty for others).
struct System_Range {
  std::string name;
  int first = 0;
  int last = -1;
};
System_Range Crystal_System_Range(char letter);

// Reads the reflections file named in the settings, tests the settings of
// the chosen system, ranks the accepted ones and writes <code>.spg in the
// current directory.  The title is replaced for powder data.
//
// With a cell given (always for powder data) a setting whose rotations do
// not keep the cell's metric is not tested (R 3 2:R for a hexagonal cell,
// the unique axis c for a cell of beta other than 90).  A setting is
// accepted when no good reflection that it forbids lies above the minimum,
// for single-crystal data when at most one does (one outlier of noisy
// data), and of each space-group number the first setting of the highest
// score (then the fewest outliers) is kept.  The accepted settings are ranked
// by their score (explained absences, less Outlier_Cost for an outlier),
// then by fewer outliers, for powder data then by their merit (fewest
// distinct peaks), then in table order.
Outcome Test_Space_Groups(Veskor_Settings& s, Test_Result& result);

// Whether every rotation of the group keeps the metric tensor GD.
bool Keeps_Metric(const ORBX_Space_Groups::SpaceGroup_Record& g, const ORBX_Cell::Cell_Type& cell);

// The line of an accepted setting (both outputs); the outlier named from
// the reflections when there is one.
std::string Setting_Line(const Candidate& c, bool powder, const Observed_Reflection_Set& set);

}  // namespace Veskor
