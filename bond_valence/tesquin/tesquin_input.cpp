// Tesquin's file names and its reading of the input: the molecule blocks
// through the molecule library, each followed by its optional XYZ_Frame
// line, and the last valid CELL line.
#include <cmath>
#include <cstdio>

#include "tesquin.h"
#include "symmetry/orbx_cell_checks.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Tesquin {

namespace {

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

std::string Left(std::string_view s) { return std::string(ORBX_Kit::Trim_Left(s)); }

// The position of the file part of a path (after its last directory
// separator, "/" or "\").
std::size_t File_Part(const std::string& name) {
  const auto sep = name.find_last_of("/\\");
  return sep == std::string::npos ? 0 : sep + 1;
}

std::string Prompt(std::string_view text) {
  // The answer follows the prompt on its line.
  File_Units::Flush(File_Units::Stdout_Unit);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::string answer;
  if (File_Units::Read_Line(File_Units::Stdin_Unit, answer) != 0) answer.clear();
  return answer;
}

bool Key(const std::string& left, std::string_view key) {
  return ORBX_Text::Lower_Case_Copy(left.substr(0, key.size())) == key;
}

}  // namespace

File_Names Get_File_Names(const std::vector<std::string>& args) {
  File_Names n;
  if (args.empty()) {
    n.Cfl_File_Name = Prompt(" =>  Input Data File (.cfl ): ");
    n.Tpcr_File_Name = Prompt(" => Output Data File (.tpcr): ");
  } else if (args.size() == 1) {
    n.Cfl_File_Name = args[0];
  } else if (args.size() == 2) {
    n.Cfl_File_Name = args[0];
    n.Tpcr_File_Name = args[1];
  } else {
    n.Names_Error = true;
    return n;
  }
  n.Cfl_File_Name = Trimmed(n.Cfl_File_Name);
  n.Tpcr_File_Name = Trimmed(n.Tpcr_File_Name);
  if (n.Cfl_File_Name.empty()) {
    n.Names_Error = true;
    return n;
  }
  if (n.Cfl_File_Name.find('.', File_Part(n.Cfl_File_Name)) == std::string::npos)
    n.Cfl_File_Name += ".cfl";
  if (n.Tpcr_File_Name.empty()) n.Tpcr_File_Name = n.Cfl_File_Name;
  // The name is kept up to its first point; points of the folders do not count.
  const auto dot = n.Tpcr_File_Name.find('.', File_Part(n.Tpcr_File_Name));
  if (dot == std::string::npos)
    n.Tpcr_File_Name += ".tpcr";
  else
    n.Tpcr_File_Name = n.Tpcr_File_Name.substr(0, dot + 1) + "tpcr";
  return n;
}

namespace {

// The N numbers that follow `key` from character `column` of the
// left-adjusted line; false when the line is no such line or lacks a
// finite number.
template <std::size_t N>
bool Keyword_Numbers(std::string_view line, std::string_view key, std::size_t column,
                     std::array<float, N>& values) {
  const std::string l = Left(line);
  if (!Key(l, key)) return false;
  std::array<float, N> v{};
  const std::string_view rest = l.size() >= column ? std::string_view(l).substr(column - 1) : std::string_view();
  if (Format_IO::Read_List(rest, v) != 0) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  values = v;
  return true;
}

}  // namespace

bool Read_Frame_Line(std::string_view line, Frame_Points& points) {
  std::array<float, 9> v{};
  if (!Keyword_Numbers(line, "xyz_frame", 10, v)) return false;
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 3; ++c) points[p][c] = v[3 * p + c];
  return true;
}

bool Read_Cell_Values(std::string_view line, std::array<float, 6>& values) {
  return Keyword_Numbers(line, "cel", 5, values);
}

void Read_Molecules(Tesquin_Data& d, std::string_view file_name) {
  d.Input_Molecules.assign(Max_Molecules, {});
  d.Reference_Points.assign(Max_Molecules, {});
  d.Has_Reference.assign(Max_Molecules, false);
  d.N_Molecules = 0;
  int cut_short_mole_line = 0;  // which "mole" line of the file cut a block short
  for (int n = 1; n <= Max_Molecules; ++n) {
    auto& mol = d.Input_Molecules[n - 1];
    ORBX_Molecules::Read_Molecule_File(Input_Unit, mol);
    if (ORBX_Molecules::Molecules_Error) {
      // Not the end of the molecules but a damaged block: the run stops on
      // it, at the MOLE line that follows molecule n's instruction.
      if (ORBX_Molecules::Molecules_Error_Message.starts_with(
              ORBX_Molecules::Atoms_Cut_Short_Message)) {
        d.Cut_Short_Message = Trimmed(ORBX_Molecules::Molecules_Error_Message);
        cut_short_mole_line = n + 1;
        break;
      }
      if (n == 1)
        File_Units::Write_Line(File_Units::Stdout_Unit,
                               "  Error in read_molecule: " +
                                   Trimmed(ORBX_Molecules::Molecules_Error_Message) +
                                   (file_name.empty() ? "" : " (" + std::string(file_name) + ")"));
      break;
    }
    d.N_Molecules = n;
    std::string line;
    while (File_Units::Read_Line(Input_Unit, line) == 0) {
      const std::string l = Left(line);
      if (Key(l, "xyz_frame")) {
        if (Read_Frame_Line(l, d.Reference_Points[n - 1])) {
          d.Has_Reference[n - 1] = true;
          break;
        }
      } else if (Key(l, "mole")) {
        File_Units::Backspace(Input_Unit);
        break;
      }
    }
  }
  ORBX_Molecules::Reset_Error_Molecules();
  File_Units::Rewind(Input_Unit);
  std::string line;
  int moles = 0;
  for (int number = 1; File_Units::Read_Line(Input_Unit, line) == 0; ++number) {
    // The line the reader ran into is counted among the lines it takes for
    // the start of a block, not among atoms whose names begin with "mole".
    if (ORBX_Molecules::Starts_Molecule_Block(line) && ++moles == cut_short_mole_line) {
      d.Cut_Short_Line = number;
      d.Cut_Short_Text = Trimmed(line);
    }
    std::array<float, 6> v{};
    if (!Read_Cell_Values(line, v)) continue;
    if (!ORBX_Cell_Checks::Cell_Parameters_Possible({v[0], v[1], v[2]}, {v[3], v[4], v[5]})) {
      d.Bad_Cell_Line = number;
      d.Bad_Cell_Text = Trimmed(line);
      break;
    }
    // A rejected cell ends the search and leaves the last valid one.
    ORBX_Cell::Cell_Type cell;
    ORBX_Cell::Build_Cell_Metrics({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, "A");
    if (ORBX_Cell::Cell_Error) break;
    d.Cell = cell;
    d.Cell_Given = true;
  }
  File_Units::Close(Input_Unit);
}

}  // namespace Tesquin
