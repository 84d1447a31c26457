// The option lines of Numbrel: segments started by "-" outside double
// quotes, each an option word and its argument text; the usage text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "numbrel_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Numbrel {

namespace {

using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;

// The numbers read from the start of a text up to its first word that is
// not a number.
struct Numbers {
  // The count n says how many elements are valid. The vectors start with 64 zeros, so a default
  // Numbers means "nothing read" and can still be indexed at its start.
  int n = 0;
  std::vector<float> real = std::vector<float>(64);
  std::vector<int> whole = std::vector<int>(64);
};

// Text that is not a number is ordinary input here, as in "-ins qb3", so the error text of the
// number reader is cleared after each call and n alone tells the caller what was found.
Numbers Read_Numbers(std::string_view text) {
  Numbers v;
  ORBX_Text::GETNUM(Trim(text), v.real, v.whole, v.n);
  ORBX_Text::Reset_Error_Text();
  return v;
}

// Tells a negative number such as "-5" from an option word such as "-cod", since both start a
// segment.
bool Is_Number(std::string_view word) { return !word.empty() && Read_Numbers(word).n == 1; }

// The word ends at the first blank. Without a blank, find gives npos and substr takes the whole
// text.
std::string First_Word(std::string_view text) {
  text = Trim_Left(text);
  return std::string(text.substr(0, text.find(' ')));
}

// Gives an empty text for a lone word, which the option branches use as "no argument".
std::string After_First_Word(std::string_view text) {
  text = Trim_Left(text);
  const std::size_t b = text.find(' ');
  return b == std::string_view::npos ? std::string() : std::string(Trim(text.substr(b)));
}

// A text whose first and last non-blank characters are double quotes
// loses them (they become blanks, the text is left-aligned again).
std::string Unquoted(std::string text) {
  // The trailing blanks go first, so that back() can be the closing quote. The opening quote has
  // to be the very first character, which holds for arguments from After_First_Word, as they come
  // trimmed. An opening quote without a partner is removed as well.
  text = std::string(Trim_Right(text));
  if (!text.empty() && text.front() == '"') {
    text.front() = ' ';
    if (text.size() > 1 && text.back() == '"') text.back() = ' ';
  }
  return std::string(Trim(text));
}

// A file that is missing or unreadable does not refuse the option line: a message is shown and the
// result is true on every path. Whether the matrix was taken is told by UB_From_File.
bool Read_UB_File(Numbrel_Options& opt, std::ostream& T) {
  const std::string name(Trim(opt.UB_File));
  if (!File_Units::File_Exists(name)) {
    Error_Line(T, "  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return true;
  }
  // Numbers between blanks or tabs; the first four lines count.
  std::vector<std::string> lines;
  // The result of the read needs no test of its own: lines that did not arrive count as rows
  // without numbers and end in the message below.
  File_Units::Read_File_Lines(name, lines, true);
  if (lines.size() > 4) lines.resize(4);
  for (int i = 0; i < 3; ++i) {
    const Numbers v = i < static_cast<int>(lines.size()) ? Read_Numbers(lines[static_cast<std::size_t>(i)]) : Numbers{};
    // A row needs three finite numbers; further ones on the line are ignored. Earlier rows have
    // already been stored in UB_Matrix when a later one fails, so the matrix has a meaning only
    // while UB_From_File is true.
    if (v.n < 3 || !std::isfinite(v.real[0]) || !std::isfinite(v.real[1]) || !std::isfinite(v.real[2])) {
      Error_Line(T, "  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
      opt.UB_From_File = false;
      return true;
    }
    for (int j = 0; j < 3; ++j) opt.UB_Matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v.real[static_cast<std::size_t>(j)];
  }
  // The fourth line is optional and gives the wavelength. If it is absent or not a finite number,
  // UB_Wave and UB_Wave_Given keep their values and the matrix is still used.
  if (lines.size() == 4) {
    const Numbers w = Read_Numbers(lines[3]);
    if (w.n >= 1 && std::isfinite(w.real[0])) {
      opt.UB_Wave = w.real[0];
      opt.UB_Wave_Given = true;
    }
  }
  opt.UB_From_File = true;
  return true;
}

// The fields reset at the start of every line.
void Reset_Line_Fields(Numbrel_Options& opt) {
  // One options object serves all lines of an instruction file. Fields not listed here carry over
  // from line to line: the UB matrix and its wavelength, Add_Block, Vertical_Percent and the
  // excluded detectors. A new option that should hold for one line only has to be reset here.
  opt.Verbose = false;
  opt.Data_Dir.clear();
  opt.Numor_Blocks = 0;
  opt.Numor_Range = {};
  opt.Numor_Step = 1;
  opt.Skip_Multiples = false;
  opt.Skip_Value = 0;
  opt.Info_Only = false;
  opt.Instrument.clear();
  opt.Powder = true;
  opt.Year = opt.Cycle = 0;
  opt.Year_Cycle_Valid = false;
  opt.Add_Numors = false;
  opt.Temp_Window = 0.0f;
  opt.Code.clear();
  opt.Label_Temperature = false;
  opt.Detector = 0;
  opt.Format_Given = false;
  opt.Out_Format = 1;
  opt.Calib_File.clear();
  opt.Norm_Monitor = -1.0f;
}

// Lets the parser show a message and refuse the line in a single return statement; an empty
// message shows nothing.
int Fail(std::ostream& T, std::string_view message) {
  if (!message.empty()) Error_Line(T, message);
  return 1;
}

}  // namespace

void Error_Line(std::ostream& T, std::string_view text) {
  T << " => Message Error: " << text << "\n";
}

// Returns 0 for a usable line and 1 for a refused one, after which the caller prints the usage
// text. Options are carried out from left to right as they are met, so a line refused near its end
// has already changed opt and may have set the data directory.
int Parse_Numbrel_Options(std::string_view line_in, Numbrel_Options& opt, std::ostream& T) {
  Reset_Line_Fields(opt);
  const std::string line(ORBX_Kit::Cut_To_Width(line_in, Option_Line_Width));
  std::vector<int> pos;
  int n_pos = 0;
  // The positions count from 1, hence the "- 1" wherever they are used as offsets.
  ORBX_Text::Find_Char_Positions(line, '-', pos, n_pos);
  if (n_pos == 0) return Fail(T, "Not valid arguments on the command line");
  // With more segments than the maximum, the last one kept runs on to the end of the line.
  n_pos = std::min(n_pos, Max_Segments);
  for (int s = 0; s < n_pos; ++s) {
    const std::size_t from = static_cast<std::size_t>(pos[static_cast<std::size_t>(s)] - 1);
    const std::size_t to = s + 1 < n_pos ? static_cast<std::size_t>(pos[static_cast<std::size_t>(s + 1)] - 1) : line.size();
    const std::string segment(Trim_Right(std::string_view(line).substr(from, to - from)));
    const std::string first = First_Word(segment);
    // A negative number is no option: the "-5" of "-num 100 200 -5" becomes a segment of its own,
    // but the -num branch has already read it by looking ahead.
    if (Is_Number(first)) continue;
    // Option words are compared in lower case, so "-INS" works like "-ins".
    const std::string word = ORBX_Text::Lower_Case_Copy(first.substr(0, 10));
    const std::string arg = After_First_Word(segment);
    // The numbers are read before the option is known. Options with a text argument ignore them,
    // the others test v.n.
    const Numbers v = Read_Numbers(arg);
    if (word == "-ins") {
      if (arg.empty()) return 1;
      // At most four characters are kept, in the letter case given; only the comparison below uses
      // upper case. A code on neither list leaves Powder unchanged, which is true after the reset.
      opt.Instrument = arg.substr(0, 4);
      const std::string code = ORBX_Text::Upper_Case_Copy(std::string(Trim_Right(opt.Instrument)));
      if (code == "QA7" || code == "QB3" || code == "QC9" || code == "QF" || code == "QN5") opt.Powder = true;
      if (code == "QH" || code == "QJ2" || code == "QM8") opt.Powder = false;
    } else if (word == "-num") {
      // Block k takes numbers i and j in either order and stores the smaller first, so "200 100"
      // is the same range as "100 200".
      const auto range = [&](int k, int i, int j) {
        const int a = v.whole[static_cast<std::size_t>(i)], b = v.whole[static_cast<std::size_t>(j)];
        opt.Numor_Range[static_cast<std::size_t>(k)] = {std::min(a, b), std::max(a, b)};
      };
      if (v.n == 0) return 1;
      if (v.n == 1) {
        opt.Numor_Range[0] = {v.whole[0], v.whole[0]};
        opt.Numor_Blocks = 1;
      } else if (v.n == 2) {
        range(0, 0, 1);
        opt.Numor_Blocks = 1;
        // The split at "-" cuts a negative step off its option, so it is looked for in the first
        // word of the next segment. "-num 100 200 -5" sets Skip_Value to 5 and Skip_Multiples,
        // while in "-num 100 200 -cod x" the next word is not a number and nothing is skipped.
        if (s + 1 < n_pos) {
          const std::string next = std::string(std::string_view(line).substr(static_cast<std::size_t>(pos[static_cast<std::size_t>(s + 1)] - 1)));
          const Numbers skip = Read_Numbers(next.substr(0, next.find(' ')));
          if (skip.n == 1) {
            opt.Skip_Multiples = true;
            opt.Skip_Value = std::abs(skip.whole[0]);
          }
        }
      } else if (v.n == 3) {
        // Three numbers are one range and a step: "100 200 5" goes from 100 to 200 by 5.
        range(0, 0, 1);
        opt.Numor_Blocks = 1;
        opt.Numor_Step = v.whole[2];
      } else if (v.n <= 10 && v.n % 2 == 0) {
        // Four to ten numbers are taken in pairs: "1 5 10 14" gives the blocks 1 to 5 and 10 to
        // 14.
        for (int k = 0; k < v.n / 2; ++k) range(k, 2 * k, 2 * k + 1);
        opt.Numor_Blocks = v.n / 2;
      } else if (v.n <= 9) {
        return Fail(T, "The number of blocks for Numors are wrong!");
      }
      // Numors start at 1, so a zero or negative limit in a block refuses the line.
      for (int k = 0; k < opt.Numor_Blocks; ++k)
        if (opt.Numor_Range[static_cast<std::size_t>(k)][0] < 1 || opt.Numor_Range[static_cast<std::size_t>(k)][1] < 1)
          return Fail(T, "Numors numbers are not valid!");
    } else if (word == "-dir") {
      // A path with "-" in it has to stand in quotes, or it would be split into segments;
      // Numbrel_Main adds them for the command line, and they are removed here. The directory is
      // kept with a closing "/".
      std::string dir = Unquoted(arg);
      if (dir.empty() || dir.back() != '/') dir += '/';
      opt.Data_Dir = dir;
      if (!File_Units::Directory_Exists(dir))
        return Fail(T, "  The Directory " + std::string(Trim_Right(opt.Data_Dir)) + "  doesn't exist!");
      // The raw-data library keeps its own directory setting, which has to follow opt.Data_Dir.
      ORBX_Raw_Data::Set_Instrm_Directory(std::string_view(opt.Data_Dir));
    } else if (word == "-fmt") {
      opt.Format_Given = true;
      if (v.n != 1) return Fail(T, "Code not valid for Output Format!");
      opt.Out_Format = v.whole[0];
    } else if (word == "-add") {
      // Without an argument, "-add" only switches the adding on. With one, the letter decides how
      // the number after it is used, and the blank between them is needed: "N 5" is read, "N5" has
      // no second word and is refused.
      if (!arg.empty()) {
        const char kind = arg[0];
        const Numbers w = Read_Numbers(After_First_Word(arg));
        if (kind == 't' || kind == 'T') {
          // A NaN has to be refused before the max, which would pass it on. A window of 0 becomes
          // 0.01.
          if (w.n != 1 || !std::isfinite(w.real[0])) return Fail(T, "The correct format for 'add' is: -add T dT ");
          opt.Temp_Window = std::max(w.real[0], 0.01f);
        } else if (kind == 'n' || kind == 'N') {
          if (w.n != 1) return Fail(T, "The correct format for 'add' is: -add N n ");
          // A block holds at least one numor, so 0 or a negative number becomes 1.
          opt.Add_Block = std::max(w.whole[0], 1);
        } else {
          return Fail(T, "The correct format for 'add' is: -add T dT  or -add N n");
        }
      }
      opt.Add_Numors = true;
    } else if (word == "-lab") {
      if (arg.empty() || (arg[0] != 't' && arg[0] != 'T')) return Fail(T, "At the moment the only option is -label T");
      opt.Label_Temperature = true;
    } else if (word == "-cod") {
      if (arg.empty()) return Fail(T, "The Codefile is empty!");
      // The cut to 40 characters comes before the quotes are removed, so the quotes count towards
      // the width.
      opt.Code = Unquoted(std::string(ORBX_Kit::Cut_To_Width(arg, 40)));
    } else if (word == "-nor") {
      if (v.n != 1) return Fail(T, "A value for Monitor normalization shoulb be given!");
      opt.Norm_Monitor = v.real[0];
    } else if (word == "-cal") {
      const std::string file = Unquoted(arg);
      if (file.empty() || !File_Units::File_Exists(file))
        return Fail(T, "  The calibration file is not found in " + file);
      opt.Calib_File = file;
    } else if (word == "-det") {
      if (v.n != 1) return Fail(T, "Need the number of detector!");
      opt.Detector = v.whole[0];
    } else if (word == "-per") {
      if (v.n != 1 || !std::isfinite(v.real[0]))
        return Fail(T, "The instruction -per needs a value for percentage of contributing vertical cells for QC9!");
      opt.Vertical_Percent = v.real[0];
    } else if (word == "-dex") {
      if (v.n < 2) return 1;
      opt.Excluded_Count = v.n;
      for (int k = 0; k < v.n; ++k) {
        // Detector d is kept at element d - 1. Numbers outside 1 to QC9_Tubes mark nothing, which
        // keeps the index inside the table.
        const int d = v.whole[static_cast<std::size_t>(k)];
        if (d >= 1 && d <= QC9_Tubes) opt.Excluded_Detectors[static_cast<std::size_t>(d - 1)] = true;
      }
    } else if (word == "-yc") {
      if (v.n != 2) return 1;
      opt.Year = v.whole[0];
      opt.Cycle = v.whole[1];
      // A year before 1973 or a cycle outside 1 to 6 does not refuse the line; the flag stays
      // false and the heading of the listing then leaves out year and cycle.
      opt.Year_Cycle_Valid = opt.Year >= 1973 && opt.Cycle >= 1 && opt.Cycle <= 6;
    } else if (word == "-inf") {
      opt.Info_Only = true;
    } else if (word == "-ver") {
      opt.Verbose = true;
    } else if (word == "-mat") {
      opt.UB_File = arg.empty() ? std::string("ubfrom.raf") : Unquoted(std::string(ORBX_Kit::Cut_To_Width(arg, 80)));
      // The result is not needed, as a failed read has already shown its message and the line goes
      // on.
      Read_UB_File(opt, T);
    } else {
      // One unknown word refuses the whole line, and the message shows its segment as it was
      // split.
      return Fail(T, " Command line: " + segment);
    }
  }
  // These checks wait until all segments are read, because the options may come in any order. The
  // fields were cleared at the start, so each line of an instruction file has to give its own
  // instrument, numors and directory.
  if (Trim(opt.Instrument).empty()) return Fail(T, "Instrument name was not provided!");
  if (opt.Numor_Blocks == 0) return Fail(T, "No numors were written!");
  if (Trim(opt.Data_Dir).empty()) return Fail(T, "Directory Data for Numors for Windows System have to be written!");
  // The instrument name stands in for a missing code, so the names built from Code are not left
  // without a stem: "-ins qb3" alone gives "qb3".
  if (Trim(opt.Code).empty()) opt.Code = std::string(Trim_Right(opt.Instrument));
  return 0;
}

// Shown for an empty command line and after each refused option line. The text is kept by hand, so
// a change of an option in the parser has to be repeated here.
void Numbrel_Usage(std::ostream& T) {
  static const char* const Lines[] = {
      "  ",
      "  NUMBREL PROGRAM",
      "  ================",
      "  The program NUMBREL can be used for retrieving information on the VKR DataBase or for",
      "  creating corrected files from powder diffraction instruments (QA7, QB3, QC9,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  (Mandatory, if '-fil myfile' is given, arguments are written in myfile):",
      "  ",
      "  -ins   instrument_name     : Instrument name (QB3, QA7,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run numbrel program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for QB3/QN5)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor",
      "  -dex   n_1  n_2 ...n_nexcl : Identification numbers of detectors to be excluded ",
      "  -per   value               : Percentage of vertical cells to add for integration (QC9)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs VKR DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  numbrel  -fil run_qa7",
      "  numbrel  -ins qb3 -dir /data/raw/qb3/  -num 12341 12387 -cod ymn2 -add -fmt 0",
      "  numbrel  -ins qc9 -dir /net/vkrdata/qc9/  -num 85544 85553 -cod test -add -fmt 1",
      "  ",
  };
  for (const char* l : Lines) T << l << "\n";
}

}  // namespace Numbrel
