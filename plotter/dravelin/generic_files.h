// The generic graphics mode's record and its two files, read without a
// window: the generic data file ".gdf" (up to 40 curves with their options)
// and the summary file ".seq" of a sequential refinement (one block per run,
// from which the quantity list and, once chosen, the curves are built).
//
// Readers take the file's lines and its name, return status 0 or 1 with the
// message to show, and never read past the lines or the 40-entry tables: a
// file beyond them is refused with a message naming the file and the line.
// A refused file leaves the plot empty (no curve is drawn from it).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Dravelin {

inline constexpr int Max_Generic_Curves = 40;

struct Generic_Graph_State {
  int generic_window = 0;
  std::string plot_type = "polyl";  // "polyl", "scatt", "histo", "polar", "piech"
  int n_plots = 0;
  std::array<int, Max_Generic_Curves> n_points{};
  std::array<bool, Max_Generic_Curves> legend_on{}, errbar_on{}, marker_on{}, scatter_on{};
  std::array<std::string, Max_Generic_Curves> legend_text{};  // 40 each
  std::string title, legend_x, legend_y;                      // 132 each
  std::string file_name;                                      // 255
  // The curves, column k (0-based) holding curve k + 1: element (i, k) at
  // i + rows k.
  int rows = 0;
  std::vector<float> x_values, y_values, e_values;
  float X(int i, int k) const { return x_values[static_cast<std::size_t>(i + rows * k)]; }
  float Y(int i, int k) const { return y_values[static_cast<std::size_t>(i + rows * k)]; }
  float E(int i, int k) const { return e_values[static_cast<std::size_t>(i + rows * k)]; }
  // The text of the file read (132 characters a line).
  std::vector<std::string> file_lines;
  // The summary file's blocks (first and last line, 1-based), phases and
  // quantities with their selection (1 checked).
  int n_blocks = 0, n_phases = 0, n_names = 0;
  std::vector<std::array<int, 2>> block_lines;
  std::vector<std::string> param_names;
  std::vector<int> select_x, select_y, select_err, select_marker, select_legend;
};
Generic_Graph_State& Generic();

// The plot description back at its empty state (plot type "polyl", flags
// off, texts blank, no curve); the arrays stay.
void Reset_Generic_Plot(Generic_Graph_State& g);
// The summary file's working data and the file text released.
void Release_Generic_Work(Generic_Graph_State& g);
// The plot emptied after a refused file: no curve is left to draw.
void Empty_Generic_Curves(Generic_Graph_State& g);

// The lines of a file as the readers see them: each cut at 132
// characters; an empty list when the file is missing or empty.
std::vector<std::string> Generic_File_Lines(std::string_view file_name);
// The same of a text held in memory (lines ended by LF).
std::vector<std::string> Generic_Lines_Of(std::string_view text);

// The extension rule of the mode: from the last "." of the name, exactly 4
// characters (blank padded, or cut), lower case; blank without a point.
std::string Generic_Extension(std::string_view file_name);

// The generic data file from its lines: status 0, or 1 with the message.
void Read_Gdf_Lines(const std::vector<std::string>& lines, std::string_view file_name,
                    Generic_Graph_State& g, int& status, std::string& message);

// The summary file's blocks and quantity list from its lines (the read
// with reload): status 0, or 1 with the message.  The title is taken from
// the first block when it is blank; every selection is cleared but the
// abscissa "Temperature".
void Read_Seq_Lines(const std::vector<std::string>& lines, std::string_view file_name,
                    Generic_Graph_State& g, int& status, std::string& message);
// The curves of the chosen quantities (select_y) against the chosen
// abscissa (the first of select_x; the run's number in the series when
// none is checked), one point per block: status 0, or 1 with the message
// (a block shorter than the first block's layout, more than 40 curves).
void Build_Seq_Curves(Generic_Graph_State& g, std::string_view file_name, int& status,
                      std::string& message);

}  // namespace Dravelin
