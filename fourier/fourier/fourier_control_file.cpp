// The control file of the Fourier program: opening the run's files and
// reading the keywords into the job.
#include <array>
#include <cstdlib>
#include <string>

#include "fourier_job.h"
#include "fourier_program_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "symmetry/orbx_cell_checks.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Fourier_Run {

namespace {

// Fills a Fourier_Job from a control file of keyword lines. Open_Fourier_Files has to run first,
// since it attaches Inp_Unit, which is read here, and Out_Unit, which takes the messages of later
// stages. Read_Fourier_Inp then hands each line that is neither blank nor a comment to
// Read_Key_Line, which picks a branch by the first four characters and stores the values with a
// Got_ flag or a mode number. A false return stops the reading, and job.Run_Error tells an error
// from a plain "end" line. Multiplicities and missing occupancies are worked out after the last
// line, when the space group is known.
void Fail(Fourier_Job& job, std::string_view text) { Stage_Error(job, text); }

bool Open_Old(int unit, const std::string& name) {
  if (!File_Units::File_Exists(name)) return false;
  File_Units::Open_Options o;
  o.status = File_Units::Status::Old;
  o.action = File_Units::Action::Read;
  return File_Units::Open(unit, name, o) == 0;
}

// The first four characters of a text, blank-padded.
std::string Key4(std::string_view text) { return ORBX_Kit::Padded_To_Width(text.substr(0, 4), 4); }

// The next word of the original line after `skip` words.
std::string Word_After(std::string_view text, int skip) {
  // Works on the line as written, so a file name keeps its case: "FILE fou Nacl.fou" with skip 2
  // gives "Nacl.fou".
  std::string rest(ORBX_Kit::Trim_Left(text));
  for (int i = 0; i < skip; ++i) rest = std::string(ORBX_Kit::Trim_Left(Cut_Word(rest).second));
  return Cut_Word(rest).first;
}

// Writes at index natoms and then raises the count, with no check of room: the caller must make
// sure that natoms is below Max_Atoms.
void Add_Atom(Fourier_Job& job, std::string_view label, const std::array<float, 15>& v, int n,
              bool occupancy) {
  ORBX_Atoms::Atom_Record& a = job.Atoms.atom[static_cast<std::size_t>(job.Atoms.natoms)];
  a = ORBX_Atoms::Atom_Record{};
  a.label = std::string(label);
  ORBX_Element_Data::Element_From_Label(a.label, a.chem_symbol);
  a.x = {v[0], v[1], v[2]};
  a.active = true;
  // Only a line with exactly four numbers gives an occupancy. Zero marks "not given" and is
  // replaced at the end of Read_Fourier_Inp.
  a.occ = occupancy && n == 4 ? v[3] : 0.0f;
  ++job.Atoms.natoms;
}

// The line of the control file being read: its number and its text, which
// the rows of a matrix written under its keyword move on.
struct Line_Place {
  int number = 0;
  std::string text;
};

// Takes the next line of the same unit, so the main loop goes on after the matrix. Blank and
// comment lines are not skipped between rows, and the end of the file counts as an error here.
void Read_Matrix_Row(Fourier_Job& job, int row, Line_Place& place) {
  std::string line;
  if (File_Units::Read_Line(Inp_Unit, line) != 0) {
    Fail(job, "Reading the Matrix...");
    return;
  }
  // The place moves on before the row is checked, so that the message of Read_Fourier_Inp shows
  // the bad row and not the keyword line above it.
  ++place.number;
  ORBX_Kit::Tabs_To_Blanks(line);
  place.text = std::string(ORBX_Kit::Trim(line));
  const Line_Numbers r = Numbers_Of(line);
  if (r.n != 3) {
    Fail(job, "Invalid format for transformation U matrix");
    return;
  }
  job.U_Matrix[static_cast<std::size_t>(row)] = {r.v[0], r.v[1], r.v[2]};
}

// One line of the file (already shifted left, not a comment); false when
// reading stops (the "end" line or an error).
bool Read_Key_Line(Fourier_Job& job, const std::string& original, Line_Place& place) {
  const std::string lower = ORBX_Text::Lower_Case_Copy(original);
  // Four characters decide, padded with blanks: "TITLE" gives "titl" and "end" gives "end ", which
  // is why short keywords are compared with a trailing blank.
  const std::string key = Key4(lower);
  // The rest after the first word, in both cases.
  const std::string rest_original(ORBX_Kit::Trim_Left(Cut_Word(original).second));
  const std::string rest = ORBX_Text::Lower_Case_Copy(rest_original);
  const std::string sub = Key4(rest);
  Line_Numbers numbers_read;
  // These are references into numbers_read, so each call of numbers() renews v, iv and n together.
  // A branch must call it before it looks at them.
  const auto& v = numbers_read.v;
  const auto& iv = numbers_read.iv;
  const int& n = numbers_read.n;
  auto numbers = [&](std::string_view text) { numbers_read = Numbers_Of(text); };
  auto after_sub = [&]() { return std::string(ORBX_Kit::Trim_Left(Cut_Word(rest).second)); };

  if (key == "titl") {
    job.Title = rest.empty() ? " !****  Fourier Maps Calculations Program ****!" : rest;
    job.Got_Title = 1;
  } else if (key == "cell") {
    numbers(rest);
    if (n != 6) {
      Fail(job, "Cell Parameters in Input File");
      return false;
    }
    // A negative edge or angles that close no cell still give the
    // constructor matrices it can invert.
    if (!ORBX_Cell_Checks::Cell_Parameters_Possible({v[0], v[1], v[2]}, {v[3], v[4], v[5]})) {
      Fail(job, "Bad cell parameters");
      return false;
    }
    // The error flag is shared by the whole program. It is cleared first so that an earlier
    // failure is not taken for one of this cell.
    ORBX_Cell::Cell_Error = false;
    ORBX_Cell::Build_Cell_Metrics({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, job.Cell);
    if (ORBX_Cell::Cell_Error) {
      Fail(job, ORBX_Kit::Trim(ORBX_Cell::Cell_Error_Message));
      return false;
    }
    job.Got_Cell = 1;
  } else if (key == "f000") {
    numbers(rest);
    if (n > 2) {
      Fail(job, "F000 Parameters in Input File");
      return false;
    }
    // With no number F000 becomes 0. Scale changes only when a second number is there: "F000 120
    // 0.5" sets both, "F000 120" leaves Scale as it was.
    job.F000 = n >= 1 ? v[0] : 0.0f;
    if (n == 2) job.Scale = v[1];
  } else if (key == "spgr") {
    // The whole symbol: "P 21/n 21/m 21/a" is not cut.
    ORBX_Space_Groups::Reset_Symmetry_Error();
    ORBX_Space_Groups::Set_SpaceGroup(ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim(rest_original)),
                                      job.SpG);
    if (ORBX_Space_Groups::Symmetry_Error) {
      Fail(job, ORBX_Space_Groups::Symmetry_Error_Message.empty()
                    ? "Wrong space group symbol: " + std::string(ORBX_Kit::Trim(rest_original))
                    : ORBX_Space_Groups::Symmetry_Error_Message);
      return false;
    }
    job.Got_Spgr = 1;
  } else if (key == "atom") {
    const auto [word, after] = Cut_Word(rest_original);
    const std::string label = word.substr(0, 4);
    // A number in the place of the label means that the name was left out, as in "ATOM 0.1 0.2
    // 0.3".
    if (Reads_As_Number(label)) {
      Fail(job, "Name of the atom not found");
      return false;
    }
    numbers(after);
    if (n < 3) {
      Fail(job, "Coordinates of the atom are wrong");
      return false;
    }
    // A name in quotes with nothing between them names no atom (a line
    // without coordinates has already been told as such).
    if (ORBX_Kit::Is_Blank(label)) {
      Fail(job, "Name of the atom not found");
      return false;
    }
    // Atoms beyond the limit are dropped with a message, but the run goes on: this is not an
    // error.
    if (job.Atoms.natoms < Max_Atoms)
      Add_Atom(job, label, v, n, true);
    else
      Message_Line("You have exceeded the maximum number of atoms, skipping...", Out_Unit);
    job.Got_Atoms = 1;
  } else if (key == "four") {
    if (sub == "fobs") {
      job.Synthesis_Type = 1;
      const std::string options = after_sub();
      if (options.find("msf") != std::string::npos) job.Use_Msf = true;
      if (options.find("sflist") != std::string::npos) job.Use_Sflist = true;
      const std::size_t mem = options.find("mem");
      if (mem != std::string::npos) {
        // The file name keeps its case: it is taken from the line as written.
        const std::string options_original(ORBX_Kit::Trim_Left(Cut_Word(rest_original).second));
        // The position found in the lower-case text is used in the original one, which works
        // because both were cut at the same words. For "FOUR fobs MEM Nacl.den" mem is 0 and the
        // text from position 3 on gives "Nacl.den".
        job.Use_Mem = true;
        job.Mem_Name = Cut_Word(ORBX_Kit::Trim_Left(std::string_view(options_original).substr(mem + 3))).first;
        if (job.Mem_Name.empty() || !File_Units::File_Exists(job.Mem_Name)) {
          Fail(job, "File with Maximum Entropy Density doesn't exist!");
          return false;
        }
      }
    } else if (sub == "fcal") {
      job.Synthesis_Type = 2;
    } else if (sub == "diff") {
      job.Synthesis_Type = 3;
    } else if (sub == "patt") {
      // A Patterson map needs a third word, which chooses between types 4 and 5; there is no
      // default.
      const std::string kind = Key4(after_sub());
      if (kind == "fosq")
        job.Synthesis_Type = 4;
      else if (kind == "fcsq")
        job.Synthesis_Type = 5;
      else {
        Fail(job, "Patterson type wrong");
        return false;
      }
    } else if (sub == "aabb" || sub == "user") {
      job.Synthesis_Type = 6;
    } else {
      Fail(job, "Fourier Synthesis Type Wrong");
      return false;
    }
    job.Got_Four = 1;
  } else if (key == "tran") {
    job.Got_Tran = 1;
    if (sub == "matr") {
      numbers(after_sub());
      // Nine numbers on the keyword line fill the matrix row by row: v[5] goes to row 1, column 2,
      // counted from 0.
      if (n == 9) {
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            job.U_Matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                v[static_cast<std::size_t>(3 * r + c)];
      } else if (n == 3 || n == 0) {
        // Three numbers are the first row, with two more lines to follow; none means that all
        // three rows stand on the lines below.
        int row = 0;
        if (n == 3) job.U_Matrix[static_cast<std::size_t>(row++)] = {v[0], v[1], v[2]};
        for (; row < 3 && !job.Run_Error; ++row) Read_Matrix_Row(job, row, place);
        if (job.Run_Error) return false;
      } else {
        Fail(job, "In U transformation matrix");
        return false;
      }
    }
  } else if (key == "refl") {
    numbers(after_sub());
    if (sub == "sran") {
      if (n != 2) {
        Fail(job, "You must write the values for (Smax-Smin) range");
        return false;
      }
      // The two limits may come in either order: "REFL sran 0.8 0.1" gives S_Max 0.8 and S_Min
      // 0.1.
      job.S_Max = std::max(v[0], v[1]);
      job.S_Min = std::min(v[0], v[1]);
      job.S_Min_Given = job.S_Max_Given = true;
    } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
      if (n != 1) {
        Fail(job, sub == "smax"   ? "Write the value for Smax"
                  : sub == "smin" ? "Write the value for Smin"
                                  : "Write the value for Sigma");
        return false;
      }
      (sub == "smax" ? job.S_Max : sub == "smin" ? job.S_Min : job.Sigma_Cut) = v[0];
      if (sub == "smax") job.S_Max_Given = true;
      if (sub == "smin") job.S_Min_Given = true;
    } else {
      Fail(job, "In reflections limits");
      return false;
    }
    job.Got_Limits = 1;
  } else if (key == "grid") {
    numbers(rest);
    if (n != 3) {
      Fail(job, "In Grid values");
      return false;
    }
    job.Grid = {iv[0], iv[1], iv[2]};
    job.Got_Grid = 1;
  } else if (key == "form") {
    std::array<std::string, 15> words;
    int nw = 0;
    ORBX_Text::Split_Words_Quoted(rest, words, nw);
    if (nw <= 0) {
      Fail(job, "You are using an incorrect format for reading data...");
      return false;
    }
    // Zero means that the column is absent. Clearing first keeps positions of an earlier "form"
    // line from surviving a second one.
    job.Refl_Columns.fill(0);
    // The order here fixes the index in Refl_Columns, so a name cannot be moved without changing
    // what the readers of that array get.
    static constexpr std::array<std::string_view, 9> Names = {"h ", "k ", "l ", "fo", "fc",
                                                              "si", "ph", "a ", "b "};
    for (int i = 0; i < nw && i < 15; ++i) {
      const std::string w2 =
          ORBX_Kit::Padded_To_Width(std::string_view(words[static_cast<std::size_t>(i)]).substr(0, 2), 2);
      std::size_t q = 0;
      while (q < Names.size() && Names[q] != w2) ++q;
      if (q == Names.size()) {
        Fail(job, "In the format instructions");
        return false;
      }
      // Positions count from 1. "FORM h k l fobs sigma" gives 1 2 3 4 0 5 0 0 0; a name given
      // twice keeps its last position.
      job.Refl_Columns[q] = i + 1;
    }
    job.Got_Form = 1;
  } else if (key == "file") {
    const std::string name = Word_After(original, 2);
    if (sub == "bin ") {
      if (!name.empty())
        job.Bin_Name = File_Name_With_Extension(name, ".bin");
      job.Got_Bin = 1;
    } else if (sub == "fou ") {
      if (!name.empty()) job.Fou_Name = name;
      // The file stays open on Fou_Unit after this check. Without a name on the line, the one
      // already in the job is tried.
      if (!Open_Old(Fou_Unit, job.Fou_Name)) {
        Fail(job, "Opening the HKL - F's Data File: " + job.Fou_Name);
        return false;
      }
      // 1 stands for the reflection file, 2 for the atom file and 3 for both, whichever line comes
      // first; repeating a line changes nothing.
      job.Files_Given = (job.Files_Given == 2 || job.Files_Given == 3) ? 3 : 1;
    } else if (sub == "atom") {
      if (job.Got_Atoms == 1 && job.Atoms.natoms > 0) {
        Fail(job, "Atom command incompatible with atoms file");
        return false;
      }
      job.Atm_Name = name;
      if (name.empty() || !Open_Old(Atm_Unit, job.Atm_Name)) {
        Fail(job, "Opening the ATM Data File: " + (name.empty() ? std::string("(no name given)") : name));
        return false;
      }
      job.Files_Given = (job.Files_Given == 1 || job.Files_Given == 3) ? 3 : 2;
    } else {
      Fail(job, "In File command...");
      return false;
    }
  } else if (key == "scan") {
    numbers(rest);
    if (n != 1) {
      Fail(job, "You need indicate the number of peaks to found...");
      return false;
    }
    job.Peaks_Wanted = iv[0];
    job.Got_Scan = 1;
  } else if (key == "list") {
    if (sub == "atom") {
      // Combined like Files_Given: 1 for atoms, 2 for distances, 3 once both were asked for.
      job.List_Mode = (job.List_Mode == 0 || job.List_Mode == 1) ? 1 : 3;
    } else if (sub == "dist") {
      job.List_Mode = (job.List_Mode == 0 || job.List_Mode == 2) ? 2 : 3;
      numbers(after_sub());
      // A single number cannot make a range and is refused. No number keeps the present limits,
      // two set the range in either order, and exactly three set Angle_Dist too.
      if (n == 1) {
        Fail(job, "In List Dist values");
        return false;
      }
      if (n >= 2) {
        job.Dist_Min = std::min(v[0], v[1]);
        job.Dist_Max = std::max(v[0], v[1]);
      }
      if (n == 3) job.Angle_Dist = v[2];
    } else {
      Fail(job, "In List command...");
      return false;
    }
  } else if (key == "end ") {
    // False without Run_Error: the caller stops reading and prints no message.
    return false;
  } else {
    Fail(job, "Unknown command name: " + key);
    return false;
  }
  return true;
}

}  // namespace

// Only reports and sets the flag; the caller has to return by itself.
void Stage_Error(Fourier_Job& job, std::string_view text) {
  Error_Message(text, Out_Unit);
  job.Run_Error = true;
}

void Stage_Error_At(Fourier_Job& job, std::string_view text, std::string_view file, int line) {
  Stage_Error(job, text);
  Message_Line("At line " + std::to_string(line) + " of the file " + std::string(file), Out_Unit);
}

Line_Numbers Numbers_Of(std::string_view text) {
  Line_Numbers r;
  ORBX_Text::GETNUM(ORBX_Kit::Trim(text, ORBX_Kit::Spaces_And_Tabs), r.v, r.iv, r.n);
  return r;
}

// The whole word must be used up by strtod: "0.25" passes, while "O1" and "1e" do not. strtod also
// accepts "nan", "inf" and hexadecimal forms, so such labels are refused as atom names.
bool Reads_As_Number(std::string_view word) {
  const std::string w(ORBX_Kit::Trim(word));
  if (w.empty()) return false;
  char* end = nullptr;
  std::strtod(w.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// Only a dot after the last slash counts as an extension: "run.d/map" becomes "run.d/map.bin",
// while "map.grd" stays as it is.
std::string File_Name_With_Extension(std::string_view name, std::string_view extension) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const bool has_dot = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(name) + (has_dot ? "" : std::string(extension));
}

void Open_Fourier_Files(Fourier_Job& job) {
  job.Run_Error = false;
  if (!File_Units::File_Exists(job.Inp_Name)) {
    Error_Message("Input Control File does not exist", Console_Unit);
    job.Run_Error = true;
    return;
  }
  // The input is opened before the output, so a control file that cannot be read leaves an older
  // output untouched. Until Out_Unit is open, errors can go only to the console.
  if (!Open_Old(Inp_Unit, job.Inp_Name)) {
    Error_Message("Opening the Input Control File: " + job.Inp_Name, Console_Unit);
    job.Run_Error = true;
    return;
  }
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  if (File_Units::Open_Replacing(Out_Unit, job.Out_Name, o) != 0) {
    Error_Message("Opening the Output File", Console_Unit);
    Message_Line(File_Units::Last_Error(), Console_Unit);  // the file, and why
    job.Run_Error = true;
    return;
  }
  Write_Fourier_Banner(job, Out_Unit);
}

void Read_Fourier_Inp(Fourier_Job& job) {
  job.Run_Error = false;
  std::string line;
  Line_Place place;
  for (;;) {
    const int ios = File_Units::Read_Line(Inp_Unit, line);
    // The end of the file is a normal end, so the "end" line may be left out.
    if (ios < 0) break;
    // Counted before blank and comment lines are skipped, so that the messages give the line
    // number an editor shows.
    ++place.number;
    if (ios > 0) {
      Fail(job, "Reading instructions on Input File");
      Message_Line("At line " + std::to_string(place.number) + " of the Input File " + job.Inp_Name,
                   Out_Unit);
      break;
    }
    // The whole line counts: nothing is cut at a fixed width.  Tabs stand
    // for blanks.
    const std::string text(ORBX_Kit::Trim(ORBX_Kit::Tabs_To_Blanks(line)));
    if (text.empty() || text[0] == '!') continue;
    place.text = text;
    if (!Read_Key_Line(job, text, place)) {
      if (job.Run_Error)
        Message_Line("At line " + std::to_string(place.number) + " of the Input File " +
                         job.Inp_Name + ": " + place.text,
                     Out_Unit);
      break;
    }
  }
  // Site multiplicities, and occupancies of atoms given without one.
  if (job.SpG.Multiplicity > 0) {
    // Done after the loop because "spgr" may stand below the atoms. Without a space group the
    // multiplicity is not above zero and the division is skipped.
    for (int i = 0; i < job.Atoms.natoms; ++i) {
      ORBX_Atoms::Atom_Record& a = job.Atoms.atom[static_cast<std::size_t>(i)];
      a.mult = ORBX_Space_Groups::Site_Multiplicity(a.x, job.SpG);
      // An occupancy written as 0 is replaced too. A site of multiplicity 4 in a group of
      // multiplicity 192 gets 4/192, about 0.0208.
      if (a.occ <= 1.0e-7f)
        a.occ = static_cast<float>(a.mult) / static_cast<float>(job.SpG.Multiplicity);
    }
  }
}

// Stores the coordinates only: a fourth value in v is ignored and the occupancy stays 0. The loop
// in Read_Fourier_Inp covers just the atoms stored by then. Room in the list is up to the caller,
// as for Add_Atom.
void Append_File_Atom(Fourier_Job& job, std::string_view label, const std::array<float, 15>& v) {
  Add_Atom(job, label, v, 3, false);
}

}  // namespace Fourier_Run
