// The file commands of the main window: opening pattern, profile and
// buffer files and the recent files, and saving buffers, pattern exports
// and background points.
#include <algorithm>
#include <cmath>

#include "background_file.h"
#include "buffer_file.h"
#include "configuration.h"
#include "os/os.h"
#include "pattern_exports.h"
#include "peak_lists.h"
#include "preferences.h"
#include "prf_reader.h"
#include "profile_list.h"
#include "quick_view.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "twoaxis_file.h"
#include "x_space_commands.h"
#include "file_openers.h"

namespace Dravelin {

namespace wk = Window_Kit;
namespace pd = ORBX_Powder_Data;

namespace {

// Indexed by the choice that Ask_Data_Format returns, so the words must stay in the order of its
// radio items: item 9, "XYSIGMA (Inst. 10)", picks the word at index 9. The instrument numbers in
// the item texts are a separate numbering and never an index here. Open_Pattern_Files relies on 9
// being XYSIGMA, and Open_Pattern_List on 14 being ISIS.
const char* const Format_Words[15] = {"",           "FreeFormat", "QB3",     "NLS",
                                      "HB6",        "QA7",        "QA7OLD",  "DMC",
                                      "SOCABIM",    "XYSIGMA",    "GSAS",    "GSASTOF",
                                      "PANALYTICAL", "TIMEVARIABLE", "ISIS"};

// Dialog 104: the format of the data files; 0 when cancelled.
int Ask_Data_Format() {
  wk::Load_Dialog(
      {.id = Format_Dialog,
       .title = "Format of the data file",
       .fields = {{.id = 1001, .kind = wk::Field_Kind::Group_Box, .text = "Format of data file:",
                   .row = 0, .column = 0, .row_span = 1, .column_span = 2},
                  {.id = Format_Radio_Group,
                   .kind = wk::Field_Kind::Radio_Group,
                   .row = 0,
                   .column = 0,
                   .column_span = 2,
                   .items = {"Free Format (Inst. 0)", "QB3, QN5 (Inst. 3)", "NLS (Inst. 4)",
                             "HB6, NewQB3, QN5 (Inst. 5)", "QC9, 7KX, HC8 (Inst. 6)",
                             "Old: QA7 (Inst. 1)", "DMC, HRPT PSI (Inst.8)", "SOCABIM (Inst. 9)",
                             "XYSIGMA (Inst. 10)", "GSAS (CW)", "GSAS (TOF)  (Inst. 12)",
                             "PANALYTICAL (Inst. 13)", "Variable Time (Inst. 11)",
                             "ISIS (Inst. 14)"}},
                  {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                   .row = 1, .column = 0, .closes = true},
                  {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                   .text = "Cancel", .row = 1, .column = 1, .closes = true}},
       .default_button = wk::OK_Button});
  // The first item is preset on every call, so the format of an earlier opening is not proposed
  // again.
  wk::Set_Field_Choice(Format_Dialog, Format_Radio_Group, 1);
  const int button = wk::Run_Dialog(Format_Dialog);
  // The choice is read while the dialog is still loaded; whether it counts is decided by the
  // button afterwards.
  const int choice = wk::Field_Choice(Format_Dialog, Format_Radio_Group);
  wk::Unload_Dialog(Format_Dialog);
  // Every way out other than OK gives 0, and so does a choice outside 1 to 14. A non-zero result
  // can therefore index Format_Words directly.
  return button == wk::OK_Button && choice >= 1 && choice <= 14 ? choice : 0;
}

// The question before a file is replaced; "No" preselected.  The peak
// lists ask it with a question mark, the other saves with a stop sign.
bool Replace_Asked(const std::string& name, const char* title,
                   wk::Box_Icon icon = wk::Box_Icon::Stop) {
  // A name that is still free needs no question and counts as agreement, so callers have one test
  // for both cases.
  if (!File_Units::File_Exists(name)) return true;
  return wk::Message_Box(wk::Box_Buttons::Yes_No, icon,
                         "The file exist,\rDo you want overwrite it?", title,
                         2) == wk::Pressed_Yes;
}

}  // namespace

// The tests run in a fixed order and stop at the first that fails. Npts is known to be at least 1,
// and X to hold Npts values, before X[0] and X[Npts - 1] are read. A pattern that announces 100
// points but holds 80 X values is refused with the "x(1)>=x(npts)" text.
bool Profile_Passes(Diffraction_Pattern& p, const std::string& name, const char* npts_head) {
  std::string why;
  if (p.Xmin >= p.Xmax) why = "xmin value >= xmax value";
  else if (p.Npts < 1) return Show_Error_Box(npts_head + name + "\rnpts<1"), false;
  else if (p.X.size() < static_cast<std::size_t>(p.Npts) || p.X[0] >= p.X[p.Npts - 1])
    why = "x(1)>=x(npts)";
  if (!why.empty()) {
    Show_Error_Box("ERROR Opening file: " + name + "\r" + why);
    return false;
  }
  // X has at least Npts values by now, so a difference means surplus: 1000 values with Npts = 500
  // are brought down to 500.
  if (static_cast<std::size_t>(p.Npts) != p.X.size()) Resize_Profile_Arrays(p);
  return true;
}

void Fill_Companion(Profile_Companion& c, const std::string& name, const std::string& dir,
                    std::string_view kind, std::string_view format) {
  // An entry may still hold what an earlier refused or replaced profile left there, so it is reset
  // before the names go in; a reset after them could wipe them.
  Companion_Reset(c);
  c.File_Name = ORBX_Kit::Cut_Text(name, 250);
  c.File_Dir = ORBX_Kit::Cut_Text(dir, 250);
  c.File_Kind = kind;
  c.Format_Name = format;
  Empty_Reflections(c);
}

// The last step for a profile already read into entry n, which must be the one just past the
// list's end. The count moves only after Add_Profile_Checked accepts the profile, so a refusal
// leaves entry n outside the list and the next reading uses it again.
bool Admit(int n, const std::string& path) {
  Profile_List& l = List();
  bool failed = true;
  std::string message;
  Add_Profile_Checked(l.Profiles[n], l.Companions[n], failed, message);
  if (failed) {
    Show_Error_Box(ORBX_Kit::Trim_Right(message));
    return false;
  }
  l.nperfiles = n;
  l.Profile_Shown[n] = true;
  // An empty path keeps the profile out of the recent-files menu; the profile itself is admitted
  // all the same.
  if (!path.empty()) {
    Add_Recent_File(path);
    Update_Recent_Files_Menu();
  }
  return true;
}

namespace {

// Reads one pattern file of format 1 to 13 into the next entry.
void Open_One_Pattern(const std::string& dir, const std::string& name, int format) {
  Profile_List& l = List();
  // The pattern is read straight into the entry after the last one, which stays outside the list
  // until Admit raises nperfiles. The caller must have checked that this entry is within
  // Profile_Capacity.
  const int n = l.nperfiles + 1;
  Diffraction_Pattern& p = l.Profiles[n];
  p = Diffraction_Pattern{};
  const std::string path = OS::Join_Path(dir, name);
  pd::Read_Pattern_File(path, p, Format_Words[format]);
  // The reader reports through this shared flag rather than a return value, so it has to be tested
  // before another file is read.
  if (pd::Pattern_Error) {
    Show_Error_Box("ERROR in file: " + name + "\r" +
                   std::string(ORBX_Kit::Trim(pd::Pattern_Error_Report())));
    return;
  }
  if (!Profile_Passes(p, name, "ERROR Opening file: ")) return;
  float calculated = 0.0f;
  for (int i = 1; i <= 9 && i < static_cast<int>(p.Ycalc.size()); ++i) calculated += p.Ycalc[i];
  // Two conditions make the entry "RIETV": it is among the first 20, and its sampled calculated
  // values add up to more than 1.0e-4. Entry 21 is therefore "DATA" even with a calculated curve.
  const bool rietv = n <= 20 && calculated > 1.0e-4f;
  l.Rietveld_Flags[n] = rietv;
  Fill_Companion(l.Companions[n], name, dir, rietv ? "RIETV" : "DATA", Format_Words[format]);
  Admit(n, path);
}

// Reads the patterns of a multi-pattern file; false when the list is full.
bool Open_Multi_Pattern(const std::string& dir, const std::string& name) {
  Profile_List& l = List();
  std::vector<Diffraction_Pattern> scratch(7);
  // Seven is both the size of the scratch vector and the limit handed to the reader; the loop
  // below caps the count again before indexing. If one of these sevens changes, the others must
  // follow.
  int count = 7;
  const std::string path = OS::Join_Path(dir, name);
  pd::Read_Pattern_Multi(path, scratch, count, "ISIS");
  if (pd::Pattern_Error) {
    Show_Error_Box("ERROR in file: " + name + "\r" +
                   std::string(ORBX_Kit::Trim(pd::Pattern_Error_Report())));
    // An unreadable file returns true, because the result only tells Open_Pattern_List whether
    // there is room to go on.
    return true;
  }
  for (int i = 0; i < count && i < 7; ++i) {
    // Room is checked for every pattern, since one file can fill the list partway. The patterns
    // already admitted stay.
    if (l.nperfiles + 1 > Profile_Capacity) {
      Show_Error_Box(Capacity_Message);
      return false;
    }
    const int n = l.nperfiles + 1;
    l.Profiles[n] = scratch[i];
    l.Profiles[n].File_Name = name;
    // A refused pattern does not move nperfiles, so the next one overwrites the same entry. With 4
    // profiles loaded and the second of three patterns refused, the first and third become entries
    // 5 and 6.
    if (!Profile_Passes(l.Profiles[n], name, "ERROR in file: ")) continue;
    Fill_Companion(l.Companions[n], name, dir, "DATA", "ISIS");
    Admit(n, path);
  }
  return true;
}

// The file selector's name in a 250-character field: false (with the box
// shown) for its multiple-selection form, names separated by NULs.  A
// first NUL just before the last character ends one name with what a
// selector leaves behind it (two NULs, or a NUL and one character).
bool Single_File_Name(std::string_view given, std::string& name) {
  name = ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Right(given), 250);
  const std::size_t nul = name.find('\0');
  // For "a.prf" followed by a NUL and one more character the size is 7 and the NUL sits at 5, so 5
  // + 2 matches and the name is cut to 5 characters. A NUL further forward stays and leads to the
  // refusal below.
  if (nul != std::string::npos && nul + 2 == name.size()) name.resize(nul);
  if (name.find('\0') == std::string::npos) return true;
  Show_Error_Box("Trying to select more than one file!");
  return false;
}

// The profile shown first, 0 when none is (with the message shown).
int Exported_Profile() {
  // Callers stop on 0, which cannot be a profile number because the list counts from 1.
  const Profile_List& l = List();
  for (int i = 1; i <= l.nperfiles; ++i)
    if (l.Profile_Shown[i]) return i;
  Show_Error_Box("No profile is shown: there is nothing to export.");
  return 0;
}

}  // namespace

// A blank name brings up the file selector; otherwise the name given is the single path to open,
// as when Open_Recent_File calls. Both ways then settle one format for all the paths together.
void Open_Pattern_Files(std::string_view given) {
  std::vector<std::string> paths;
  if (ORBX_Kit::Is_Blank(given)) {
    paths = wk::Select_Files(
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss|",
        "Select data files to open");
    if (paths.empty()) return;
  } else {
    paths.push_back(std::string(ORBX_Kit::Trim(ORBX_Kit::Cut_Text(given, 600))));
  }
  // One path containing ".xy" or ".XY" is enough to skip the format question for the whole
  // selection, and every file in it is then read as format 9. The test also catches ".xys" and
  // ".xye", which begin the same way.
  bool xy = false;
  for (const std::string& p : paths)
    xy = xy || p.find(".xy") != std::string::npos || p.find(".XY") != std::string::npos;
  int format = 9;
  if (!xy) {
    format = Ask_Data_Format();
    if (format == 0) return;
  }
  Open_Pattern_List(paths, format);
}

void Open_Pattern_List(const std::vector<std::string>& paths, int format) {
  Profile_List& l = List();
  // The count before the loop is kept because the uniform flag at the end depends on whether the
  // list started empty.
  const int before = l.nperfiles;
  Root().Data_Format = format;
  // The names are opened from the last of the selection to the first.
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    // A bare name is taken to lie in the current directory, so the companion and the recent-files
    // entry still get a directory.
    const std::string dir = it->find('/') == std::string::npos ? OS::Current_Directory()
                                                                : OS::Directory_Part(*it);
    const std::string name = OS::File_Part(*it);
    // Checked before each file, since the openers write to entry nperfiles + 1 without testing it
    // themselves. Files already opened stay when the list fills up.
    if (l.nperfiles + 1 > Profile_Capacity) {
      Show_Error_Box(Capacity_Message);
      break;
    }
    if (format == 14) {
      // Here false means that the list is full and its box has been shown, so the remaining files
      // are given up.
      if (!Open_Multi_Pattern(dir, name)) break;
    } else {
      Open_One_Pattern(dir, name, format);
    }
  }
  if (l.nperfiles >= 1)
    pd::Set_Pattern_Kind(l.Profiles[l.nperfiles], l.nperfiles <= 20 ? "RIETV" : "DATA");
  // True only when this call filled an empty list with more than one profile: three files into an
  // empty list set it, the same three added to two existing profiles clear it, and so does a
  // single file.
  l.Uniform_Profiles = before == 0 && l.nperfiles > 1;
}

void Open_Recent_File(std::string_view given) {
  const std::string name(ORBX_Kit::Trim(given));
  if (name.empty()) return Show_Error_Box("Bad name: len_trim=0");
  // The last dot decides, so "run.old.dat" is treated as ".dat".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return Show_Error_Box("Bad name: without extension");
  const std::string ext = ORBX_Kit::Cut_Text(name.substr(dot), 10);
  if (ext == ".buf" || ext == ".BUF") return Read_Buffer_File(name);
  // The spellings are compared exactly: ".dat" and ".DAT" are known, while ".Dat" ends at the
  // unknown-extension box. These files take the same route as a fresh opening, so a ".dat" file
  // brings up the format question again.
  for (const char* e : {".dat", ".DAT", ".xy", ".xys", ".XY", ".XYS", ".bac", ".BAC", ".gss", ".GSS"})
    if (ext == e) return Open_Pattern_Files(name);
  if (ext == ".prf" || ext == ".PRF") return Open_Prf_File(name);
  Show_Error_Box("Unknown file extension ");
}

void Open_Prf_File(std::string_view given) {
  Profile_List& l = List();
  std::string name;
  if (!Single_File_Name(given, name)) return;
  // The file is first read into the entry after the last one, so a free entry is needed even when
  // the profile will end up replacing the one already shown.
  if (l.nperfiles + 1 > Profile_Capacity) return Show_Error_Box(Capacity_Message);
  const int n = l.nperfiles + 1;
  int status = -1;
  std::string message;
  Read_Prf_File(name, l.Profiles[n], l.Companions[n], status, message);
  // The count has not moved yet, so a failed reading leaves the list as it was.
  if (status != 0) return Show_Error_Box(ORBX_Kit::Trim_Right(message));
  Set_Axis_Titles(l.Profiles[n].Scat_Var, true);
  // This decides where the profile belongs: it either stays in entry n and is counted, or is
  // copied over the profile-file profile already in the list.
  Place_Prf_Profile(l.Profiles[n], l.Companions[n]);
  Add_Recent_File(name);
  Update_Recent_Files_Menu();
}

// At most one profile-file profile is kept by this route. If one is in the list, the user is asked
// and the new data replaces it in place, with nperfiles unchanged; otherwise the profile is
// appended. False means that the user declined or the list was full.
bool Place_Prf_Profile(const Diffraction_Pattern& profile, const Profile_Companion& companion) {
  Profile_List& l = List();
  // Which entry shows a profile-file profile is found anew from the list.
  if (l.Prf_In_Memory && l.ProfilePRFactive == 0) Recompute_Prf_Active();
  if (l.Prf_In_Memory && l.ProfilePRFactive >= 1) {
    const int shown = l.ProfilePRFactive;
    const std::string text = "The main window contain a PRF profile:\r\r" +
                             std::string(ORBX_Kit::Trim_Right(l.Companions[shown].File_Name)) +
                             "\r\rDo you want overwrite this profile?";
    if (wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, text, "Warning", 2) !=
        wk::Pressed_Yes)
      return false;
    Profile_Copy(profile, l.Profiles[shown]);
    Profile_Companion_Copy(companion, l.Companions[shown]);
    return true;
  }
  if (l.nperfiles + 1 > Profile_Capacity) {
    Show_Error_Box(Capacity_Message);
    return false;
  }
  const int n = l.nperfiles + 1;
  // Open_Prf_File passes the very entry that is to be filled, so the addresses are compared and
  // the copy of an entry onto itself is skipped.
  if (&profile != &l.Profiles[n]) {
    Profile_Copy(profile, l.Profiles[n]);
    Profile_Companion_Copy(companion, l.Companions[n]);
  }
  l.nperfiles = n;
  l.Profile_Shown[n] = true;
  l.Prf_In_Memory = true;
  return true;
}

void Open_TwoAxis_Raw_File(std::string_view given) {
  Profile_List& l = List();
  std::string name;
  if (!Single_File_Name(given, name)) return;
  wk::Load_Dialog(
      {.id = Raw_Data_Dialog,
       .title = "Raw Data (Efficiency Correction)",
       .fields = {{.id = Raw_Efficiency_Radio,
                   .kind = wk::Field_Kind::Radio_Group,
                   .row = 0,
                   .column = 0,
                   .items = {"Correct for Efficiency", "DO NOT correct for Efficiency"}},
                  {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                   .row = 1, .column = 0, .closes = true}},
       .default_button = wk::OK_Button});
  // No correction is the preset, so closing the dialog untouched leaves the efficiency
  // uncorrected.
  wk::Set_Field_Choice(Raw_Data_Dialog, Raw_Efficiency_Radio, 2);
  wk::Run_Dialog(Raw_Data_Dialog);
  // The flag is stored in the list before the file is read, so the setting is in place when the
  // reading starts.
  l.Correct_Efficiency = wk::Field_Choice(Raw_Data_Dialog, Raw_Efficiency_Radio) == 1;
  wk::Unload_Dialog(Raw_Data_Dialog);
  // The reader is handed nperfiles and may raise it itself, so the old count is kept as the mark
  // to return to on failure.
  const int before = l.nperfiles;
  bool error = true;
  std::string message;
  Read_TwoAxis_Raw_File(name, TwoAxis_Detector_Count(name), l.nperfiles, error, message);
  if (error) {
    l.nperfiles = before;
    return Show_Error_Box(std::string(ORBX_Kit::Trim(message)));
  }
  for (int n = before + 1; n <= l.nperfiles; ++n) {
    bool failed = true;
    Add_Profile_Checked(l.Profiles[n], l.Companions[n], failed, message);
    if (failed) {
      // One refused profile withdraws the whole file: with 3 profiles before and 5 read, a refusal
      // of the second puts the count back to 3, and the first, already accepted, goes too.
      l.nperfiles = before;
      return Show_Error_Box(ORBX_Kit::Trim_Right(message));
    }
    l.Profile_Shown[n] = true;
  }
}

void Read_Buffer_File(std::string_view given) {
  std::string name(ORBX_Kit::Trim(given));
  // Without a name the user picks the buffer file; Open_Recent_File always supplies one.
  if (name.empty()) {
    const auto chosen = wk::Select_File(wk::File_Mode::Open, "Buffer Data File (*.buf)|*.buf|",
                                        "Load Buffer Data File");
    if (!chosen) return;
    name = std::string(ORBX_Kit::Trim(*chosen));
  }
  if (!File_Units::File_Exists(name) &&
      wk::Message_Box(wk::Box_Buttons::OK_Cancel, wk::Box_Icon::Stop, "File doesn't exist...",
                      "File doesn't exist", 2) != wk::Pressed_OK)
    return;
  Add_Recent_File(name);
  Update_Recent_Files_Menu();
  // One format is asked for and used for every pattern that the buffer names, so a buffer is
  // expected to list files of a single format.
  const int format = Ask_Data_Format();
  if (format == 0) return;
  Root().Data_Format = format;
  const std::string dir = OS::Directory_Part(name);
  const int unit = File_Units::Open_For_Reading(name);
  if (unit < 0) return Show_Error_Box("Unable to read buffer file ");
  // All lines are taken into memory and the unit is closed before any pattern file is opened, so
  // the buffer does not stay open during those readings.
  std::vector<std::string> lines;
  for (std::string s; File_Units::Read_Line(unit, s) == 0;) lines.push_back(std::move(s));
  File_Units::Close(unit);
  Profile_List& l = List();
  const int before = l.nperfiles;
  const Buffer_Contents b = Parse_Buffer(lines, dir);
  // The title changes only when the buffer brings one; otherwise the current title stays.
  if (b.title) Preferences().Title_Multi = *b.title;
  for (const Buffer_Entry& e : b.entries) {
    // The list is full: the rest is not read and the uniform flag stays.
    if (l.nperfiles + 1 > Profile_Capacity) return Show_Error_Box(Capacity_Message);
    // Computed anew for each entry: after a file that could not be read the count is unchanged,
    // and the next entry reuses the same place.
    const int n = l.nperfiles + 1;
    File_Units::Write_Line(File_Units::Stdout_Unit, " Reading file: " + e.path);
    Diffraction_Pattern& p = l.Profiles[n];
    p = Diffraction_Pattern{};
    pd::Read_Pattern_File(e.path, p, Format_Words[format]);
    // A file that cannot be read drops only its own entry.
    if (pd::Pattern_Error) {
      Show_Error_Box("ERROR Opening file: " + e.name + "\r" +
                     ORBX_Kit::Cut_Text(ORBX_Kit::Trim(pd::Pattern_Error_Report()), 150));
      continue;
    }
    // The entries' points are taken as read, without the openers' checks;
    // only the arrays are brought to Npts.
    Resize_Profile_Arrays(p);
    pd::Set_Pattern_Kind(p, "DATA");
    Fill_Companion(l.Companions[n], e.name, e.directory, "DATA", "");
    Admit(n, "");
  }
  // The same rule as in Open_Pattern_List, counting the profiles that were really admitted and not
  // the entries in the buffer.
  l.Uniform_Profiles = before == 0 && l.nperfiles > 1;
}

void Write_Buffer_File() {
  const auto chosen = wk::Select_File(wk::File_Mode::Save_Unasked, "Buffer Data File (*.buf)|*.buf|",
                                      "Save Buffer Data File");
  if (!chosen) return;
  // The extension is settled before the overwrite question, so the question concerns the file that
  // will really be written. The other savers that add an extension keep the same order.
  const std::string name = With_Extension(*chosen, ".buf");
  if (!Replace_Asked(name, "Over Write BUF file?")) return;
  if (!File_Units::Write_Replacing(name, Buffer_Lines())) Show_Error_Box("Unable to write buffer file!");
}

void Write_Dat_File() {
  // Only the first profile shown is exported, even when several are on the plot.
  const int k = Exported_Profile();
  if (k == 0) return;
  const auto chosen =
      wk::Select_File(wk::File_Mode::Save_Unasked, "Free Pattern File Format (Instrm=0) (*.dat)|*.dat|",
                      "Export Pattern File");
  if (!chosen) return;
  const std::string name = With_Extension(*chosen, ".dat");
  if (!Replace_Asked(name, "Overwrite DAT file?")) return;
  const Diffraction_Pattern& p = List().Profiles[k];
  // At least two points are required, and X must really hold the Npts values announced, before the
  // lines are built.
  if (p.Npts < 2 || p.X.size() < static_cast<std::size_t>(p.Npts))
    return Show_Error_Box("Number of Points to Save was Wrong!");
  if (!File_Units::Write_Replacing(name, Dat_Lines(p)))
    Show_Error_Box("Unable to write Free Format Pattern File!");
}

void Write_Xys_File() {
  const int k = Exported_Profile();
  if (k == 0) return;
  const Diffraction_Pattern& p = List().Profiles[k];
  // Builds a caption and its number field for one row. The caption's id is the field's id plus
  // 1000, which keeps the two apart within the dialog.
  const auto real = [](int id, int row, const char* label) {
    return std::vector<wk::Field>{
        {.id = id + 1000, .kind = wk::Field_Kind::Label, .text = label, .row = row, .column = 0},
        {.id = id, .kind = wk::Field_Kind::Real, .row = row, .column = 1}};
  };
  std::vector<wk::Field> fields;
  for (const auto& f : {real(Xys_Xmin, 0, "Xmin ="), real(Xys_Xmax, 1, "Xmax ="),
                        std::vector<wk::Field>{{.id = 1687, .kind = wk::Field_Kind::Label,
                                                .text = "Subtract a linear background",
                                                .row = 2, .column = 0, .column_span = 2},
                                               {.id = 1688, .kind = wk::Field_Kind::Label,
                                                .text = "Backg=  A  *  X  +  B", .row = 3,
                                                .column = 0, .column_span = 2}},
                        real(Xys_A, 4, "A ="), real(Xys_B, 5, "B =")})
    fields.insert(fields.end(), f.begin(), f.end());
  fields.push_back({.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                    .row = 6, .column = 0, .closes = true});
  fields.push_back({.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                    .text = "Cancel", .row = 6, .column = 1, .closes = true});
  wk::Load_Dialog({.id = Xys_Dialog, .title = "Export Data as *.xys", .fields = fields,
                   .default_button = wk::OK_Button});
  // The range preset covers every point: the header range of an older
  // profile file is that of its grid before the shift correction.
  float x_lo = p.Xmin, x_hi = p.Xmax;
  // The first and last points are looked at only when X holds Npts values. The preset can only
  // widen: with Xmin = 10.00 and a first point at 9.98 it starts at 9.98, while a first point at
  // 10.02 leaves it at 10.00.
  if (p.Npts >= 1 && p.X.size() >= static_cast<std::size_t>(p.Npts)) {
    x_lo = std::min(x_lo, p.X.front());
    x_hi = std::max(x_hi, p.X[p.Npts - 1]);
  }
  wk::Set_Field_Real(Xys_Dialog, Xys_Xmin, x_lo);
  wk::Set_Field_Real(Xys_Dialog, Xys_Xmax, x_hi);
  // With A and B at 0 the background shown in the dialog, A * X + B, is 0 for every X, so
  // accepting the presets subtracts nothing.
  wk::Set_Field_Real(Xys_Dialog, Xys_A, 0.0f);
  wk::Set_Field_Real(Xys_Dialog, Xys_B, 0.0f);
  if (wk::Run_Dialog(Xys_Dialog) != wk::OK_Button) return wk::Unload_Dialog(Xys_Dialog);
  // All four values are copied out before the dialog is unloaded, as its fields go with it.
  const float lo = wk::Field_Real(Xys_Dialog, Xys_Xmin), hi = wk::Field_Real(Xys_Dialog, Xys_Xmax),
              a = wk::Field_Real(Xys_Dialog, Xys_A), b = wk::Field_Real(Xys_Dialog, Xys_B);
  wk::Unload_Dialog(Xys_Dialog);
  const auto chosen = wk::Select_File(wk::File_Mode::Save_Unasked, "XY Pattern File Format (*.xys)|*.xys|",
                                      "Export Pattern File");
  if (!chosen) return;
  const std::string name = With_Extension(*chosen, ".xys");
  if (!Replace_Asked(name, "Overwrite XY file?")) return;
  if (!File_Units::Write_Replacing(name, Xys_Lines(p, *chosen, lo, hi, a, b)))
    Show_Error_Box("Unable to write XY Pattern File!");
}

void Write_Free_Peak_List(int& status, std::string& message) {
  // Failure is the starting state, so each early return only has to supply its message. On success
  // the message carries the trimmed file name instead.
  status = -1;
  const Peak_Table& t = Peaks();
  if (t.N_Peaks == 0) {
    message = "No peaks has been selected";
    return;
  }
  const auto chosen = wk::Select_File(wk::File_Mode::Save_Unasked, "Peaks data file (*.*)|*.*|",
                                      "Save Peaks Data File", "peak.aps");
  // The name is used as chosen, with no extension added, since the selector offers all files. The
  // short-circuit keeps the overwrite question from running on an absent name.
  if (!chosen || !Replace_Asked(*chosen, "Over Write this file?", wk::Box_Icon::Question)) {
    message = "Cancelled";
    return;
  }
  const Profile_List& l = List();
  // The peak list names the first profile in the list as its data file and takes the instrument
  // from it too, whichever profiles are shown.
  const std::string data_file = std::string(ORBX_Kit::Trim(l.Companions[1].File_Dir)) + "/" +
                                std::string(ORBX_Kit::Trim(l.Companions[1].File_Name));
  if (!File_Units::Write_Replacing(*chosen, Free_Peak_Lines(t, data_file, l.Profiles[1].Instrument))) {
    message = "Unable to write peaks data file!";
    return;
  }
  status = 0;
  message = std::string(ORBX_Kit::Trim(*chosen));
}

void Write_Background_File(int& status, std::string& message) {
  // The same contract as Write_Free_Peak_List: status stays -1 with a reason until the file has
  // been written, then becomes 0 with the file's name as the message.
  status = -1;
  const Background_Table& t = Background_Points();
  if (t.N_Bgr_Points == 0) {
    message = "No background points has been selected";
    return;
  }
  const auto chosen =
      wk::Select_File(wk::File_Mode::Save_Unasked, "Background points data file (*.bgr)|*.bgr|",
                      "Save Background Points Data File", "background.bgr");
  if (!chosen) {
    message = "Cancelled";
    return;
  }
  const std::string name = With_Extension(*chosen, ".bgr");
  // Declining to overwrite gives the same "Cancelled" as leaving the selector, so the caller
  // cannot tell the two apart.
  if (!Replace_Asked(name, "Over Write this file?")) {
    message = "Cancelled";
    return;
  }
  if (!File_Units::Write_Replacing(name, Background_Lines(t))) {
    message = "Unable to write background points data file!";
    return;
  }
  status = 0;
  message = std::string(ORBX_Kit::Trim(name));
}

}  // namespace Dravelin
