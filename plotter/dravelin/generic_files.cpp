// The generic graphics mode's record and the readers of its two files.
#include "generic_files.h"

#include <algorithm>

#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Dravelin {

namespace {

// Turns the lines of two kinds of text file into the curve arrays of a state record.
// Read_Gdf_Lines fills the curves directly from blocks between "{/" and "/}"; Read_Seq_Lines only
// records blocks, quantity names and a default selection, from which Build_Seq_Curves makes the
// curves afterwards. All three start with status 1 and set 0 as their last step, and a refusal
// leaves a message and no curves. Line numbers are 1-based, so a line's index in the vector is one
// less.
constexpr std::size_t Line_Width = 132;

std::string Lower(std::string_view s) { return ORBX_Text::Lower_Case_Copy(s); }

std::string Where(std::string_view file_name, int line) {
  return std::string(file_name) + ", line " + std::to_string(line) + ": ";
}

// The text after a keyword in lines from..to (1-based), blank when it is
// not there; line receives where it stood (0 when missing).
std::string Key_Text(const std::vector<std::string>& lines, int from, int to,
                     std::string_view keyword, int* line = nullptr) {
  std::string text;
  int at = from;
  ORBX_Text::Find_Key_Text_Plain(lines, at, to, keyword, text);
  if (line) *line = text.empty() && at == from ? 0 : at;
  return text;
}

// The numbers after a keyword: their count, the first one and the line.
int Key_Number(const std::vector<std::string>& lines, int from, int to, std::string_view keyword,
               float& value, int& line) {
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int count = 0, at = from;
  ORBX_Text::Find_Key_Values(lines, at, to, keyword, v, iv, count);
  value = v[0];
  line = at;
  return count;
}

// The numbers of a text (at most three kept).
int Numbers_Of(std::string_view text, std::array<float, 3>& v) {
  std::array<int, 3> iv{};
  v.fill(0.0f);
  int count = 0;
  ORBX_Text::GETNUM(text, v, iv, count);
  return count;
}

// The next blank-delimited word of a text, removed from it.
std::string Next_Word(std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) {
    text.clear();
    return {};
  }
  const std::size_t e = std::min(text.find(' ', b), text.size());
  std::string w = text.substr(b, e - b);
  text.erase(0, e);
  return w;
}

// The next real of a text, removed from it; false when it is no number.
bool Next_Real(std::string& text, float& value) {
  const std::string w = Next_Word(text);
  std::array<float, 3> v{};
  if (w.empty() || Numbers_Of(w, v) != 1) return false;
  value = v[0];
  return true;
}

// The word of a summary-file line as a real (0 when it is no number).
float Word_Value(std::string_view word) {
  std::array<float, 3> v{};
  return Numbers_Of(word, v) >= 1 ? v[0] : 0.0f;
}

// A count read as a real, kept within what an int holds.
int To_Count(float value) {
  // The negated test also catches NaN, which gives -1 like any value at or below -1.0e9. The two
  // limits keep the cast defined, and the callers' range tests then refuse the result: 3.0e12
  // becomes 1000000000, while 2.7 is cut to 2.
  if (!(value > -1.0e9f)) return -1;
  return value < 1.0e9f ? static_cast<int>(value) : 1000000000;
}

bool Begins_With(std::string_view line, std::string_view marker) {
  const std::string_view s = ORBX_Kit::Trim_Left(line);
  return s.substr(0, marker.size()) == marker;
}

// A reader's refusal: status 1, the message, and no curve left to draw.
struct Refusal {
  Generic_Graph_State& g;
  int& status;
  std::string& message;
  Refusal(Generic_Graph_State& state, int& s, std::string& m) : g(state), status(s), message(m) { status = 1; }
  void operator()(std::string text) const {
    message = std::move(text);
    Empty_Generic_Curves(g);
  }
};

void Allocate_Curves(Generic_Graph_State& g, int rows, int curves) {
  // rows is the distance between curves in the three arrays: point p of curve c, both counted from
  // 0, sits at p + rows * c. The product is taken in size_t so that it does not overflow an int.
  g.rows = rows;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(curves);
  g.x_values.assign(n, 0.0f);
  g.y_values.assign(n, 0.0f);
  g.e_values.assign(n, 0.0f);
}

}  // namespace

Generic_Graph_State& Generic() {
  static Generic_Graph_State g;
  return g;
}

// Puts the settings and texts back to their defaults but leaves rows, the value arrays and the
// lists of a sequential file, which Empty_Generic_Curves and Release_Generic_Work clear.
void Reset_Generic_Plot(Generic_Graph_State& g) {
  g.plot_type = "polyl";
  g.legend_on.fill(false);
  g.errbar_on.fill(false);
  g.marker_on.fill(false);
  g.scatter_on.fill(false);
  g.legend_text.fill(std::string());
  g.n_plots = 0;
  g.n_points.fill(0);
  g.title.clear();
  g.legend_x.clear();
  g.legend_y.clear();
  g.file_name.clear();
}

void Release_Generic_Work(Generic_Graph_State& g) {
  g.param_names.clear();
  g.block_lines.clear();
  g.file_lines.clear();
  g.select_x.clear();
  g.select_y.clear();
  g.select_err.clear();
  g.select_marker.clear();
  g.select_legend.clear();
  g.n_names = 0;
  g.n_blocks = 0;
}

void Empty_Generic_Curves(Generic_Graph_State& g) {
  g.n_plots = 0;
  g.n_points.fill(0);
  g.rows = 0;
  g.x_values.clear();
  g.y_values.clear();
  g.e_values.clear();
}

std::vector<std::string> Generic_Lines_Of(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  lines.emplace_back();
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (lines.back().size() < Line_Width) lines.back() += c;
  }
  return lines;
}

std::vector<std::string> Generic_File_Lines(std::string_view file_name) {
  int n = 0;
  ORBX_Text::Count_File_Lines(file_name, n);
  std::vector<std::string> lines;
  if (n < 1) return lines;
  ORBX_Text::Read_Text_File_Lines(file_name, n, lines);
  lines.resize(static_cast<std::size_t>(n));
  for (std::string& l : lines) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > Line_Width) l.resize(Line_Width);
  }
  return lines;
}

std::string Generic_Extension(std::string_view file_name) {
  const std::size_t dot = file_name.find_last_of('.');
  if (dot == std::string_view::npos) return "    ";
  // "Run.SEQ" gives ".seq", "a.x" gives ".x" and two blanks, and a name without a dot four blanks,
  // so results can be compared at a fixed width of four.
  return Lower(ORBX_Kit::Padded_To_Width(file_name.substr(dot, 4), 4));
}

// Goes over the blocks twice once their "{/" and "/}" lines are noted: the first pass finds the
// largest N_POINTS, which sizes the arrays, and the second reads legends, points and flags. A
// refusal empties even the curves already read, but the title and the lines stay in g.
void Read_Gdf_Lines(const std::vector<std::string>& lines, std::string_view file_name,
                    Generic_Graph_State& g, int& status, std::string& message) {
  const Refusal fail{g, status, message};
  const int n_lines = static_cast<int>(lines.size());
  if (n_lines < 1) return fail("No lines could be read");
  g.file_lines = lines;
  g.title = Key_Text(lines, 1, n_lines, "TITLE");
  float value = 0;
  int line = 0;
  if (Key_Number(lines, 1, n_lines, "N_PLOTS", value, line) != 1)
    return fail("Error reading the number of Plots!");
  const int n_plots = To_Count(value);
  if (n_plots < 1) return fail("Number of plots to draw is zero!");
  if (n_plots > Max_Generic_Curves)
    return fail(Where(file_name, line) + "more than 40 curves (N_PLOTS " +
                std::to_string(n_plots) + ")");
  g.n_plots = n_plots;
  g.legend_x = Key_Text(lines, 1, n_lines, "LEGEND_X");
  g.legend_y = Key_Text(lines, 1, n_lines, "LEGEND_Y");
  const std::string type = Lower(ORBX_Kit::Trim(ORBX_Kit::Padded_To_Width(
      Key_Text(lines, 1, n_lines, "PLOT_TYPE"), 7)));
  // Only the first five characters count, so "PieChart" becomes "piech"; without the keyword the
  // type already in g stays.
  if (!type.empty()) g.plot_type = ORBX_Kit::Padded_To_Width(type, 5).substr(0, 5);
  // The curve blocks, "{/" to "/}".
  std::array<std::array<int, 2>, Max_Generic_Curves> block{};
  int k = 0;
  for (int i = 1; i <= n_lines; ++i) {
    if (Begins_With(lines[i - 1], "{/")) {
      if (k == Max_Generic_Curves) return fail(Where(file_name, i) + "more than 40 curve blocks");
      block[k++][0] = i;
    } else if (Begins_With(lines[i - 1], "/}") && k > 0) {
      // A closing line is booked on the latest opening line, so blocks do not nest. The k > 0 test
      // ignores a closing line before the first block, where k - 1 would be -1.
      block[k - 1][1] = i;
    }
  }
  int complete = 0;
  for (const auto& b : block) {
    if (b[0] == 0 && b[1] == 0) break;
    if (b[0] < b[1]) ++complete;
  }
  if (complete != n_plots) return fail("Plot information incompatible with the number of curves!");
  // The largest count; one past the lines of the file is refused before
  // the arrays are grown to it.  The search of each block starts on its
  // "{/" line, the reading of its points on the line after: each count
  // taken here is kept, so that the reading refuses a block whose count
  // there is another (a legend holding "N_POINTS") instead of filling
  // past the arrays sized here.
  int m = 0;
  std::array<int, Max_Generic_Curves> sized{};
  sized.fill(-1);
  for (int j = 0; j < n_plots; ++j)
    if (Key_Number(lines, block[j][0], block[j][1], "N_POINTS", value, line) == 1) {
      const int n = To_Count(value);
      if (n > n_lines)
        return fail(Where(file_name, line) + "N_POINTS " + std::to_string(n) +
                    " runs past the last line of the file");
      m = std::max(m, n);
      sized[j] = n;
    }
  if (m <= 0) return fail("Error reading the maximum points for curves!");
  const bool pie = g.plot_type == "piech";
  Allocate_Curves(g, m, n_plots);
  for (int c = 0; c < n_plots; ++c) {
    const int first = block[c][0], last = block[c][1];
    g.legend_text[c] = ORBX_Kit::Cut_Text(Key_Text(lines, first, last - 1, "{/"), 40);
    if (Key_Number(lines, first + 1, last - 1, "N_POINTS", value, line) != 1)
      return fail("Error in the number of points for this data set");
    const int n = To_Count(value);
    if (n < 0) return fail("Error in the number of points for this data set");
    if (pie && n > Max_Generic_Curves)
      return fail(Where(file_name, line) + "more than 40 pie slices");
    if (line + n > n_lines)
      return fail(Where(file_name, line) + "N_POINTS " + std::to_string(n) +
                  " runs past the last line of the file");
    // A first count of 5 against 50 here is refused. Where the first search found no single
    // number, sized is -1 and the count need only fit the m rows.
    if ((sized[c] >= 0 && n != sized[c]) || n > m)
      return fail(Where(file_name, line) + "N_POINTS " + std::to_string(n) + " disagrees with the " +
                  (sized[c] >= 0 ? "N_POINTS " + std::to_string(sized[c]) : std::string("unreadable N_POINTS")) +
                  " on line " + std::to_string(first) + ", the curve's \"{/\" line");
    g.n_points[c] = n;
    for (int q = 1; q <= n; ++q) {
      const std::size_t at = static_cast<std::size_t>(q - 1 + m * c);
      std::string text = lines[static_cast<std::size_t>(line + q - 1)];
      if (!pie) {
        std::array<float, 3> v{};
        const int count = Numbers_Of(text, v);
        if (count < 1) return fail("Error reading data!");
        g.x_values[at] = v[0];
        if (count >= 2) g.y_values[at] = v[1];
        if (count >= 3) g.e_values[at] = v[2];
      } else {
        if (!Next_Real(text, g.x_values[at]) || !Next_Real(text, g.y_values[at]))
          return fail("Error reading data!");
        g.legend_text[q - 1] = ORBX_Kit::Cut_Text(Next_Word(text), 40);
      }
    }
    // The flag words are looked for on every line inside the block, above or below the points, and
    // are only ever switched on, so flags of an earlier plot must be cleared beforehand, as
    // Reset_Generic_Plot does.
    for (int i = first + 1; i <= last - 1; ++i) {
      const std::string word =
          Lower(ORBX_Kit::Trim_Right(ORBX_Kit::Padded_To_Width(ORBX_Kit::Trim_Left(lines[i - 1]), 7)));
      if (word == "marker") g.marker_on[c] = true;
      else if (word == "scatter") g.marker_on[c] = g.scatter_on[c] = true;
      else if (word == "errbar") g.errbar_on[c] = true;
      else if (word == "legend") g.legend_on[c] = true;
    }
  }
  status = 0;
}

// Locates the blocks and takes the counts and quantity names from the first one alone; later
// blocks are expected to share its layout, and Build_Seq_Curves refuses those too short for it. No
// curve is made here, only the lists the builder works from.
void Read_Seq_Lines(const std::vector<std::string>& lines, std::string_view file_name,
                    Generic_Graph_State& g, int& status, std::string& message) {
  const Refusal fail{g, status, message};
  const int n_lines = static_cast<int>(lines.size());
  if (n_lines < 1) return fail("No lines could be read");
  Release_Generic_Work(g);
  g.file_lines = lines;
  for (int i = 1; i <= n_lines; ++i)
    if (Lower(ORBX_Kit::Trim_Left(lines[i - 1])).substr(0, 7) == "new_ref")
      g.block_lines.push_back({i, n_lines});
  g.n_blocks = static_cast<int>(g.block_lines.size());
  if (g.n_blocks == 0) return fail("No Sequential Blocks was found!");
  for (int b = 0; b + 1 < g.n_blocks; ++b) g.block_lines[b][1] = g.block_lines[b + 1][0] - 1;
  const int first = g.block_lines[0][0], last = g.block_lines[0][1];
  if (ORBX_Kit::Trim(g.title).empty()) g.title = Key_Text(lines, first, last, "NEW_REFINEMENT");
  float value = 0;
  int line = 0;
  if (Key_Number(lines, first, last, "NUMPAR", value, line) != 1)
    return fail("Error reading the number of Parameters!");
  const int n_par = To_Count(value);
  if (Key_Number(lines, first, last, "N_PATT", value, line) != 1)
    return fail("Error reading the number of Patterns!");
  if (Key_Number(lines, first, last, "NPHASE", value, line) != 1)
    return fail("Error reading the number of Phases!");
  const int n_phases = To_Count(value);
  if (n_par < 0 || n_phases < 0 || n_par > n_lines || n_phases > n_lines)
    return fail(Where(file_name, line) + "a count of parameters or phases outside the file");
  g.n_phases = n_phases;
  // Two fixed names, three from the lines right after c and n_par parameters make n_par + 5, so
  // n_names++ below stays inside: 12 parameters give 17 entries.
  g.param_names.assign(static_cast<std::size_t>(n_par) + 5, std::string());
  g.param_names[0] = "Temperature";
  g.param_names[1] = "Global Chi**2";
  g.n_names = 2;
  int c = first;
  Key_Text(lines, first, last, "GLOBAL_CHI_2", &c);
  if (c == 0) c = first;
  const auto name_lines = [&](int from, int to, const char* error) {
    for (int i = from; i <= to; ++i) {
      std::array<std::string, 4> w;
      int n = 0;
      if (i >= 1 && i <= n_lines) ORBX_Text::Split_Words_Quoted(lines[i - 1], w, n);
      if (n != 4) {
        message = error;
        return false;
      }
      std::string name(ORBX_Kit::Trim_Right(w[1]));
      // The name is the second word up to a colon, so "Scale:1" is kept as "Scale".
      if (const std::size_t colon = name.find(':'); colon != std::string::npos) name.resize(colon);
      g.param_names[static_cast<std::size_t>(g.n_names++)] = ORBX_Kit::Cut_Text(name, 50);
    }
    return true;
  };
  if (!name_lines(c + 1, c + 3, "Error reading the Phase Parameters!") ||
      !name_lines(c + 3 * n_phases + 1, c + 3 * n_phases + n_par, "Error reading the Plot Parameters!")) {
    Empty_Generic_Curves(g);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(g.n_names);
  g.select_x.assign(n, 0);
  g.select_y.assign(n, 0);
  g.select_err.assign(n, 0);
  g.select_marker.assign(n, 0);
  g.select_legend.assign(n, 0);
  g.select_x[0] = 1;
  status = 0;
}

// Must follow a successful Read_Seq_Lines, whose lines, blocks, names and selections it uses
// without changing them, so it can run again after each new selection. It checks that every line
// it needs exists, then gives each selected y quantity a curve with one point per block.
void Build_Seq_Curves(Generic_Graph_State& g, std::string_view file_name, int& status,
                      std::string& message) {
  status = 1;
  const int names = std::min<int>(g.n_names, static_cast<int>(g.select_y.size()));
  // The line of quantity i (1-based) in block b, and its words.
  const auto line_of = [&](int b, int i) {
    return g.block_lines[b][0] + (i <= 5 ? i + 3 : 3 * g.n_phases + i);
  };
  const auto words_of = [&](int b, int i) {
    std::array<std::string, 4> w;
    int n = 0;
    ORBX_Text::Split_Words_Quoted(g.file_lines[static_cast<std::size_t>(line_of(b, i) - 1)], w, n);
    return w;
  };
  int ix = 0;
  for (int i = 0; i < std::min<int>(names, static_cast<int>(g.select_x.size())); ++i)
    if (g.select_x[i] != 0) {
      // The first selected entry becomes the x quantity; ix stays 0 when none is, and the block
      // number 1, 2, 3 and so on serves as x.
      ix = i + 1;
      break;
    }
  std::vector<int> chosen;
  for (int i = 1; i <= names; ++i)
    if (g.select_y[i - 1] != 0) chosen.push_back(i);
  if (static_cast<int>(chosen.size()) > Max_Generic_Curves) {
    message = "Maximum number of curves attained!";
    return Empty_Generic_Curves(g);
  }
  // Every line to be read must lie inside its block (and the file).
  std::vector<int> needed = chosen;
  if (ix > 0) needed.push_back(ix);
  // This runs before any value is read, because words_of indexes file_lines without a check of its
  // own, and a short block would otherwise yield values from the next block's lines.
  for (int b = 0; b < g.n_blocks; ++b)
    for (int i : needed) {
      const int at = line_of(b, i);
      if (at > g.block_lines[b][1] || at > static_cast<int>(g.file_lines.size())) {
        message = Where(file_name, g.block_lines[b][0]) +
                  "this block is shorter than the first block's layout (no line for \"" +
                  std::string(ORBX_Kit::Trim_Right(g.param_names[static_cast<std::size_t>(i - 1)])) +
                  "\")";
        return Empty_Generic_Curves(g);
      }
    }
  const int n_plots = static_cast<int>(chosen.size());
  g.n_plots = n_plots;
  g.n_points.fill(g.n_blocks);
  // At least one column is made, so that the x values have a place even when no y quantity is
  // selected.
  Allocate_Curves(g, g.n_blocks, std::max(n_plots, 1));
  // Quantity 2 has its number in the second word and the others in the third; the error, read
  // below for quantities from 3 on, is the fourth.
  const auto value_word = [](int i) { return i == 2 ? 1 : 2; };
  for (int b = 0; b < g.n_blocks; ++b) {
    const float x = ix > 0 ? Word_Value(words_of(b, ix)[static_cast<std::size_t>(value_word(ix))])
                           : static_cast<float>(b + 1);
    for (int k = 0; k < std::max(n_plots, 1); ++k) g.x_values[static_cast<std::size_t>(b + g.rows * k)] = x;
  }
  g.legend_on.fill(false);
  g.errbar_on.fill(false);
  g.marker_on.fill(false);
  for (int c = 0; c < n_plots; ++c) {
    const int i = chosen[static_cast<std::size_t>(c)];
    const std::size_t s = static_cast<std::size_t>(i - 1);
    g.legend_on[c] = s < g.select_legend.size() && g.select_legend[s] == 1;
    g.marker_on[c] = s < g.select_marker.size() && g.select_marker[s] == 1;
    g.errbar_on[c] = s < g.select_err.size() && g.select_err[s] == 1;
    g.legend_text[c] = ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Right(g.param_names[s]), 40);
    for (int b = 0; b < g.n_blocks; ++b) {
      const auto w = words_of(b, i);
      const std::size_t at = static_cast<std::size_t>(b + g.rows * c);
      g.y_values[at] = Word_Value(w[static_cast<std::size_t>(value_word(i))]);
      g.e_values[at] = i <= 2 ? 0.0f : Word_Value(w[3]);
    }
  }
  status = 0;
}

}  // namespace Dravelin
