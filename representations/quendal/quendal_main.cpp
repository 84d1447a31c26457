// Quendal's main program: the input code, the files of the run, the
// analysis driver and the closing messages.
#include <iostream>

#include "quendal_analysis.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/run_outputs.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace Quendal {

namespace {

void Term(const std::string& s) { File_Units::Write_Line(File_Units::Stdout_Unit, s); }

void Both(const std::string& s) {
  Term(s);
  File_Units::Write_Line(Listing_Unit, s);
}

// What a run that ends leaves of its outputs.
enum class Outputs {
  Both,          // the listing and the block file replace the older ones together
  Listing_Only,  // a run that failed: its listing says why
};

int Finish(int status, const std::string& listing_name, Outputs kept) {
  File_Units::Close(Listing_Unit);
  File_Units::Close(Block_Unit);
  const int written = kept == Outputs::Both ? Run_Outputs::Commit()
                                            : Run_Outputs::Commit_Keeping(
                                                  std::span<const std::string>(&listing_name, 1));
  if (written != 0) status = 1;
  if (status == 0) Term(" => Normal End ... Results in file: " + listing_name);
  File_Units::Flush(File_Units::Stdout_Unit);
  return status;
}

}  // namespace

int Quendal_Main(int argc, char** argv) {
  Term("");
  Term("");
  Term("");
  Term("   " + std::string(51, '+'));
  Term("   +++ PROGRAM:Quendal (Version 4.00, August 2007)+++");
  Term("   +++  Representation analysis of Kestrano        +++");
  Term("   " + std::string(51, '+'));
  Term("");
  Term("");

  std::string code;
  if (argc > 1) code = Trimmed(argv[1]);
  if (code.empty()) {
    Term(" => Code of the Input file (XX for XX.opr or XX.smb): ");
    std::string answer;
    File_Units::Read_Line(File_Units::Stdin_Unit, answer);
    code = Trimmed(answer);
  }
  if (const auto bang = code.find('!'); bang != std::string::npos) code = Trimmed(code.substr(0, bang));

  std::string input_name;
  // The extension is the one of the file's own name ("../x" and "sub.v2/x"
  // have none): the outputs go beside the input, under its name.
  const std::size_t name_start = code.find_last_of('/') == std::string::npos ? 0 : code.find_last_of('/') + 1;
  const std::size_t dot = code.find('.', name_start);
  const bool has_dot = dot != std::string::npos;
  if (!has_dot && !code.empty() && File_Units::File_Exists(code + ".cfl")) {
    input_name = code + ".cfl";
  } else {
    input_name = code + ".smb";
    if (has_dot) {
      input_name = code;
      code = code.substr(0, dot);
    }
    // Without an input the run has no results: the older outputs stay.
    if (code.size() <= name_start || !File_Units::File_Exists(input_name)) {
      Term("  => Error opening the input file of code: " + code);
      if (!input_name.empty()) Term("  => The file " + input_name + " does not exist");
      return 1;
    }
  }
  int n_lines = 0;
  {
    ORBX_Text::Count_File_Lines(input_name, n_lines);
    File_Units::Open_Options o;
    o.status = File_Units::Status::Old;
    o.action = File_Units::Action::Read;
    const int ier = File_Units::Open(Input_Unit, input_name, o);
    if (ier != 0) {
      Term("  IER: " + std::to_string(ier));
      Term(" => Error opening the input file of code: " + code);
      return 1;
    }
  }

  const std::string listing_name = code + ".qdl";
  const std::string block_name = code + ".zk";
  File_Units::Open_Options w;
  w.status = File_Units::Status::Replace;
  w.action = File_Units::Action::Write;
  File_Units::Begin_Replacement_Set();
  if (File_Units::Open_Replacing(Listing_Unit, listing_name, w) != 0 ||
      File_Units::Open_Replacing(Block_Unit, block_name, w) != 0) {
    Term(" => Error opening the output files of code: " + code + " (" + File_Units::Last_Error() + ")");
    File_Units::Close(Input_Unit);
    File_Units::Close(Listing_Unit, true);
    File_Units::Close(Block_Unit, true);
    Run_Outputs::Commit_Keeping({});
    return 1;
  }
  for (const char* l : {"   -------------------------------", "   Output of Quendal for Kestrano",
                        "   -------------------------------",
                        "   The group of lines starting with the symbol of space groups and ",
                        "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "})
    File_Units::Write_Line(Block_Unit, l);

  Analysis_Data data;
  std::string message;
  if (!Quendal_Analysis(n_lines, input_name, data, message)) {
    std::size_t from = 0;
    for (;;) {
      const auto nl = message.find('\n', from);
      Both(message.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
      if (nl == std::string::npos) break;
      from = nl + 1;
    }
    return Finish(1, listing_name, Outputs::Listing_Only);
  }
  if (!data.Kvec_Given) {
    Both(" => Calculation of IRreps omitted ... no KVEC keyword given! ");
    Both("    (input file " + input_name + ")");
    // A run without sites: the block file of this run is its head alone,
    // and an older one with sections no longer belongs to the input.
    return Finish(1, listing_name, Outputs::Both);
  }
  if (data.Atoms_Given) {
    for (int s = 0; s < static_cast<int>(data.Site_Table.size()); ++s) {
      Site_Work work;
      Decomposition dec;
      Site_Calculations(data, s, work);
      // An image that is no atom of the site (named in the listing) would
      // give a wrong GAMMA.
      if (work.Atom_Without_Image) {
        Both(" => The program has finished with errors: the atoms of site " +
             std::to_string(s + 1) + " are not closed under the operators (see the listing)");
        return Finish(1, listing_name, Outputs::Listing_Only);
      }
      Decompose_Representations(data, work, dec);
      Site_Explanation(data, s);
      Projection_Basis_Functions(data, s, work, dec);
    }
  } else if (data.Too_Many_Sites) {
    Both(" => Calculation of basis functions omitted ... too many atoms given! ");
  } else {
    Both(" => Calculation of basis functions omitted ... no ATOM keywords given! ");
  }
  return Finish(0, listing_name, Outputs::Both);
}

}  // namespace Quendal
