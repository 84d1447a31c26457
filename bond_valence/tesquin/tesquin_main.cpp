// Tesquin's main program: the file names, the reading, the checks, the
// banner and summary, and the conversion.
#include "tesquin.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Tesquin {

// Runs one conversion from start to finish and returns the exit status: 0 once the output file is
// in place, 1 on a refusal or file error. The names lead to two open units, Read_Molecules fills d
// from the input, and the checks on d decide whether Convert_Molecules may run. Both units stay
// open until refuse or the closing steps release them, so an exit added after the reading must
// close them too.
int Tesquin_Main(int argc, char** argv) {
  auto term = [](std::string_view s) { File_Units::Write_Line(File_Units::Stdout_Unit, s); };
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const File_Names names = Get_File_Names(args);
  Tesquin_Data d;
  // With bad names nothing is opened or read, and d keeps its initial state. Three arguments, for
  // example, skip this block and end at the N_Molecules check with status 1.
  if (!names.Names_Error) {
    File_Units::Open_Options in;
    in.status = File_Units::Status::Old;
    in.action = File_Units::Action::Read;
    in.free_format = true;  // a CFL file: tabs between its words read as blanks
    if (File_Units::Open(Input_Unit, names.Cfl_File_Name, in) != 0) {
      term(" => The input file " + names.Cfl_File_Name + " cannot be opened: " + File_Units::Last_Error());
      return 1;
    }
    File_Units::Open_Options out;
    out.status = File_Units::Status::Replace;
    out.action = File_Units::Action::Write;
    if (File_Units::Open_Replacing(Output_Unit, names.Tpcr_File_Name, out) != 0) {
      term(" => The output file " + names.Tpcr_File_Name + " cannot be written: " + File_Units::Last_Error());
      // The input is already open here, and refuse does not exist yet, so it is closed by hand.
      File_Units::Close(Input_Unit);
      return 1;
    }
    Read_Molecules(d, names.Cfl_File_Name);
  }
  // Nothing to convert, or nothing to convert it in: the output file of an
  // earlier run stays.
  auto refuse = [&](const std::vector<std::string>& why) {
    for (const std::string& l : why) term(l);
    File_Units::Close(Input_Unit);
    // The true flag drops the pending output instead of putting it in place, as the plain Close
    // after the conversion does.
    File_Units::Close(Output_Unit, true);
    return 1;
  };
  // Tested before the molecule count, because molecules read ahead of the faulty block do not save
  // the run.
  if (!d.Cut_Short_Message.empty())
    return refuse({"  Error in read_molecule: " + d.Cut_Short_Message,
                   " => At line " + std::to_string(d.Cut_Short_Line) + " of " + names.Cfl_File_Name +
                       ": " + d.Cut_Short_Text,
                   " => The count of atoms of that molecule is larger than its atom lines ... program "
                   "interrupted!"});
  if (d.N_Molecules == 0) return refuse({" => No molecule is loaded!... program interrupted!"});
  if (d.Bad_Cell_Line > 0)
    return refuse({" => Bad cell parameters at line " + std::to_string(d.Bad_Cell_Line) + " of " +
                       names.Cfl_File_Name + ": " + d.Bad_Cell_Text,
                   " => Cell edges must be above 0 and the angles must close a cell ... program "
                   "interrupted!"});
  // Only a message: the run goes on and can still return 0, but an XYZ_Frame is then refused for
  // want of a cell.
  if (!d.Cell_Given) term(" => No cell given! ... program interrupted!");
  const std::string dashes = "  " + std::string(70, '-');
  const std::vector<std::string> banner = {
      dashes, "  PROGRAM TESQUIN: Conversion of molecules to rigid bodies for Kestrano", dashes,
      std::string(18, ' ') + "(Kestrano rigid-body tools, version: December 2004)", std::string(18, ' '),
      "  Information about the unit cell and reference frames: "};
  for (const auto& l : banner) File_Units::Write_Line(Output_Unit, l);
  // The sixth banner line heads the cell listing, so it goes to the output file alone.
  for (int i = 0; i < 5; ++i) term(banner[i]);
  term(Format_IO::Write("(a,i2)", " => Number of molecules read: ", d.N_Molecules));
  for (int i = 0; i < d.N_Molecules; ++i) {
    term(Format_IO::Write("(a,i2,a)", "        Name of molecule #", i + 1, ": ") +
         std::string(ORBX_Kit::Trim(d.Input_Molecules[i].Molecule_Name)));
    term("        Type of coordinates : " + std::string(1, d.Input_Molecules[i].Coordinates_Type));
  }
  Convert_Molecules(d);
  File_Units::Close(Input_Unit);
  // The new file replaces the earlier one only at this close, so success cannot be reported before
  // it.
  if (File_Units::Close(Output_Unit) != 0) {
    term(" => The output file " + names.Tpcr_File_Name + " cannot be written: " +
         File_Units::Last_Error());
    term(" => Program finished in error: " + names.Tpcr_File_Name + " was not replaced");
    return 1;
  }
  term(" => Program finished ... see output file: " + names.Tpcr_File_Name);
  return 0;
}

}  // namespace Tesquin
