// Dravelin's 2D-detector mode: the images of single-crystal numors taken
// with a two-dimensional detector, their frames and frame sums, the
// reciprocal-space volume of a numor with its cuts and projections, cross
// sections along a drawn line, the omega-scan profile and the 3D surface
// of a zone.
//
// The mode's state is one record (`TwoD`), kept for the whole run; the
// computations below take it (or the arrays they need) as arguments and
// draw nothing, the window part (TwoD_Mode_Main and the handlers) lives in
// detector2d_window.cpp and detector2d_drawing.cpp.
//
// Conventions: the image is stored column fastest, image[(r - 1) * nx +
// c - 1] the pixel at column c (along the detector's width, 1 .. nx) and
// row r (1 .. ny), as the numor's counts hold a frame.  The geometry of
// the raw-data library counts detector pixels from 0: column c is its
// col c - 1, row r its row r - 1, for the read-out and the volume alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raw_data/orbx_raw_data.h"

namespace Dravelin {

// One of the three layout views: (low, high) pairs of graphics area x, y,
// units x, y, a spare pair, plot area x, y, data range x, y and z.
struct View_Layout {
  std::array<std::array<float, 2>, 10> pair{};
  void Reset() {
    for (auto& p : pair) p = {0.0f, 1.0f};
  }
};
namespace Layout_Pair {
// The engine's units over a whole pane: 0..1200 across, 0..800 up.
inline constexpr double Units_W = 1200.0, Units_H = 800.0;
inline constexpr int Area_X = 0, Area_Y = 1, Units_X = 2, Units_Y = 3, Spare = 4, Plot_X = 5,
                     Plot_Y = 6, Data_X = 7, Data_Y = 8, Data_Z = 9;
}

// What the picture under an image's cells is drawn for: the pane's size,
// the fill type and its sets, the plot area, the cells' extent in plot
// units, the colours and sizes of the preferences and the axis titles.
struct Image_Backdrop_Layout {
  int width = 0, height = 0, type = 0, sets = 0;
  std::array<float, 4> area{};
  std::array<double, 4> extent{};
  std::array<int, 20> set_colours{};
  std::vector<int> settings{};  // the colours and the texts' settings
  std::string x_title, y_title;
  bool operator==(const Image_Backdrop_Layout&) const = default;
};

inline constexpr int Section_Points = 50;
inline constexpr int Instrument_Name_Width = 12;

struct TwoD_Mode_State {
  // Windows (-1: not open).
  int mode_window = -1, graphics_pane = -1, cross_section_window = -1, surface_window = -1;
  // Display choices.
  int display_kind = 0;     // 0 image, 1 omega-scan plot
  int side_view = 0;        // 0 zoom, 1 cross section, 2 3D surface
  int intensity_scale = 0;  // 0 linear, 1 logarithm, 2 square root
  int select_tool = 0;      // 0 rectangle, 1 line
  bool plot_drawn = false;
  // Instrument and detector.
  std::string instrument_name;  // Instrument_Name_Width
  bool has_geometry = false, use_instrument_file = false;
  int pixels_x = 0, pixels_y = 0, pixels_per_frame = 0;
  float x_first = 1, x_last = 1, y_first = 1, y_last = 1;
  // Images and arrays.
  std::vector<float> image, image_x, image_y;
  std::vector<float> volume, h_values, k_values, l_values;  // volume h fastest
  int n_h = 0, n_k = 0, n_l = 0;
  std::array<float, 3> hkl_min{}, hkl_max{}, hkl_range{}, hkl_step{};
  std::array<std::array<float, 2>, Section_Points> section_points{};
  std::array<float, Section_Points> section_values{};
  std::vector<float> omega_values;
  std::vector<int> file_numors;
  std::vector<std::string> file_names;
  int files_listed = 0;
  std::vector<std::string> year_items;
  // Numors and navigation.
  std::vector<ORBX_Raw_Data::SXTAL_Numor_Record> numors;
  // Counted up by every reading of numors: the frame-major copy of the
  // current record's counts (frame after frame) belongs to one reading
  // and one record.
  int numors_generation = 0;
  std::vector<float> frame_major;
  std::array<int, 2> frame_major_of{-1, -1};
  int current_numor = 0, current_index = 0, numor_first = 0, numor_last = 0, numors_read = 0;
  int current_frame = 1, frame_count = 0, max_pixel = 1, max_frame = 1;
  int max_h = 1, max_k = 1, max_l = 1;
  std::string numor_path, instrument_file;
  bool numors_loaded = false, projection = false, user_ub_given = false;
  ORBX_Raw_Data::Matrix3 user_ub{};  // [row][column]
  // Reciprocal-space view.
  bool reciprocal_space = false, h_view = false, k_view = false, l_view = true;
  bool volume_ready = false;
  // Zone and drawing.
  std::array<float, 4> zone{}, shown{};  // x_min, x_max, y_min, y_max
  // The picture shown, drawn whole into a bitmap of its own each time.
  int bitmap = 0;
  int dragging = 0;
  std::array<double, 2> drag_start{}, drag_end{};
  std::array<float, 3> last_hkl{};
  std::string plot_title;
  std::string x_title, y_title;  // the axis titles last drawn
  std::array<View_Layout, 3> views{};
  // The 3D surface last drawn: its facets and the view's turn (4 x 4,
  // column-major) when its window closed.
  int surface_facets = 0;
  std::array<double, 16> surface_rotation{};
  // The pane's plot-area fractions (left, bottom, right, top).
  std::array<float, 4> plot_area{0.15f, 0.15f, 0.85f, 0.85f};
  // What the line contours last set into a picture were made from (the
  // zone's values row by row, the cells' centres and the levels) and the
  // kit's serial number of their pixels, kept for a picture of the same
  // lines (the pane exposed or its side views drawn again).
  struct Contour_Source {
    std::vector<float> values;
    std::vector<double> x, y, levels;
    std::uint64_t serial = 0;
  } contours_set;
  // The current record, or nullptr when no numor is current.
  const ORBX_Raw_Data::SXTAL_Numor_Record* Current() const {
    return current_index >= 1 && current_index <= static_cast<int>(numors.size()) &&
                   current_index <= numors_read
               ? &numors[static_cast<std::size_t>(current_index - 1)]
               : nullptr;
  }
};
TwoD_Mode_State& TwoD();

// ---- computations (detector2d_compute.cpp) ------------------------------

// The first pixel (from 1, index within the frame) and frame of the
// largest count, frames outermost; (1, 1) for an empty record.
void Strongest_Pixel(const ORBX_Raw_Data::SXTAL_Numor_Record& num, int& pixel, int& frame);
// The numor number a file name gives: its integer value, -1 for a name
// that is not an integer.
int Numor_Of_File_Name(std::string_view name);
// Three rows of three reals, the rows separated by the line separator
// (CR LF or LF); rows that read are stored into ub, the result is true
// when all three were read.
bool Read_UB_Text(std::string_view text, ORBX_Raw_Data::Matrix3& ub);
// The UB matrix as three rows of three 10-wide reals with 6 decimals.
std::string UB_Text(const ORBX_Raw_Data::Matrix3& ub, std::string_view separator);
// Panel texts of a record: the reflection line and the angles line of a
// frame.
std::string Reflection_Line(const ORBX_Raw_Data::SXTAL_Numor_Record& num);
std::string Angles_Line(const ORBX_Raw_Data::SXTAL_Numor_Record& num, int frame);
// The detector window for an instrument name (all 12 characters compared):
// distance, pixel width, pixel height, pixels across, pixels up, kind.
struct Detector_Setup {
  float distance, width, height;
  int across, up, kind;
};
Detector_Setup Detector_Window_Of(std::string_view instrument_name);
// One instrument of the panel's list (1 .. 8): name, pixels, geometry.
struct Instrument_Choice {
  std::string name;
  int pixels_x, pixels_y;
  bool has_geometry;
};
Instrument_Choice Instrument_Of_Item(int item);
inline constexpr std::array<const char*, 8> Instrument_Items = {
    "*** Select Instrument ***", "QC9", "QH", "QHnew", "QJ2", "QM8", "ZEPHANO", "2D_MATRIX"};

// The intensity scale applied element by element (1: ln v for v >= 1 else
// 0; 2: sqrt v for v > 0 else 0; otherwise unchanged).
void Apply_Intensity_Scale(std::vector<float>& image, int scale);
// The frame (or, with projection, the sum of all frames) of the current
// numor into s.image, scaled.
void Build_Detector_Image(TwoD_Mode_State& s);
// The cut at s.current_frame (or the projection) of the view into
// s.image with its axes, scaled.
void Build_Reciprocal_Image(TwoD_Mode_State& s);
// The h, k, l of pixel (c, r) of a frame at the geometry in force.
std::array<float, 3> Pixel_HKL(const ORBX_Raw_Data::SXTAL_Numor_Record& num, int c, int r,
                               int frame);
// The reciprocal-space volume of the current numor at the geometry in
// force (a listing of its grid to standard output).
void Build_Reciprocal_Volume(TwoD_Mode_State& s);
// The cross section (display 0) or the omega-scan profile (display 1).
void Compute_Section_Profile(TwoD_Mode_State& s);
// The zone as image cells (from 1: x first, x last, y first, y last),
// kept inside the image.
std::array<int, 4> Zone_Indices(const TwoD_Mode_State& s);
// The geometry (UB, wavelength, detector window) of the current numor
// handed to the raw-data library.
void Set_Numor_Geometry(const TwoD_Mode_State& s);

// The segments of one contour level: the ends of segment k are
// (x[2k], y[2k]) and (x[2k + 1], y[2k + 1]).
struct Contour_Segments {
  std::vector<double> x, y;
};
// The line contours by marching squares (the library's cell walk, cut
// Crossed_Edges) over the grid of cell centres
// (x[i], y[j]) of `values` (ny = y.size() rows of nx = x.size(), `stride`
// apart): into segments[m] those of levels[m], cell by cell in the order of
// the rows, each cell's edges bottom, right, top, left, crossings joined in
// pairs.  With `into`, level m's go to segments[into[m]] (a cell's levels
// in their order).  The rows are cut into `bands` worked on side by side;
// any number gives the same segments.
void Contour_Lines(const float* values, int stride, const std::vector<double>& x,
                   const std::vector<double>& y, const std::vector<double>& levels, int bands,
                   std::vector<Contour_Segments>& segments, const std::vector<int>& into = {});

// ---- the mode's window (detector2d_window.cpp, detector2d_drawing.cpp) --

void TwoD_Mode_Main();
void Draw_TwoD_Image(float x_min, float x_max, float y_min, float y_max);
void Draw_Section_Plot();
void Build_Contour_View();
void TwoD_Redraw();
void Surface3D_View();

// Dialogs and controls.
inline constexpr int TwoD_Panel = 165, TwoD_Progress = 166, TwoD_UB_Dialog = 181;
inline constexpr int TwoD_Tool_Bar = 30107;
namespace TwoD_Field {
inline constexpr int Instrument = 1577, Directory = 1579, Choose_Directory = 1578;
inline constexpr int Numor = 1620, Year = 1626, Cycle = 1627, Search = 1628;
inline constexpr int First_Found = 1580, Last_Found = 1581, Read_From = 1582, Read_To = 1583;
inline constexpr int Read = 1584, Indicator = 1592, Display_Numor = 1585;
inline constexpr int First_Numor = 2023, Previous_Numor = 2017, Next_Numor = 2019,
                     Last_Numor = 2021;
inline constexpr int Frame = 1586, First_Frame = 2022, Previous_Frame = 2016, Next_Frame = 2018,
                     Last_Frame = 2020, Strongest = 2024;
inline constexpr int Header = 1587, Title = 1588, Reflection = 1641, Angles = 1589, Frames = 1596,
                     Wavelength = 1591, Scan_Type = 1590;
inline constexpr int Preferences = 1597, Space = 1648, H_View = 1649, K_View = 1650, L_View = 1651,
                     Accept_View = 1652, Projection = 1653, Read_UB = 1654;
inline constexpr int Use_Instrument_File = 1656, Instrument_File = 1657,
                     Choose_Instrument_File = 1658;
inline constexpr int Progress = 1595, UB_Text = 1655;
}  // namespace TwoD_Field

}  // namespace Dravelin
