// The control-file writer and the lenient reader.
#include "fourier/gharmesk/control_file.h"

#include <algorithm>
#include <cmath>

#include "fourier/fourier/fourier_map_file.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"

namespace GHarmesk {

namespace {

// The line the writer begins a control file with: a file that begins so
// and has no End line was cut short.
constexpr std::string_view Writers_First_Line = " !---- Title ----!";

// A number in its fixed field, always with a blank before it: a value too
// wide for the field is written in as many characters as it needs, so that
// the next number never touches it.
template <class T>
std::string Spaced(std::string_view format, std::string_view wide_format, T value) {
  // Fortran style formatting fills a field with stars when the value is too wide, so a star is the
  // sign to write again without a fixed width. Real(1234.5678, 8, 4) needs nine characters, fails
  // "(f8.4)" and comes out of "(f0.4)" at full length.
  std::string s = Format_IO::Write(format, value);
  if (s.find('*') != std::string::npos) s = Format_IO::Write(wide_format, value);
  // A value can fill its field exactly: 123.4567 in "(f8.4)" takes all eight characters, and
  // without this blank it would run into the number before it.
  if (s.empty() || s[0] != ' ') s.insert(s.begin(), ' ');
  return s;
}
std::string Real(float v, int width, int decimals) {
  const std::string d = std::to_string(decimals);
  return Spaced("(f" + std::to_string(width) + "." + d + ")", "(f0." + d + ")", v);
}
std::string Integer(int v, int width) { return Spaced("(i" + std::to_string(width) + ")", "(i0)", v); }

// Gives exactly width characters: longer text is cut, shorter text filled with blanks.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string Quoted_Name(std::string_view name) {
  const std::string n = Trimmed(name);
  return n.find(' ') == std::string::npos ? n : "\"" + n + "\"";
}

// Each entry of columns holds the position of that quantity on a reflection line, counted from 1,
// with 0 for a quantity that is not there. The outer loop runs over positions, so the names come
// out in the order of the file and not in that of Column_Names.
std::string Form_Column_Text(const std::array<int, 9>& columns) {
  std::string text;
  for (int position = 1; position <= 9; ++position)
    for (std::size_t q = 0; q < columns.size(); ++q)
      if (columns[q] == position) text += std::string(Column_Names[q]) + " ";
  return text.empty() ? "h k l fo fc phase" : text;
}

std::string Map_Control_Text(const Map_Input_Data& d) {
  std::vector<std::string> out;
  auto line = [&](std::string s) { out.push_back(std::move(s)); };
  line(std::string(Writers_First_Line));
  line(" Title  " + Padded(d.Title, 80));
  line(" ");
  line(" !---- Cell Parameters ----!");
  std::string cell = " Cell ";
  for (int i = 0; i < 3; ++i) cell += Real(d.Cell.lengths[i], 8, 4);
  for (int i = 0; i < 3; ++i) cell += Real(d.Cell.angles[i], 8, 2);
  line(cell);
  line(" ");
  line(" !---- Space Group ----!");
  line(" Spgr " + Padded(d.Spg_Symbol, 20));
  line(" ");
  // A named atoms file takes precedence: the atom list is written only when Atoms_File is blank.
  if (!Trimmed(d.Atoms_File).empty()) {
    line(" !---- Atoms file ----!");
    std::string name = Quoted_Name(d.Atoms_File);
    // Only pads. A name of 150 characters or more is kept whole, since resize would otherwise cut
    // it.
    if (name.size() < 150) name.resize(150, ' ');
    line(" File atom " + name);
    line(" ");
  } else if (d.Atoms.natoms > 0) {
    line(" !---- Atoms list ----!");
    // Bounded by the declared count and by the real size of the vector, so a natoms larger than
    // the storage does not read past its end.
    for (int i = 0; i < d.Atoms.natoms && i < static_cast<int>(d.Atoms.atom.size()); ++i) {
      const ORBX_Atoms::Atom_Record& a = d.Atoms.atom[static_cast<std::size_t>(i)];
      // A label is one word of at most four characters.
      std::string label = Fourier_Map_File::Cut_Word(a.label).first.substr(0, 4);
      if (label.empty()) label = "X";
      std::string s = " Atom  " + Padded(label, 4);
      for (int k = 0; k < 3; ++k) s += Real(a.x[k], 8, 4);
      // An occupancy of zero is left out; the reader sets 0 when the fourth number is missing, so
      // the value survives a round trip.
      if (a.occ > 0.0f) s += Real(a.occ, 8, 3);
      line(s);
    }
    line(" ");
  }
  line(" !---- Fourier Calculations ----!");
  static constexpr std::array<const char*, 7> Kinds = {
      " Fourier fobs",           " Fourier fcalc",          " Fourier difference",
      " Fourier patterson fosq", " Fourier patterson fcsq", " Fourier aabb",
      " Fourier user"};
  // Fourier_Kind counts from 1, the array from 0. A kind outside 1 to 7 writes no line, and the
  // reader then falls back to kind 1.
  if (d.Fourier_Kind >= 1 && d.Fourier_Kind <= 7) line(Kinds[d.Fourier_Kind - 1]);
  if (d.Grid[0] > 0 && d.Grid[1] > 0 && d.Grid[2] > 0)
    line(" Grid " + Integer(d.Grid[0], 4) + Integer(d.Grid[1], 4) + Integer(d.Grid[2], 4));
  // Scale has no directive of its own: it travels as the second number of the F000 line, which is
  // where the reader looks for it.
  line(" F000 " + Real(d.F000, 10, 4) + Real(d.Scale, 10, 4));
  // Limits that are both practically zero mean no range was set. The line is then omitted, and the
  // reader starts from zeros anyway.
  if (std::fabs(d.S_Min) > 1.0e-4f || std::fabs(d.S_Max) > 1.0e-4f)
    line(" Reflec Srange " + Real(d.S_Min, 10, 4) + Real(d.S_Max, 10, 4));
  if (std::fabs(d.Sigma_Cut) > 1.0e-4f) line(" Reflec Sigma " + Real(d.Sigma_Cut, 10, 4));
  line(" ");
  line(" !---- Files Information ----!");
  line(" File fou " + Quoted_Name(d.Refl_File));
  line(" File bin ");
  line(" Form " + Form_Column_Text(d.Refl_Columns));
  line(" ");
  // List_Code combines two choices: 1 lists atoms, 2 lists distances, 3 does both.
  if (d.List_Code != 0) {
    line(" !---- Additional List ----!");
    if (d.List_Code == 1 || d.List_Code == 3) line(" List atom");
    if (d.List_Code == 2 || d.List_Code == 3)
      line(" List dist " + Real(d.Dist_Dmin, 7, 3) + Real(d.Dist_Dmax, 7, 3) +
           Real(d.Angle_Dmax, 7, 3));
    line(" ");
  }
  if (d.Peak_Count != 0) {
    line(" !---- Search Peaks ----!");
    line(" Scan " + Integer(d.Peak_Count, 6));
    line(" ");
  }
  line(" !---- End of Directives ----!");
  // Read_Map_Control_File relies on this line to tell a complete file from one that was cut short,
  // so it has to stay last.
  line(" End ");
  std::string text;
  for (const std::string& s : out) text += s + "\n";
  return text;
}

bool Write_Map_Control_File(const std::string& file_name, const Map_Input_Data& data) {
  return File_Units::Write_Replacing_Text(file_name, Map_Control_Text(data));
}

bool Read_Text_Lines(const std::string& file_name, std::vector<std::string>& lines) {
  return File_Units::Read_File_Lines(file_name, lines);
}

namespace {

// The numbers found in one piece of text, each as a real in v and as an integer in iv; n tells how
// many entries are filled.
struct Numbers {
  std::array<float, 25> v{};
  std::array<int, 25> iv{};
  int n = 0;
};
Numbers Numbers_Of(std::string_view text) {
  Numbers r;
  ORBX_Text::GETNUM(ORBX_Kit::Trim(text, ORBX_Kit::Spaces_And_Tabs), r.v, r.iv, r.n);
  return r;
}
// Directives are compared by their first four characters, filled with blanks: "reflec" becomes
// "refl", while "end" becomes "end " and "bin" becomes "bin ". Comparisons with short words
// therefore need the trailing blank.
std::string Key4(std::string_view text) {
  std::string k(text.substr(0, std::min<std::size_t>(4, text.size())));
  k.resize(4, ' ');
  return k;
}
bool Is_Number(std::string_view word) {
  const std::string w = Trimmed(word);
  // Needed because strtod on an empty string stops at once on the terminator, which the test below
  // would take for a number.
  if (w.empty()) return false;
  char* end = nullptr;
  std::strtod(w.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

// Goes through the lines one directive at a time and stops at End or at the first fault. A false
// result leaves d partly filled, with message naming the line. Unknown directives are passed over.
bool Read_Map_Control_Lines(const std::vector<std::string>& lines, Map_Input_Data& d,
                            std::string& message) {
  // Everything a directive may leave unset goes back to its default, so nothing from an earlier
  // file lingers. Title, Bin_File and the Atoms list are not reset here and keep the caller's
  // values unless a line replaces them.
  message.clear();
  d.Cell.lengths = {};
  d.Cell.angles = {};
  d.F000 = 0.0f;
  d.Scale = 1.0f;
  d.Spg_Symbol.clear();
  d.Fourier_Kind = 1;
  d.S_Min = d.S_Max = d.Sigma_Cut = 0.0f;
  d.Grid = {};
  d.Refl_Columns = {};
  d.Refl_File.clear();
  d.Atoms_File.clear();
  d.Peak_Count = 0;
  d.Peaks_Active = d.Binary_Output = false;
  d.List_Code = 0;
  d.Dist_Dmin = d.Dist_Dmax = d.Angle_Dmax = 0.0f;
  d.Got_Cell = d.Got_Atoms = false;
  std::vector<ORBX_Atoms::Atom_Record> atoms;
  bool ok = true;
  for (std::size_t index = 0; index < lines.size() && ok; ++index) {
    // Only the first 120 characters of a line count; whatever stands beyond them is ignored.
    const std::string original =
        Trimmed(std::string_view(lines[index]).substr(0, std::min<std::size_t>(120, lines[index].size())));
    auto fail = [&](std::string_view what) {
      if (!ok) return;  // the first fault of the line is the one told
      message = "line " + std::to_string(index + 1) + ": " + std::string(what);
      ok = false;
    };
    if (original.empty() || original[0] == '!') continue;
    // A number beyond the range of a real is refused: it could not be
    // written back as a number.
    auto Numbers_Of = [&](std::string_view text) {
      // The qualified name reaches the helper of the same name that this lambda hides. The numbers
      // are returned even after a fault; the caller may store them, but ok ends the loop.
      const Numbers r = GHarmesk::Numbers_Of(text);
      for (int i = 0; i < r.n; ++i)
        if (!std::isfinite(r.v[static_cast<std::size_t>(i)])) fail("a number is out of range");
      return r;
    };
    const std::string lower = ORBX_Text::Lower_Case_Copy(original);
    const std::string key = Key4(lower);
    // File names and atom labels are taken from this copy because it keeps their case; keywords
    // are compared in the lower-case copy.
    const std::string rest_original = Trimmed(Fourier_Map_File::Cut_Word(original).second);
    const std::string rest = ORBX_Text::Lower_Case_Copy(rest_original);
    const std::string sub = Key4(rest);
    const std::string after_sub = Trimmed(Fourier_Map_File::Cut_Word(rest).second);
    if (key == "titl") {
      d.Title = rest.empty() ? " !****  Fourier Maps Calculations Program ****!" : rest;
    } else if (key == "cell") {
      const Numbers r = Numbers_Of(rest);
      // Any other count of numbers is passed over without a fault, and Got_Cell staying false is
      // the only sign of it.
      if (r.n == 6) {
        d.Cell.lengths = {r.v[0], r.v[1], r.v[2]};
        d.Cell.angles = {r.v[3], r.v[4], r.v[5]};
        d.Got_Cell = true;
      }
    } else if (key == "f000") {
      const Numbers r = Numbers_Of(rest);
      if (r.n <= 2) {
        d.F000 = r.n >= 1 ? r.v[0] : 0.0f;
        if (r.n == 2) d.Scale = r.v[1];
      }
    } else if (key == "spgr") {
      d.Spg_Symbol = ORBX_Text::Upper_Case_Copy(rest_original.substr(0, std::min<std::size_t>(12, rest_original.size())));
      // Trimmed once more because the cut at 12 characters may end on a blank.
      d.Spg_Symbol = Trimmed(d.Spg_Symbol);
    } else if (key == "atom") {
      const auto [word, after] = Fourier_Map_File::Cut_Word(rest_original);
      const std::string label = word.substr(0, std::min<std::size_t>(4, word.size()));
      // Catches a line whose label was forgotten: in "Atom 0.1 0.2 0.3" the first coordinate would
      // otherwise become the label.
      if (label.empty() || Is_Number(label)) {
        fail("the atom has no name");
        break;
      }
      const Numbers r = Numbers_Of(after);
      if (r.n < 3) {
        fail("the atom needs three coordinates");
        break;
      }
      // Atoms beyond Max_Atoms are still checked for faults but not kept.
      if (static_cast<int>(atoms.size()) < Max_Atoms) {
        ORBX_Atoms::Atom_Record a;
        ORBX_Atoms::Init_Atom_Record(a);
        a.label = label;
        a.x = {r.v[0], r.v[1], r.v[2]};
        // Only a fourth number standing alone after the coordinates is an occupancy; with three
        // numbers, or more than four, it is 0.
        a.occ = r.n == 4 ? r.v[3] : 0.0f;
        atoms.push_back(a);
      }
    } else if (key == "four") {
      if (sub == "fobs") d.Fourier_Kind = 1;
      else if (sub == "fcal") d.Fourier_Kind = 2;
      else if (sub == "diff") d.Fourier_Kind = 3;
      else if (sub == "patt") {
        const std::string kind = Key4(after_sub);
        if (kind == "fosq") d.Fourier_Kind = 4;
        else if (kind == "fcsq") d.Fourier_Kind = 5;
      } else if (sub == "aabb" || sub == "user") d.Fourier_Kind = 6;
    } else if (key == "tran") {
      if (sub == "matr") {
        const Numbers r = Numbers_Of(after_sub);
        // The matrix is checked and stepped over, and no field of d receives it. Three numbers on
        // the directive line are its first row, so two more lines follow; with none, three lines
        // follow; nine are the whole matrix.
        if (r.n == 3 || r.n == 0) {
          for (int row = r.n == 3 ? 1 : 0; row < 3 && ok; ++row) {
            // Moving index here keeps the outer loop from reading the rows as directives. The
            // bound is tested first, so a file ending inside the matrix gives a fault and not a
            // read past the end.
            if (++index >= lines.size() || Numbers_Of(lines[index]).n != 3)
              fail("the matrix needs three rows of three numbers");
          }
        } else if (r.n != 9) {
          fail("the matrix needs nine numbers");
        }
      }
    } else if (key == "refl") {
      const Numbers r = Numbers_Of(after_sub);
      if (sub == "sran") {
        if (r.n != 2) fail("the range needs two numbers");
        else {
          // The limits may come in either order: "Srange 0.6 0.1" gives S_Min 0.1 and S_Max 0.6.
          d.S_Min = std::min(r.v[0], r.v[1]);
          d.S_Max = std::max(r.v[0], r.v[1]);
        }
      } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
        if (r.n != 1) fail("the limit needs one number");
        else (sub == "smax" ? d.S_Max : sub == "smin" ? d.S_Min : d.Sigma_Cut) = r.v[0];
      }
    } else if (key == "grid") {
      const Numbers r = Numbers_Of(rest);
      if (r.n != 3) fail("the grid needs three numbers");
      else d.Grid = {r.iv[0], r.iv[1], r.iv[2]};
    } else if (key == "form") {
      std::array<std::string, 15> words;
      int nw = 0;
      ORBX_Text::Split_Words_Quoted(rest, words, nw);
      if (nw <= 0) {
        fail("the format names no column");
      } else {
        // A later Form line replaces an earlier one entirely.
        d.Refl_Columns = {};
        for (int i = 0; i < nw && i < 15; ++i) {
          // Names match on two characters, filled with a blank: "phase" counts as "ph", and "h" as
          // "h ". A word that matches no column still uses up its position, so the columns after
          // it keep their true places. In "h k l fo", fo gets 4.
          const std::string w2 = Key4(words[static_cast<std::size_t>(i)].substr(0, 2)).substr(0, 2);
          for (std::size_t q = 0; q < Column_Names.size(); ++q)
            if (w2 == Key4(Column_Names[q]).substr(0, 2)) d.Refl_Columns[q] = i + 1;
        }
      }
    } else if (key == "file") {
      const std::string name = Fourier_Map_File::Cut_Word(Fourier_Map_File::Cut_Word(rest_original).second).first;
      if (sub == "bin ") {
        // A bare "File bin", as the writer puts it, asks for binary output and leaves Bin_File as
        // it was. A name without a dot gets the extension, so "maps" becomes "maps.bin".
        if (!name.empty())
          d.Bin_File = name.find('.') == std::string::npos ? name + ".bin" : name;
        d.Binary_Output = true;
      } else if (sub == "fou ") {
        d.Refl_File = name;
      } else if (sub == "atom") {
        d.Atoms_File = name;
      }
    } else if (key == "scan") {
      const Numbers r = Numbers_Of(rest);
      if (r.n != 1) fail("the peak search needs one number");
      else {
        d.Peak_Count = r.iv[0];
        d.Peaks_Active = true;
      }
    } else if (key == "list") {
      if (sub == "atom") {
        // Adds to a choice already made, so "List atom" and "List dist" end at 3 in whichever
        // order they come.
        d.List_Code = (d.List_Code == 0 || d.List_Code == 1) ? 1 : 3;
      } else if (sub == "dist") {
        d.List_Code = (d.List_Code == 0 || d.List_Code == 2) ? 2 : 3;
        const Numbers r = Numbers_Of(after_sub);
        // No numbers at all is accepted and leaves the limits as they are. With two, the larger
        // also serves as the angle limit: "3.5 0.5" gives Dist_Dmin 0.5 and both maxima 3.5.
        if (r.n == 1 || r.n > 3) fail("the distances need two or three numbers");
        else if (r.n == 2) {
          d.Dist_Dmin = std::min(r.v[0], r.v[1]);
          d.Dist_Dmax = d.Angle_Dmax = std::max(r.v[0], r.v[1]);
        } else if (r.n == 3) {
          d.Dist_Dmin = std::min(r.v[0], r.v[1]);
          d.Dist_Dmax = std::max(r.v[0], r.v[1]);
          d.Angle_Dmax = r.v[2];
        }
      }
    } else if (key == "end ") {
      break;
    }
  }
  // Runs after a fault too, so the atoms read up to then are handed over. With no atom lines,
  // d.Atoms is left untouched and Got_Atoms stays false.
  if (!atoms.empty()) {
    ORBX_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), d.Atoms);
    for (std::size_t i = 0; i < atoms.size(); ++i) d.Atoms.atom[i] = atoms[i];
    d.Got_Atoms = true;
  }
  return ok;
}

bool Read_Map_Control_File(const std::string& file_name, Map_Input_Data& data,
                           std::string& message) {
  std::vector<std::string> lines;
  // Tabs between the words read as blanks, as the Fourier program reads them.
  if (!File_Units::Read_File_Lines(file_name, lines, true)) {
    message = "Reading instructions on Input File: " + File_Units::Last_Error();
    return false;
  }
  // A map or another binary file chosen by mistake, an empty file or one
  // that GHarmesk wrote and that was cut short is named here, before a run
  // of Fourier on it fails for a reason the user cannot see.
  constexpr std::string_view Kind = "a Fourier control file";
  // Both tests come before the parsing because Read_Map_Control_Lines accepts a file without an
  // End line. The cut-short test is made only when the lines passed as text.
  auto fault = ORBX_Kit::Text_Fault_Of(lines, Kind);
  if (!fault) fault = ORBX_Kit::Cut_Short_Fault_Of(lines, Writers_First_Line, "End", Kind);
  if (fault) {
    message = fault->Named(file_name);
    return false;
  }
  const bool ok = Read_Map_Control_Lines(lines, data, message);
  // The parser knows only line numbers, so the file name is put in front here.
  if (!ok) message = file_name + ", " + message;
  return ok;
}

}  // namespace GHarmesk
