// The files of a refinement run, opened by kind.
//
// Every file that a run reads or writes on a numbered unit is opened
// through Open_Run_File(kind, d, k), which derives from the kind the unit,
// the name, the status and the action.  Names are built from the
// control-file code C (Front_End().pcr_code), the data-file name D and
// extension E of pattern d (Front_End().data_name(d), data_ext(d)), the
// phase number K, and, in runs of several patterns, the suffix S ("_" and
// the pattern number); no directory is added, so names resolve against the
// working directory.
//
//   kind  unit  name (first try; fallbacks)                 status, action
//   -12   12    C S .bac; D .bac                            replace, readwrite
//    -1    1    C .new                                      old, readwrite
//     1    1    C .pcr                                      old, readwrite
//     2   7, 8  C .out on 7, then C .sum on 8               replace, write
//     3    3    C .sym                                      replace, write
//     4    2    C .rpa                                      append if it exists
//     5    4    D E (E ".dat" when blank); D .uxd .acq .csv .udf .jcp .xrdml   old, read
//     6   15    C K S .hkl (D E for integrated intensities); D S .int;
//               hkl K S .hkl; C K S .int                    old, readwrite
//     7    9    C S .fou                                    replace, readwrite
//     8   10    C S .hkl                                    replace, write
//     9   11    C .sav                                      append if it exists
//    10   16    C K S .hkl (hkl_out K S .hkl after a kind-6 fallback)   replace, write
//    11   17    C S .prf; C S <-k> .prf when k <= -2        replace, write
//    12   12    C S .bac if it exists, else D .bac          old, read
//    13   13    irf_name of pattern d                       old, read
//    14   14    C .sim        15 18 C K .sch      16 19 C .new
//    17   21    C .ins (d = 0) or C .inp                    18 22 C K .atm
//    19   23    C K S .sub    20 24 C .shp; global.shp      21 25 C S .cor; cor S .cor
//    22   26    C K _cltr.int (d <= 1) or C K S _cltr.int   24 29 C K S .mic
//    25   31    C .spf        26 32 edma.input
//  1000    -    no file: turns the suffix on
//
// Units.  A kind opens on its own unit from the table when that unit is
// free or holds a file that this routine opened (which is then closed, as a
// reopened unit is); when another part of the program holds the unit, the
// file opens on the first free unit instead, so that no one else's file is
// closed behind its back.  Run_File_Unit(kind) tells the unit of the kind's
// last open, Summary_Unit() that of the summary of kind 2.
//
// Replacing.  A file of status "replace" is written under a temporary name
// beside it (File_Units::Open_Replacing) and renamed over the older file
// when its unit is closed, or, inside a run, when the run commits its
// outputs all together (Run_Driver::Run_Refinement); a run that fails to
// write one, stops on an error or is killed leaves every older file as it
// was.
//
// Failures: the file stays unconnected, open_error becomes -1 and
// open_message says why; the routine never clears them (the callers, and
// the defaults of each reading, do) and returns normally.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"
#include "text_math/file_units.h"

namespace Run_Services {

struct Run_File_State {
  static constexpr std::size_t Name_Width = 512;
  bool suffix_on = false;   // set by kind 1000; cleared by the run at its start
  std::string file_suffix;  // "_<d>", "_" (d < 1) or blank; rebuilt at every call
  int open_unit = 0;        // the unit of the last call
  std::string open_name;    // the last name tried
  int open_error = 0;       // -1 when a file could not be opened
  std::string open_message;
  bool alt_hkl_input = false;  // the last kind-6 call reached one of its fallbacks
  // The files of this run whose text their reader refused when it was read
  // back: the older file is kept and the text written beside it (the
  // listing and the screen say why).  Cleared by the run at its start.
  std::vector<std::string> set_aside;
};

Run_File_State& Run_Files();

// The kinds that name a pattern's file by its records (the resolution
// file, the integrated intensities) take them from R; without R from the
// process's records.
void Open_Run_File(const Data_Model::Engine_Records& R, int kind, int d, int k);
void Open_Run_File(int kind, int d, int k);

// Opens `name` on `unit` as one more output of the run, outside the table
// of kinds: written under a temporary name and renamed with the run's other
// outputs (File_Units::Open_Replacing, the status taken as Replace), so a
// run that fails anywhere leaves the older file as it was.  A file that
// cannot be opened (a write-protected one, a directory that may not be
// written) stops the run with a message naming it.
void Open_Run_Output(int unit, const std::string& name,
                     File_Units::Open_Options options = {.action = File_Units::Action::Write});

// " => Error opening file: " open_name " Unit:" and the unit in 2 columns
// into open_message; open_error -1.
void Open_Error_Message(int unit);

// The unit of the last open of a kind (its table unit before any open);
// 0 for an unknown kind.
int Run_File_Unit(int kind);
// The unit of the summary that kind 2 opens after the listing.
int Summary_Unit();

// Closes every file that Open_Run_File opened and its unit still holds, at
// the end of a run stopped by a fault: the files written under a temporary
// name are abandoned (the older files stay), except the listing and the
// summary when `keep_listings`, which take the place of the older ones.
// Files read in place are closed.  A later run opens its files anew.
void Close_Run_Files(bool keep_listings);

// The name of a file of pattern p named after its data file: D and
// `ending`, or D "_" p `ending` when another pattern of the run reads the
// same data file (the banks of one time-of-flight file), so that each
// pattern keeps a file of its own.
std::string Data_File_Name(int p, std::string_view ending);

}  // namespace Run_Services
