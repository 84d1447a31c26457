// The program's run: the command line or the lines of an instruction file,
// each option line parsed and carried out, the header listing, the list
// file of output names and the CPU times.
#include <algorithm>
#include <string>

#include "numbrel_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Numbrel {

using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;
using Internal::Zero_Padded;

void Process_State::Info_Line(const std::string& line, std::ostream& T) {
  Listing.push_back(line);
  T << line << "\n";
}

void Process_State::Open_Name_List(const Numbrel_Options& opt) {
  Name_List_File = std::string(Trim_Right(opt.Code)) + ".buf";
  Names.clear();
  Name_List_Open = true;
  if (!File_Units::Write_Replacing(Name_List_File, Names)) Write_Failed = true;
}

void Process_State::Add_Name(const std::string& name) {
  if (!Name_List_Open) return;
  Names.emplace_back(Trim_Right(name));
  if (!File_Units::Write_Replacing(Name_List_File, Names)) Write_Failed = true;
}

namespace {

// Writes an empty line and the prompt, and waits for one line (or the end
// of the input).
void Wait_For_Enter(std::istream& In, std::ostream& T) {
  T << "\n => Press <enter> to finish " << std::flush;
  std::string line;
  std::getline(In, line);
}

bool Write_Listing(Process_State& p, std::ostream& T) {
  if (p.Listing_Name.empty()) return true;
  if (File_Units::Write_Replacing(p.Listing_Name, p.Listing)) return true;
  Error_Line(T, " The listing " + p.Listing_Name + " could not be written: " + File_Units::Last_Error());
  return false;
}

void Listing_Head(const Numbrel_Options& opt, const Line_Run& run, Process_State& p, std::ostream& T) {
  const std::string code = ORBX_Text::Upper_Case_Copy(std::string(Trim(opt.Instrument)));
  std::string head = "  INFORMATION ABOUT NUMORS " + Zero_Padded(run.Numor_Min, 6) + " TO " +
                     Zero_Padded(run.Numor_Max, 6);
  if (opt.Year_Cycle_Valid) {
    head += " OF CYCLE" + Zero_Padded(opt.Cycle, 6) + " AND YEAR " + Zero_Padded(opt.Year, 6) + " FROM " + code;
    p.Listing.push_back(head);
    p.Listing.push_back("  " + std::string(67, '='));
  } else {
    p.Listing.push_back(head + " FROM " + code);
    p.Listing.push_back("  " + std::string(62, '='));
  }
  p.Listing.push_back(" ");
  p.Info_Line(opt.Powder
                  ? "   Numor             Title                          Header                  Time(sec.)  "
                    "Monitor    Tset    Treg  Tsample  Wavelength"
                  : "   Numor          Title                                  Header                 Hmin    "
                    "Kmin    Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength",
              T);
}

// `where` names the line of an instruction file, for a line refused.
Line_Status Process_Line(const std::string& line_in, Numbrel_Options& opt, Process_State& p, bool first_line,
                         std::istream& In, std::ostream& T, const std::string& where = {}) {
  const std::string line(Trim_Left(line_in));
  Line_Run run;
  run.Line_Start = std::clock();
  if (Parse_Numbrel_Options(line, opt, T) != 0) {
    Numbrel_Usage(T);
    T << " => The input cmdline was: " << Trim_Right(line) << "\n";
    if (!where.empty()) T << " => " << where << "\n";
    return Line_Status::Stop_Fault;
  }
  run.Numor_Min = opt.Numor_Range[0][0];
  run.Numor_Max = opt.Numor_Range[0][1];
  for (int b = 0; b < opt.Numor_Blocks; ++b) {
    run.Numor_Min = std::min({run.Numor_Min, opt.Numor_Range[static_cast<std::size_t>(b)][0],
                              opt.Numor_Range[static_cast<std::size_t>(b)][1]});
    run.Numor_Max = std::max({run.Numor_Max, opt.Numor_Range[static_cast<std::size_t>(b)][0],
                              opt.Numor_Range[static_cast<std::size_t>(b)][1]});
  }
  if (opt.Info_Only && first_line) {
    p.Listing_Name = "info_data_" + std::string(Trim(opt.Instrument)) + ".inf";
    p.Listing.clear();
    Listing_Head(opt, run, p, T);
  }
  if (Retrieve_Numors(opt, run, p, T) != Line_Status::Go_On) {
    Write_Listing(p, T);
    return Line_Status::Stop_Fault;
  }
  if (opt.Info_Only) {
    if (!Write_Listing(p, T)) return Line_Status::Stop_Fault;
    T << " => The information about read Numors are in file: info_data_" << Trim(opt.Instrument) << ".inf\n";
    return Line_Status::Stop_Done;
  }
  return Group_And_Write(opt, run, p, In, T);
}

}  // namespace

int Numbrel_Main(int argc, char** argv, std::istream& In, std::ostream& T) {
  static Numbrel_Options opt;
  opt = Numbrel_Options{};
  Process_State p;
  const std::clock_t start = std::clock();
  // The command line without the program's name, cut before a ">".
  std::string command;
  std::vector<std::string> words;
  // A word of the command line that holds a blank, or a "-" after its
  // first character (a path such as /data/run-3), is quoted, so that it
  // stays one argument of its option.
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    words.push_back(w);
    if (!command.empty()) command += ' ';
    const bool quote = w.find('"') == std::string::npos &&
                       (w.find(' ') != std::string::npos || w.find('-', 1) != std::string::npos);
    command += quote ? '"' + w + '"' : w;
  }
  command = std::string(ORBX_Kit::Cut_To_Width(Trim(command), Option_Line_Width));
  const auto finish = [&](int status) {
    if (!p.Skipped_Numors.empty()) {
      // The run did not do all it was asked: it says what it left out.
      std::string numbers;
      for (const long n : p.Skipped_Numors) numbers += " " + Zero_Padded(n, 6);
      Error_Line(T, " Numors that could not be read were skipped:" + numbers);
      status = 1;
    }
    Wait_For_Enter(In, T);
    return status;
  };
  if (command.empty()) {
    Numbrel_Usage(T);
    return finish(0);
  }
  if (const std::size_t gt = command.find('>'); gt != std::string::npos) command.resize(gt);

  // "-fil" anywhere in the command line (-fil, -file, -filx) asks for an
  // instruction file, which is the second argument, as the plotter and the
  // users' scripts write it: "numbrel -fil run_qa7".  It is taken as one
  // argument, so that a name with blanks is kept whole, and read whole: tabs
  // between the words are blanks, and CRLF or lone CR line ends end its
  // lines, as an editor shows them.
  bool instruction_file = false;
  std::vector<std::string> instructions;
  if (command.find("-fil") != std::string::npos) {
    opt.Instr_File = words.size() > 1 ? std::string(Trim(words[1])) : std::string();
    if (opt.Instr_File.empty()) {
      Error_Line(T, " Need the name of the file for Instructions!!");
      return finish(1);
    }
    if (!File_Units::File_Exists(opt.Instr_File)) {
      Error_Line(T, " File with instructions to run the program not found!");
      return finish(1);
    }
    if (!File_Units::Read_File_Lines(opt.Instr_File, instructions, true)) {
      Error_Line(T, " Problems when try to open the file with instructions to run the program!");
      return finish(1);
    }
    instruction_file = true;
  }
  T << " => PROGRAM  Numbre running ... \n";
  int lines_processed = 0;
  bool first_line = true;
  int status = 0;
  if (!instruction_file) {
    const Line_Status s = Process_Line(command, opt, p, true, In, T);
    if (s != Line_Status::Go_On) return finish(s == Line_Status::Stop_Fault ? 1 : 0);
  } else {
    for (std::size_t next = 0;; ++next) {
      const bool read = next < instructions.size();
      if (!read && first_line) {
        Error_Line(T, " Problems reading the instructions to run the program!");
        return finish(1);
      }
      const std::string line = read ? instructions[next] : std::string();
      if (read) ++lines_processed;
      if (!read || Trim(line).empty()) {
        T << " => Number of processed lines: " << Format_IO::Write("(I2)", lines_processed)
          << "\n => No more lines in " << opt.Instr_File << " to process\n";
        break;
      }
      const Line_Status s =
          Process_Line(std::string(ORBX_Kit::Cut_To_Width(line, Option_Line_Width)), opt, p, first_line, In, T,
                       "Line " + std::to_string(next + 1) + " of " + opt.Instr_File);
      first_line = false;
      if (s != Line_Status::Go_On) return finish(s == Line_Status::Stop_Fault ? 1 : 0);
    }
  }
  if (p.Write_Failed) status = 1;
  T << " => Total CPU-time: " << Format_IO::Write("(F8.2)", Seconds_Since(start)) << " seconds\n";
  return finish(status);
}

}  // namespace Numbrel
