// ORBX_Raw_Data: raw data files ("numors") of the facility's diffractometers.
//
// The numor records of the powder and single-crystal instruments and the
// lists of them; the typed blocks every numor file is made of (counted,
// located and read one block at a time into the module's block state); the
// readers of the powder instruments QA7, QB3, QC9, QF and QN5 behind one
// dispatcher; the detector calibration files; the adding of powder numors
// into one Diffraction_Pattern (plain sums for QB3 and QN5, spline
// rebinning onto a common grid for QA7 and QF); the listings of powder
// numors and of the QN5 value tables.
//
// Conventions of this interface
// - Reals are single precision, integers 32-bit, angles in degrees.
// - Texts are std::string without their trailing blanks (an empty text is a
//   blank field); the width of each fixed field is given beside it, and a
//   text stored into a field is cut to it.  Inner blanks are kept.
// - Arrays numbered from 1 in the file layouts are 0-based here: cell i of
//   frame f is counts(i - 1, f - 1); element k of a fixed array is [k - 1].
//   An array that is "not allocated" is empty.
// - Line numbers of a numor (first, last of a block) count from 1: line i
//   is lines[i - 1].
// - A failing routine sets Numor_Error and Numor_Error_Message (at most 150
//   characters, and beyond them the whole name of the file or directory it
//   names) and returns; the caller tests the flag.  Messages of file
//   readers name the file, and the block or line where one is at fault.
//   Nothing here throws (but for a failed memory allocation) and nothing
//   reads or writes outside its arrays, whatever a file holds.
// - File names split at "/", the separator of this system.
// - The module state (error state, header-only switch, unpacking command,
//   block state) is shared by every routine: one reading at a time, on the
//   caller's thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/kit_error.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Raw_Data {

using Real_Table = ORBX_Numerics::Real_Matrix;  // element (row, column), 0-based
using Flag_Table = ORBX_Numerics::Matrix<bool>;

// ===========================================================================
// Module state
// ===========================================================================

inline constexpr std::size_t Numor_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline constexpr std::size_t Uncompress_Command_Width = 512;

inline bool Numor_Error = false;
inline std::string Numor_Error_Message;  // empty = blank
// While true the instrument readers stop before the counts (set and
// cleared by a dispatcher within one call).
inline bool Header_Only = false;
// Command that unpacks a compressed numor to standard output (its words
// are the program and its first arguments, the file's path follows; blank:
// the numor is unpacked in the program).
inline std::string Uncompress_Command;

void Reset_Error_Numor();
void Set_Uncompress_Command(std::string_view command);

// ===========================================================================
// Numor records and lists
// ===========================================================================

inline constexpr std::size_t Numor_Header_Width = 32;
inline constexpr std::size_t Numor_Instrument_Width = 12;
inline constexpr std::size_t Numor_Title_Width = 32;
inline constexpr std::size_t Numor_Scan_Type_Width = 8;
inline constexpr std::size_t Numor_File_Name_Width = 512;
inline constexpr int Numor_Header_Ints = 11;

struct Powder_Numor_Record {
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  std::string header;      // Numor_Header_Width
  std::string instrument;  // Numor_Instrument_Width
  std::string title;       // Numor_Title_Width
  std::string scan_type;   // Numor_Scan_Type_Width
  std::array<float, 5> angles{};       // phi, chi, omega, gamma, psi
  std::array<float, 3> scan{};         // start, step, width
  float monitor = 0.0f;
  float time = 0.0f;
  float wavelength = 0.0f;
  std::array<float, 5> environment{};  // set point, regulation, sample (K), voltmeter, field
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, Numor_Header_Ints> header_ints{};
  // One column per frame; rows: time, monitor, (total count,) angles.
  Real_Table frame_params;
  // (cell, frame), n_pixels rows.
  Real_Table counts;
};

struct SXTAL_Numor_Record {
  std::string filename;  // Numor_File_Name_Width
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  std::string header;
  std::string instrument;
  std::string title;
  std::string scan_type;
  std::array<float, 3> hkl_min{};
  std::array<float, 3> hkl_max{};
  std::array<float, 5> angles{};
  std::array<std::array<float, 3>, 3> ub{};  // ub[row][column]
  std::array<float, 3> delta_hkl{};
  std::array<float, 3> scan{};
  float preset = 0.0f;
  float wavelength = 0.0f;
  float aux_value = 0.0f;
  float coupling_factor = 0.0f;
  std::array<float, 5> environment{};
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, Numor_Header_Ints> header_ints{};
  int header_lines = 0;
  int frame_lines = 0;
  std::vector<int> selected_frames;
  Real_Table frame_params;  // time, monitor, total count, angles: n_angles + 3 rows
  Real_Table counts;
};

// The record to its defaults; with n_frames given, frame_params
// (n_angles x n_frames) and counts (n_pixels x n_frames) are allocated,
// zero, for the sizes given and above 0.
void Init_Powder_Numor(Powder_Numor_Record& num, std::optional<int> n_angles = std::nullopt,
                       std::optional<int> n_pixels = std::nullopt,
                       std::optional<int> n_frames = std::nullopt);
void Init_SXTAL_Numor(SXTAL_Numor_Record& num, std::optional<int> n_angles = std::nullopt,
                      std::optional<int> n_pixels = std::nullopt,
                      std::optional<int> n_frames = std::nullopt);

// numors becomes max(n, 0) records, each set up with the three sizes.  A
// numor list is that array, its count n and a parallel array of Active
// flags, passed as three arguments.
void Allocate_Powder_Numors(int n, int n_pixels, int n_angles, int n_frames,
                            std::vector<Powder_Numor_Record>& numors);
void Allocate_SXTAL_Numors(int n, int n_pixels, int n_angles, int n_frames,
                           std::vector<SXTAL_Numor_Record>& numors);

// ===========================================================================
// Numor file blocks
// ===========================================================================

// A numor line as the readers hold it.
inline constexpr std::size_t Numor_Line_Width = 80;

// Kinds of blocks, in the order of Block_Counts: a marker line is ten
// copies of the kind's letter.
enum class Block_Kind : int { R = 0, A, S, F, I, J, V };
inline constexpr int Block_Kinds = 7;
inline constexpr std::string_view Block_Letters = "RASFIJV";

// Block state, replaced by each counting, indexing and block reading.
inline std::array<int, Block_Kinds> Block_Counts{};
// Block_Lines[k][j - 1]: first and last line of occurrence j of kind k
// (every kind sized to the largest count; {0, 0} where none; all empty
// when the file has no marker).
inline std::array<std::vector<std::array<int, 2>>, Block_Kinds> Block_Lines;
inline std::vector<std::string> Block_Text;  // text lines of the last block read
inline int N_Block_Text = 0;
inline std::vector<float> Block_Reals;  // values of the last F block
inline int N_Block_Reals = 0;
inline std::vector<int> Block_Ints;  // values of the last I or J block
inline int N_Block_Ints = 0;

using Numor_Lines = std::span<const std::string>;

void Count_Numor_Blocks(Numor_Lines lines, int n_lines);
void Index_Numor_Blocks(Numor_Lines lines, int n_lines);
// First and last line of occurrence j (from 1) of a kind; 0 when none.
int Block_First_Line(Block_Kind kind, int occurrence);
int Block_Last_Line(Block_Kind kind, int occurrence);

void Read_Block_R(Numor_Lines lines, int first, int last, int& numor, int& value);
// text: `width` characters (80 for most readers).
void Read_Block_A(Numor_Lines lines, int first, int last, int& n_chars, std::string& text,
                  std::size_t width = Numor_Line_Width);
void Read_Block_S(Numor_Lines lines, int first, int last, int& s1, int& s2, int& s3, int& s4,
                  int& s5);
void Read_Block_F(Numor_Lines lines, int first, int last);
void Read_Block_I(Numor_Lines lines, int first, int last);
void Read_Block_J(Numor_Lines lines, int first, int last);
// The lines after the marker line up to and including `last`.
void Read_Block_V(Numor_Lines lines, int first, int last);

// ===========================================================================
// Powder numor reading
// ===========================================================================

// Refuses a name holding ".Z" and hands the file to the reader of the
// instrument (first four characters of the left-adjusted, upper-cased
// code: QA7, QB3, QC9, QF, QN5).
void Read_Powder_Numor(std::string_view file_name, std::string_view instrument,
                       Powder_Numor_Record& num,
                       std::optional<bool> header_only = std::nullopt);
void Read_Numor_QA7(std::string_view file_name, Powder_Numor_Record& num);
void Read_Numor_QB3(std::string_view file_name, Powder_Numor_Record& num);
void Read_Numor_QC9(std::string_view file_name, Powder_Numor_Record& num);
void Read_Numor_QF(std::string_view file_name, Powder_Numor_Record& num);
void Read_Numor_QN5(std::string_view file_name, Powder_Numor_Record& num);

// Named values of a QN5 numor.
inline constexpr std::size_t Table_Name_Width = 40;
inline constexpr std::size_t Table_Text_Width = 80;

template <class Value>
struct Numor_Table {
  int n = 0;
  std::vector<std::string> names;  // Table_Name_Width; one name for the counts
  std::vector<Value> values;       // a text value: Table_Text_Width
};

struct QN5_Numor_Tables {
  int numor = 0;
  std::string instrument;  // 4
  std::string header_a;    // 10
  std::string header_b;    // 20
  std::string title;       // 80
  Numor_Table<std::string> header_items;
  Numor_Table<float> block_f1;
  Numor_Table<float> block_f2;
  Numor_Table<float> block_f3;
  Numor_Table<float> block_f4;
  Numor_Table<int> spare_1;
  Numor_Table<float> block_f5;
  Numor_Table<float> block_f6;
  Numor_Table<int> block_j1;
  Numor_Table<float> spare_2;
};

void Read_Numor_QN5_Tables(std::string_view file_name, QN5_Numor_Tables& tables);

// ===========================================================================
// Single-crystal numor reading
// ===========================================================================

// Refuses a name holding ".Z" and hands the file to the reader of the
// instrument (QH, QJ2, QL4, QM8: first four characters of the
// left-adjusted, upper-cased code).  The frame list goes to the QM8 reader
// only.  A blank file or instrument name returns at once, nothing changed.
void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument,
                      SXTAL_Numor_Record& num, std::optional<bool> header_only = std::nullopt,
                      std::optional<std::vector<int>> frames = std::nullopt);
// Whole-file readers: header, then (unless Header_Only) every frame.
void Read_Numor_QH(std::string_view file_name, SXTAL_Numor_Record& num);
void Read_Numor_QJ2(std::string_view file_name, SXTAL_Numor_Record& num);
void Read_Numor_QL4(std::string_view file_name, SXTAL_Numor_Record& num);
// Frame-by-frame reader: the header once per file (the record keeps it
// while the same file is read again), then the frames of the list (all
// without one), one column each in the order given.  Each call opens the
// file and goes to each frame by its line offset; no file stays open.
void Read_Numor_QM8(std::string_view file_name, SXTAL_Numor_Record& num,
                    std::optional<std::vector<int>> frames = std::nullopt);
// The header lines (before the first "SSSSSSSSSS" line) and the lines of
// one frame (its marker line included) of a QM8 numor.
void Count_QM8_Numor_Lines(std::string_view file_name, int& header_lines, int& frame_lines);

// ===========================================================================
// Current instrument and orientation
// ===========================================================================

inline constexpr int Max_Angular_Motors = 15;
inline constexpr int Max_Displacement_Motors = 10;

// The diffractometer whose numors are being handled.
struct Instrument_Definition {
  std::string info;        // 80
  std::string name_inst;   // 12
  std::string geom;        // 15
  std::string bl_frame;    // 6
  std::string dist_units;  // 4
  std::string angl_units;  // 4
  std::string det_type;    // 30
  float dist_sdetr = 0.0f;
  float lambda_min = 0.0f;
  float lambda_max = 0.0f;
  float vert_size = 0.0f;
  float horiz_size = 0.0f;
  float anode_gap = 0.0f;
  float cathode_gap = 0.0f;
  int vert_pixels = 0;
  int horiz_pixels = 0;
  int geom_code = 0;
  int ipsd = 0;
  std::array<float, 3> e1{};
  std::array<float, 3> e2{};
  std::array<float, 3> e3{};
  int num_ang = 0;
  std::array<std::string, Max_Angular_Motors> ang_names;  // 12 each
  std::array<std::array<float, 2>, Max_Angular_Motors> ang_limits{};  // minimum, maximum
  std::array<float, Max_Angular_Motors> ang_offsets{};
  int num_disp = 0;
  std::array<std::string, Max_Displacement_Motors> disp_names;
  std::array<std::array<float, 2>, Max_Displacement_Motors> disp_limits{};
  std::array<float, Max_Displacement_Motors> disp_offsets{};
  std::array<float, 3> det_offsets{};
  Real_Table det_alphas;  // (horizontal pixel, vertical pixel)
};

// The crystal orientation in use; matrices [row][column].
using Matrix3 = std::array<std::array<float, 3>, 3>;
struct UB_Orientation {
  bool orient_set = false;
  float wave = 0.0f;
  Matrix3 UB{};     // the setting matrix times the UB matrix given
  Matrix3 UBinv{};  // its inverse
  Matrix3 conv{};   // the setting matrix applied
};

inline Instrument_Definition Current_Instrm;
inline UB_Orientation Current_Orient;
inline bool Current_Instrm_Set = false;

// Column `frame` (from 1) of the numor's counts as an image of the current
// instrument's detector, image(h - 1, v - 1) the pixel at horizontal h and
// vertical v: orientation 1 or 2 the column row after row (horizontal
// fastest), 3 vertical fastest with the horizontal axis reversed, 4 code 1
// turned by 180 degrees; any other code leaves the image as it is.  With
// efficiency true every element is then multiplied by det_alphas.  A frame
// the record lacks, or an image or column smaller than the detector,
// leaves the image as it is.
void Numor_Frame_Image(int frame, int orientation, const SXTAL_Numor_Record& num,
                       Real_Table& image, std::optional<bool> efficiency = std::nullopt);

// The current instrument from an instrument definition file (keyword
// lines; "!" and "#" start comments; unknown keywords are skipped); a UBMAT
// block sets the current orientation, with the wavelength of WAVE or the
// centre of WAVE_LIMITS.
void Read_Current_Instrm(std::string_view file_name);
// Current_Orient from a wavelength, a UB matrix and an optional setting
// matrix (applied on the left); a singular product ("Singular UB or
// Setting Matrix") leaves the whole orientation as it was.
void Set_UB_Setting_Matrices(float wavelength, const Matrix3& ub,
                             std::optional<Matrix3> setting = std::nullopt);

// The UB matrix of the built-in instruments.
inline constexpr Matrix3 Default_UB{{{-0.0989455f, 0.0045075f, -0.1588914f},
                                     {0.0671905f, -0.1487497f, -0.0460609f},
                                     {-0.1005396f, -0.0642365f, 0.0607861f}}};
// A built-in four-circle diffractometer, or (laue given, whatever its
// value) a Laue diffractometer with the wavelength limits given (0.7 and
// 5.5 without them); the orientation Default_UB.
void Set_Default_Instrument(std::optional<bool> laue = std::nullopt,
                            std::optional<std::array<float, 2>> limits = std::nullopt);
// The current instrument and orientation as a readable listing, or (with
// keyword_form given) as the keyword lines of an instrument definition file.
void Write_Current_Instrm_Data(std::optional<int> unit = std::nullopt,
                               std::optional<bool> keyword_form = std::nullopt);
// The WAVE line and the three UBMAT rows of an instrument definition file
// replaced (the old file kept as <file>.bak, the new one written under a
// temporary name and renamed), and the orientation set from them with the
// instrument's setting matrix.  A file without a WAVE line or a UBMAT block
// of three rows is left as it is, with a message.
void Update_Current_Instrm_UB(std::string_view file_name, const Matrix3& ub, float wavelength);

// ===========================================================================
// Data tree: directories, numor paths, unpacking
// ===========================================================================

// Directory values end with "/" when not empty.
inline constexpr std::size_t Directory_Width = 512;
inline std::string Data_Directory;         // root of the raw-data tree (VKRDATA)
inline std::string Temp_Directory;         // receives unpacked numors
inline std::string Instrm_Directory;       // the current instrument's files
inline std::string Instrm_Geom_Directory;  // instrument geometry files
inline bool Data_Dir_Ok = false;
inline bool Temp_Dir_Ok = false;
inline bool Instrm_Dir_Ok = false;
inline bool Geom_Dir_Ok = false;

// Data_Directory from VKRDATA (unset without it: there is no built-in
// location) and Temp_Directory from TEMP, TMP or USERPROFILE.
void Set_Data_Directory();
void Set_Data_Directory_Env();
void Set_Temp_Directory();
// Data_Directory given; blank: paths relative to the working directory.
void Set_Data_Directory_Path(std::string_view directory);
// Instrm_Directory: the working directory given, or the instrument's
// directory in the tree (<data>/<yyc>/<instrument>/ with a year and cycle,
// <data>/data/<instrument>/ without).
void Set_Instrm_Directory(std::optional<std::string_view> working_directory = std::nullopt,
                          std::optional<std::string_view> instrument = std::nullopt,
                          std::optional<int> year = std::nullopt,
                          std::optional<int> cycle = std::nullopt);
void Set_Instrm_Geom_Directory(std::optional<std::string_view> directory = std::nullopt);
// The year-and-cycle directory name ("yyc"): with start true the last
// cycle of this year, without start one cycle further back, with start
// false the saved one again; blank once the tree's first year (72) is met.
void Cycle_Directory_Name(std::string& name, std::optional<bool> start = std::nullopt);
// The year Cycle_Directory_Name takes for today (nullopt: the system
// clock's).
void Set_Cycle_Clock(std::optional<int> year);
// The file of a numor in the tree: <data>/<branch>/<instrument>/[block/]
// <six digits>, the branch tried in order: the year and cycle given,
// "data", "data-1", the cycles back from today.  A ".Z" file found in a
// cycle is unpacked into Temp_Directory and that path returned.  path is
// blank when nothing was found or the unpacking failed (then with a
// message); found names the last path looked at (the ".Z" when one was
// unpacked).  Numors above 999999 and instrument names that are not one
// plain directory name are refused.
void Build_Numor_Path(int numor, std::string_view instrument, std::string& path,
                      std::optional<int> year = std::nullopt,
                      std::optional<int> cycle = std::nullopt, std::string* found = nullptr);

// The compressed numor `compressed` unpacked as the file `target` (written
// under a temporary name and renamed when complete), by the command set
// with Set_Uncompress_Command when there is one, by libarchive otherwise;
// false, with the error state set, when that failed or gave nothing.
bool Unpack_Numor_File(std::string_view compressed, std::string_view target);

// ===========================================================================
// Detector calibration files
// ===========================================================================

inline constexpr std::size_t Calibration_Name_Width = 12;

struct Detector_Calibration {
  std::string name_inst;  // Calibration_Name_Width
  int num_det = 0;
  int num_cells = 0;
  std::vector<float> det_pos;  // num_det
  Real_Table effic;            // (cell, detector)
  Flag_Table active;           // (cell, detector)
};

// True once a reader has read a whole calibration file without error.
inline bool Calibration_Read = false;

void Read_Calibration_File(std::string_view file_name, std::string_view instrument,
                           Detector_Calibration& cal);
void Read_Calibration_QA7(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_QC9(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_QF(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_QN5(std::string_view file_name, Detector_Calibration& cal);

// ===========================================================================
// Adding powder numors
// ===========================================================================

// The active numors (entries 1..n of active) added into one pattern: QB3
// and QN5 summed cell by cell, QA7 and QF rebinned through splines onto a
// common grid; the title then names the range of numors added.  A list
// that gives no point (a failed sum, an instrument without an adding
// scheme) ends with a message.
void Add_Powder_Numors(std::span<const Powder_Numor_Record> numors, int n,
                       const std::vector<bool>& active,
                       ORBX_Powder_Data::Diffraction_Pattern& pattern,
                       std::optional<float> norm_monitor = std::nullopt,
                       std::optional<int> bank = std::nullopt,
                       const Detector_Calibration* calibration = nullptr);
// Frame 1 of the active numors added cell by cell into sum (counts divided
// by the first-row efficiencies of a calibration).
void Add_Numors_Sum(std::span<const Powder_Numor_Record> numors, int n,
                    const std::vector<bool>& active, Powder_Numor_Record& sum,
                    const Detector_Calibration* calibration = nullptr);
void Add_Numors_QA7(std::span<const Powder_Numor_Record> numors, int n,
                    const std::vector<bool>& active,
                    ORBX_Powder_Data::Diffraction_Pattern& pattern,
                    std::optional<float> norm_monitor = std::nullopt,
                    const Detector_Calibration* calibration = nullptr);
void Add_Numors_QF(std::span<const Powder_Numor_Record> numors, int n,
                   const std::vector<bool>& active,
                   ORBX_Powder_Data::Diffraction_Pattern& pattern,
                   std::optional<float> norm_monitor = std::nullopt,
                   std::optional<int> bank = std::nullopt,
                   const Detector_Calibration* calibration = nullptr);

// One point per cell of frame 1: x from the scan start and step, y and
// the variance the counts, normalised to norm_monitor when given.
void Numor_to_Pattern(const Powder_Numor_Record& num,
                      ORBX_Powder_Data::Diffraction_Pattern& pattern,
                      std::optional<float> norm_monitor = std::nullopt);

// ===========================================================================
// Listings (to the unit given, standard output without one)
// ===========================================================================

void Write_Powder_Numor_Header(const Powder_Numor_Record& num,
                               std::optional<int> unit = std::nullopt);
void Write_Powder_Numor_Info(const Powder_Numor_Record& num,
                             std::optional<int> unit = std::nullopt);
// The header of a single-crystal numor; the full form adds the angles,
// the sizes and one line per frame held.  Angles are followed by the angle
// unit of the current instrument.
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Record& num, std::optional<int> unit = std::nullopt);
void Write_SXTAL_Numor_Full_Info(const SXTAL_Numor_Record& num,
                                 std::optional<int> unit = std::nullopt);
void Write_Numor_Parameter_Lists(const QN5_Numor_Tables& tables,
                                 std::optional<int> unit = std::nullopt);

}  // namespace ORBX_Raw_Data
