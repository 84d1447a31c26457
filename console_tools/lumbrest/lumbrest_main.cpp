// The program's run: the file names, the listing, the read, the search and
// the CPU time.
#include <ctime>
#include <iostream>
#include <sstream>

#include "console_tools/lumbrest/lumbrest.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Lumbrest {

int Lumbrest_Main(int Argc, char** Argv, std::istream& In, std::ostream& T) {
  T << "\n\n   *******************************************\n"
    << "   *            PROGRAM LUMBREST             *\n"
    << "   *******************************************\n"
    << "   * Propagation vectors from satellite peaks, Kestrano suite *\n\n";
  static Lumbrest_State s;
  s = Lumbrest_State{};
  const std::string arg = Argc > 1 ? std::string(ORBX_Kit::Trim_Right(Argv[1])) : std::string();
  if (!ORBX_Kit::Trim_Left(arg).empty()) {
    // A name with a point anywhere, in a folder's name too, is taken as it
    // stands, and the listing's name is cut at its first point.
    const std::size_t dot = arg.find('.');
    if (dot != std::string::npos) {
      s.Input_Name = arg;
      s.Output_Name = arg.substr(0, dot) + ".kup";
    } else {
      s.Input_Name = arg + ".cfl";
      s.Output_Name = arg + ".kup";
    }
  } else {
    std::string line;
    T << " => Name of the  input file: " << std::flush;
    if (!std::getline(In, line)) line.clear();
    s.Input_Name = ORBX_Kit::Trim_Left(line).empty() ? "lumbrest.cfl" : std::string(ORBX_Kit::Trim(line));
    T << " => Name of the output file: " << std::flush;
    if (!std::getline(In, line)) line.clear();
    s.Output_Name = ORBX_Kit::Trim_Left(line).empty() ? "lumbrest.kup" : std::string(ORBX_Kit::Trim(line));
  }
  const std::clock_t t0 = std::clock();
  // The listing is made whole and then replaces the older one, so that a
  // run stopped or failing halfway leaves that as it was.
  std::ostringstream out;
  int status = 0;
  bool listing = true;
  // A name that ends in a folder ("data/", ".") names no input file: the
  // run says so rather than look for a file of an empty name.
  const std::size_t slash = s.Input_Name.find_last_of('/');
  const std::string own = s.Input_Name.substr(slash == std::string::npos ? 0 : slash + 1);
  const bool no_name = own.empty() || own == "." || own == ".." ||
                       (own == ".cfl" && !File_Units::File_Exists(s.Input_Name));
  if (no_name || File_Units::Directory_Exists(s.Input_Name)) {
    T << " => The input file name " << s.Input_Name << " names a folder or no file at all\n"
      << " => Some error has been found \n";
    status = 1;
    listing = false;
  } else if (!File_Units::File_Exists(s.Input_Name)) {
    // No input, no results: the older listing stays.
    T << " => Warning! ... File not found! \n"
      << " => The input file " << s.Input_Name << " does not exist\n"
      << " => Some error has been found \n";
    status = 1;
    listing = false;
  } else if (std::ostringstream said; !Read_Lumbrest_Input(s, out, said)) {
    // The listing keeps what the reading wrote before it stopped; the
    // terminal says why and in which file.
    T << said.str() << " => In the input file " << s.Input_Name << "\n"
      << " => Some error has been found \n";
    status = 1;
  } else {
    T << said.str();
    Search_K_Vectors(s, out, T);
    const double sec = double(std::clock() - t0) / CLOCKS_PER_SEC;
    for (std::ostream* o : {&T, static_cast<std::ostream*>(&out)})
      *o << "\n                  Total CPU-Time \n\n"
         << Format_IO::Write("(A,F14.2)", "             CPU-seconds: ", sec) << "\n"
         << Format_IO::Write("(A,F14.2)", "             CPU-minutes: ", sec / 60) << "\n"
         << Format_IO::Write("(A,F14.2)", "             CPU-hours  : ", sec / 3600) << "\n";
  }
  if (listing && !File_Units::Write_Replacing_Text(s.Output_Name, out.str())) {
    T << " => The output file " << s.Output_Name << " cannot be written: "
      << File_Units::Last_Error() << "\n";
    status = 1;
  }
  T << "\n => Press <enter> to finish " << std::flush;
  std::string line;
  std::getline(In, line);
  return status;
}

}  // namespace Lumbrest
