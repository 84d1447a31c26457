// Zintor's templates: the instrumental resolution file (".irf") composed
// in a form and written in fixed layouts, read back into the form; and the
// Simple Calculation Template, which prepares a model that calculates one
// powder pattern from one imported structure.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zintor {

// ---- the resolution-file template ----------------------------------------------

inline constexpr int Irf_Max_Points = 60;
inline constexpr int Irf_Max_Rows = 2;

// The kinds of template by IRESO: constant wavelength (-1, 1, 2, 3), a
// table of points (4), time of flight (5, 6), none (0 and all others).
enum class Irf_Kind { None, Constant_Wavelength, Table, Time_Of_Flight };
Irf_Kind Irf_Kind_Of(int ireso);

// One template's values; `present` flags tell the keywords in use.
struct Irf_Template {
  std::string title;  // 150 characters
  int ireso = 0;
  bool jobt = false;
  int job = 0;  // 0 none, 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  bool prof = false;
  int profile_code = 0;
  std::array<float, 3> shapes{};
  bool wave = false;
  std::array<float, 3> wavelengths{};  // Lambda_1, Lambda_2, Ratio
  bool geom = false;
  int geometry = 0;  // 0 none, 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  float geometry_value = 0.0f;
  bool thrg = false, tofrg = false;
  std::array<float, 3> range{};  // THRG and TOFRG alike
  bool cthm = false;
  float cthm_value = 0.0f;
  bool rkk = false;
  float rkk_value = 0.0f;
  bool asym = false;
  std::array<float, 2> asym_values{};
  bool rows_present = false;
  int row_count = 0;
  std::array<std::array<float, 6>, Irf_Max_Rows> rows{};  // U V W X Y Z of lambda1, lambda2
  bool twoth = false;
  float bank_angle = 0.0f;
  bool d2tof = false;
  std::array<float, 2> d2tof_values{};
  bool sigma = false, gamma = false;
  std::array<float, 3> sigma_values{}, gamma_values{};
  bool d2tot = false, alfbe = false, alfbt = false;
  std::array<float, 4> d2tot_values{}, alfbe_values{}, alfbt_values{};
  int point_count = 0;
  std::array<std::array<float, 3>, Irf_Max_Points> points{};  // 2theta, Gaussian, Lorentzian HW
  // Lines of points or rows that a file held beyond the 60 and 2 kept.
  int passed_over = 0;
  // The line (from 1) whose count of points does not fit an integer; the
  // file is refused then.  0 when every count fits.
  int refused_line = 0;
};

// The profile codes written after PROF by entry (1..13) of the form's
// profile list, and the entry of a code (0 for none).
int Irf_Profile_Code(int entry);
int Irf_Profile_Entry(int code);

// The lines of the file as the writer writes them.
std::vector<std::string> Irf_Template_Lines(const Irf_Template& t);
// A job that the kind cannot have (XR..NEUC for time of flight, TOF and
// TOFC for constant wavelength) gives this message and no file.
inline constexpr std::string_view Irf_Job_Refused = "JOBT and IRESO are incompatibles!";
bool Irf_Job_Fits(int ireso, int job);
// The template read from the lines of a file, for the given IRESO; nullopt
// when it has no first line.  More points than 60 or rows than 2 are
// passed over.
std::optional<Irf_Template> Irf_Template_From_Lines(const std::vector<std::string>& lines,
                                                    int ireso);
// The IRESO that a first line announces: the one number after the word
// that begins at the first lower-case "ireso"; 0 when none; nothing when
// that number does not fit an integer.
std::optional<int> Irf_Ireso_Of_Line(std::string_view line);
// The same rule on the first line of a file; 0 for a file that cannot be
// read.
std::optional<int> Read_Irf_Ireso(const std::string& file_name);
// The refusals of a file whose IRESO or count of points does not fit an
// integer, naming the file and the line.
std::string Irf_Ireso_Refusal(const std::string& file_name);
std::string Irf_Point_Count_Refusal(const std::string& file_name, int line);

// The form's side: the template gathered from dialog 305 and written as
// "<name>.irf"; "<name>.irf" read and shown in the form.
void Write_Irf_Template(const std::string& name);
void Read_Irf_Template(const std::string& name, int ireso);
inline constexpr int Irf_Template_Dialog_Id = 305;
// The form "Visualize | Create | Modify Instrumental Resolution File".
void Irf_Template_Dialog();

// ---- the Simple Calculation Template -------------------------------------------

inline constexpr int Simple_Calculation_Dialog = 213;
// Opens the form; with an import kind ("cif", "shelx") the structure just
// imported is shown and counts as supplied.
void Simple_Calculation_Template(std::optional<std::string_view> import_kind = std::nullopt);

}  // namespace Zintor
