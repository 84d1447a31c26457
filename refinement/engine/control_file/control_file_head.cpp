// The head of the control file: title, head comments, pattern count and
// weights, global flag and job lines, weighting lines, data-file and
// resolution-file names, the re-sizing of the dynamic arrays and the
// checks of every pattern.
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/init_globals.h"
#include "symmetry/orbx_group_tables.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Reads the opening lines of the control file in their fixed order and leaves the flags, names and
// counts in the engine records for the later blocks. Title, old Chi2, pattern count and weights go
// into a local Head first, because the arrays can be made and the records reset once the pattern
// count is known. From then on Read_Head lets the flag lines write straight into the records, and
// then takes the data-file and resolution-file names. The line reader moves forward through the
// file, so a reader that meets a line belonging to the next step puts it back. A false return
// stops the whole reading.
constexpr std::string_view Chi2_Label = "! Current global Chi2 (Bragg contrib.) = ";

// What the head of the file gives before the records are reset for the
// reading (Init_Globals would clear it).
struct Head {
  std::string title;
  // Keeps this marker when no head comment carries a readable Chi2.
  float previous_chi2 = Global_Control::Chi2_Not_Read;
  bool single_layout = true;
  int npat = 1;
  // Flags and weights are indexed from 1, as the patterns are. Weights not given stay 0.
  Slots<int, Pattern_Slots> flags{};
  Slots<float, Pattern_Slots> weights{};
};

// Name and extension of a data-file text: the extension is the text from
// the last point of the file name on (a point in a directory does not
// count), at most 6 characters; the name the text before it.
void Split_Data_Name(std::string_view text, std::string& name, std::string& ext) {
  // With "run.1/yy" the last point (5) lies before the slash (7)... so the whole text is the name
  // and the extension is empty; "run.1/yy.dat" gives "run.1/yy" and ".dat". The text must not be a
  // view into `name`, which is overwritten before the extension is taken from it.
  const std::size_t slash = text.find_last_of('/');
  const std::size_t dot = text.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    name = text;
    ext.clear();
    return;
  }
  name = text.substr(0, dot);
  ext = text.substr(dot, Run_Services::Front_End_State::Extension_Width);
}

// Leaves in `first_line` the first line after the title that does not begin with "!", already
// trimmed; Read_Pattern_Count decides what it is. An empty line ends the comments too.
bool Read_Title_And_Comments(Pcr_Lines& lines, Head& head, std::string& first_line) {
  int status = 0;
  if (!lines.Line(head.title, Global_Control::Title_Width, true, &status)) {
    Run_Services::Set_Reading_Error({"  Error reading the *.PCR at the first line"}, -2);
    return false;
  }
  head.title = Trim_Right(head.title);
  // The listing is opened when the hook allows it and the title holds "print_pcr" in upper or
  // lower case; a listing that cannot be opened ends the reading.
  if (Hooks().Debug_Listing &&
      ORBX_Text::Lower_Case_Copy(head.title).find("print_pcr") != std::string::npos &&
      !lines.Open_Debug_Listing(head.title))
    return false;
  std::string text;
  for (;;) {
    if (!lines.Line(text)) return End_Of_File_Fault(lines);
    first_line = Adjusted(text);
    if (first_line.empty() || first_line[0] != '!') return true;
    // The label ends in a blank and the line has been trimmed, so a line with nothing after the
    // "=" does not match. When several comments carry the label, the last readable one counts.
    const std::size_t at = first_line.find(Chi2_Label);
    if (at != std::string::npos) {
      // Read into a local, so that an unreadable or non-finite number leaves the value found
      // before it.
      float chi2 = 0.0f;
      if (Format_IO::Read_List(std::string_view(first_line).substr(at + Chi2_Label.size()), chi2) ==
              0 &&
          std::isfinite(chi2))
        head.previous_chi2 = chi2;
    }
  }
}

// The NPATT and W_PAT lines, or the data file of the single pattern.
bool Read_Pattern_Count(Pcr_Lines& lines, Head& head, const std::string& first_line) {
  // The keyword counts in all capitals or all small letters; another mixture, such as "Npatt", is
  // taken as the single-pattern layout.
  const std::string_view key = std::string_view(first_line).substr(0, 5);
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  if (key == "npatt" || key == "NPATT") {
    head.single_layout = false;
    // The columns are fixed, counted on the trimmed line: the count is sought in characters 6 to
    // 15, the flags from character 15 on.
    const std::string_view count_text = std::string_view(first_line).substr(5, 10);
    if (Format_IO::Read_List(count_text, head.npat) != 0)
      return Fault_At_Line(" Error reading the number of patterns of the NPATT line");
    // Tested before the count sizes the vectors below and bounds the loops over the pattern slots.
    if (head.npat < 1 || head.npat > Pattern_Slots)
      return Fault_At_Line(" Number of patterns of the NPATT line outside 1.." +
                           Format_IO::Write("(i0)", Pattern_Slots) + ":" +
                           Format_IO::Write("(i6)", head.npat));
    // Every pattern is refined unless the line says otherwise. The flags pass through a vector of
    // their own, so a list that fails to read leaves all of them at 1.
    head.flags.fill(1);
    std::vector<int> flags(static_cast<std::size_t>(head.npat));
    if (first_line.size() > 14 &&
        Format_IO::Read_List(std::string_view(first_line).substr(14), flags) == 0)
      for (int p = 1; p <= head.npat; ++p) head.flags[p] = flags[static_cast<std::size_t>(p - 1)];
    std::string text;
    // The W_PAT line has to follow directly. Its first five characters are skipped without being
    // compared with the keyword.
    if (!lines.Line(text)) return End_Of_File_Fault(lines);
    std::vector<float> weights(static_cast<std::size_t>(head.npat), 1.0f);
    const std::string adjusted = Adjusted(text);
    // A line with no values, or with a list that fails to read, gives all patterns the weight 1,
    // including those whose weight had been read before the failure.
    if (adjusted.size() <= 5 ||
        Format_IO::Read_List(std::string_view(adjusted).substr(5), weights) != 0)
      std::fill(weights.begin(), weights.end(), 1.0f);
    // The keyword is the first field of the line, so the first weight is reported as field 2.
    if (const int field = First_Non_Finite(weights); field != 0)
      return lines.Non_Finite_Field(field + 1);
    for (int p = 1; p <= head.npat; ++p) head.weights[p] = weights[static_cast<std::size_t>(p - 1)];
    return true;
  }
  // The line was not a pattern count but the flag line of the single pattern, which
  // Read_Flag_Lines has to read again.
  lines.Put_Back();
  head.flags.fill(1);
  head.weights[1] = 1.0f;
  // The question is put when no data file was named beforehand. A blank answer takes the code of
  // the control file as the name and leaves the extension empty.
  if (Trim_Right(fe.data_name[1]).empty()) {
    const std::string code(Trim_Right(fe.pcr_code));
    Run_Services::Observer().Screen("==> Give the name of data file (yy for yy.dat)  ");
    Run_Services::Observer().Screen("                           (yy.uxd, or yy.acq)  ");
    Run_Services::Observer().Screen("                 (<cr> =" + code + "): ");
    std::string answer;
    Run_Services::Blank_Console_Answer(answer);
    const std::string given = Adjusted(answer);
    if (given.empty()) {
      fe.data_name[1] = code;
      fe.data_ext[1].clear();
    } else {
      Split_Data_Name(given, fe.data_name[1], fe.data_ext[1]);
    }
  }
  return true;
}

// The records are reset for the reading, the dynamic arrays made for the
// file's patterns, and what the head gave is stored.
void Prepare_Records(Data_Model::Engine_Records& R, const Head& head) {
  // The order matters: the old arrays go first, the new pattern count is set before the allocation
  // that depends on it, and the values of the head are stored after Init_Globals.
  Deallocate_Arrays();
  Limits().NPAT = head.npat;
  if (Hooks().Run_Arrays) {
    Read_Dim_File();
    Allocate_Arrays();
  } else {
    Allocate_Reading_Arrays();
  }
  Run_Setup::Init_Globals(R, true);
  Global_Control& g = Global(R);
  g.Title = head.title;
  g.Previous_Chi2 = head.previous_chi2;
  g.Single_Pattern_Layout = head.single_layout;
  g.NPATT = head.npat;
  // A single-crystal run cuts the count to 1 after the flag lines of every
  // pattern are read: the next reset still covers those patterns.
  Run_Setup::Note_Records_In_Use(R, {.patterns = head.npat});
  // Runs over all slots, not just the patterns of the file, so that nothing of an earlier file
  // remains: a slot beyond the count gets the flag 1 and the weight 0.
  for (int p = 1; p <= Pattern_Slots; ++p) {
    Pattern(R, p).Pattern_Used = head.flags[p];
    Pattern(R, p).W_PAT = head.weights[p];
  }
  // The weights of the refined patterns sum to 1; with none refined they
  // stay as given.
  float sum = 0.0f;
  // With weights 2, 1, 1 and flags 1, 0, 1 the sum is 3, and the weights become 0.667, 0.333,
  // 0.333: the unrefined pattern is left out of the sum but is still divided by it.
  for (int p = 1; p <= head.npat; ++p)
    if (Pattern(R, p).Pattern_Used != 0) sum += Pattern(R, p).W_PAT;
  if (sum != 0.0f)
    for (int p = 1; p <= head.npat; ++p) Pattern(R, p).W_PAT /= sum;
}

// Derived from JOBTYP and ILOR, so it has to be called after both are read. The later change of
// Neutron into Neutron_Calculation for integrated intensities leaves the flag valid, as both give
// true.
void Set_Job_Ilo_Flag(Pattern_Record& p) {
  p.Job_Ilo_Flag = p.JOBTYP == Job_Type::Neutron || p.JOBTYP == Job_Type::Neutron_Calculation ||
                   p.ILOR == Lorentz_Geometry::Synchrotron ||
                   p.ILOR == Lorentz_Geometry::Debye_Scherrer_Xray;
}

// Zero passes here; Read_Head raises it to one phase once the flag lines are read.
bool Check_Phase_Count(int nph) {
  if (nph < 0 || nph > NPHT)
    return Fault_At_Line(" Number of phases (Nph) outside 0.." + Format_IO::Write("(i0)", NPHT) +
                         ":" + Format_IO::Write("(i6)", nph));
  return true;
}

// The WGHT lines of one pattern: the last one counts.
bool Read_Weighting(Pcr_Lines& lines, int pattern, bool single_layout) {
  WGHT_Record& w = Arrays().WGHT(pattern);
  std::string text;
  for (;;) {
    do {
      if (!lines.Line(text)) return true;  // the next reading meets the end
    } while (!text.empty() && text[0] == '!');
    const std::string_view key = std::string_view(text).substr(0, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      // The line belongs to the next reader. This is also the normal way out when a pattern has no
      // WGHT line at all.
      lines.Put_Back();
      return true;
    }
    // Six coefficients and a word are read into locals, so that the record changes after a
    // complete reading and not halfway through one.
    std::array<float, 6> c{};
    std::string word;
    if (Format_IO::Read_List(std::string_view(text).substr(4), c, word) == 0) {
      if (const int field = First_Non_Finite(c); field != 0)
        return lines.Non_Finite_Field(field + 1);
      for (int k = 1; k <= 6; ++k) w.Coefficients[k] = c[static_cast<std::size_t>(k - 1)];
      w.Refine = word == "refine";
    } else {
      // An unreadable line is no fault: it discards what an earlier WGHT line gave and goes back
      // to the defaults, with 0.1 as first coefficient in the single-pattern layout.
      w = WGHT_Record{};
      if (single_layout) w.Coefficients[1] = 0.1f;
    }
  }
}

// The two layouts hold the same flags in a different order. With NPATT there is one line of common
// flags and then one line per pattern; otherwise a single line of 19 values mixes both. The
// letters of the type text have to match the variables in number and order.
bool Read_Flag_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  int opt = 0, aut = 0;
  if (!g.Single_Pattern_Layout) {
    if (!lines.Numbers("iiiiiii", g.NPHASE, g.IDUM, g.IASG, g.NRELL, g.ICRYG, opt, aut))
      return false;
    if (!Check_Phase_Count(g.NPHASE)) return false;
    for (int p = 1; p <= Limits().NPAT; ++p) {
      Pattern_Record& r = Pattern(R, p);
      int int_flag = 0;
      if (!lines.Numbers("iiiiiiiiiiiiii", r.JOBTYP, r.NPROF, r.NBCKGD, r.NEXCRG, r.NSCAT, r.NORI,
                         r.IWGT, r.ILOR, r.IRESO, r.ISTEP, r.IXUNIT, r.ICORR, r.Anm, int_flag))
        return false;
      r.Int_Flag = int_flag != 0;
      Set_Job_Ilo_Flag(r);
    }
  } else {
    Pattern_Record& r = Pattern(R, 1);
    if (!lines.Numbers("iiiiiiiiiiiiiiiiiii", r.JOBTYP, r.NPROF, g.NPHASE, r.NBCKGD, r.NEXCRG,
                       r.NSCAT, r.NORI, g.IDUM, r.IWGT, r.ILOR, g.IASG, r.IRESO, r.ISTEP, g.NRELL,
                       g.ICRYG, r.IXUNIT, r.ICORR, opt, aut))
      return false;
    if (!Check_Phase_Count(g.NPHASE)) return false;
    // Integrated intensities cannot stay a pattern refinement in this layout, so the run kind is
    // changed before the tests on ICRYG further down.
    if (r.IXUNIT == X_Unit::Integrated_Intensities && g.ICRYG == Run_Kind::Pattern_Refinement)
      g.ICRYG = 1;
    Set_Job_Ilo_Flag(r);
    // In the single-pattern layout the WGHT lines come directly after the flag line; with several
    // patterns they come after the flag lines of all patterns, hence the second loop below.
    if (r.IWGT == Weight_Scheme::User_Coefficients && !Read_Weighting(lines, 1, true)) return false;
  }
  // Just the value 1 switches these on; any other number counts as off.
  g.Opt = opt == 1;
  g.Aut = aut == 1;
  if (g.ICRYG > Run_Kind::Pattern_Refinement) Pattern(R, 1).Int_Flag = true;
  if (g.ICRYG == Run_Kind::Simulated_Annealing) Allocate_Y_SimAnneal();
  if (!g.Single_Pattern_Layout)
    for (int p = 1; p <= Limits().NPAT; ++p)
      if (Pattern(R, p).IWGT == Weight_Scheme::User_Coefficients &&
          !Read_Weighting(lines, p, false))
        return false;
  return true;
}

// The next line whose first non-blank character is not "!", left-adjusted.
bool Next_Name_Line(Pcr_Lines& lines, std::string& name, int* status = nullptr) {
  // A blank line ends the search as well and comes back as an empty name with a true result.
  std::string text;
  do {
    if (!lines.Line(text, Line_Width, true, status)) return false;
    name = Adjusted(text);
  } while (!name.empty() && name[0] == '!');
  return true;
}

bool Read_Data_Names(Pcr_Lines& lines) {
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  for (int p = 1; p <= Limits().NPAT; ++p) {
    std::string text;
    // The line is read even when the sequential driver supplies the name, so that the reading
    // stays in step with the file.
    if (!Next_Name_Line(lines, text)) return End_Of_File_Fault(lines);
    if (fe.sequential_mode != 0 && !fe.multi_pattern) {
      // The sequential driver names the file of every pattern.
      fe.data_name[p] = fe.data_name[1];
      fe.data_ext[p] = fe.data_ext[1];
      continue;
    }
    Split_Data_Name(text, fe.data_name[p], fe.data_ext[p]);
    // A name without extension is tried as ".dat" and then becomes ".int": for "yy" with neither
    // file present, the fault below names "yy.int".
    if (fe.data_ext[p].empty()) {
      fe.data_ext[p] = ".dat";
      if (!Named_File_Exists(fe.data_name[p] + ".dat")) fe.data_ext[p] = ".int";
    }
    const std::string file =
        std::string(Trim_Right(fe.data_name[p])) + std::string(Trim_Right(fe.data_ext[p]));
    if (!Named_File_Exists(file))
      return Fault({With_Number(" The data file: " + file + " does not exist! -> Pattern#", p)});
  }
  return true;
}

}  // namespace

// Control passes through the readers in the order of the file, and the checks that need all flags
// come last. The single-pattern layout has no data-file name lines, so Read_Data_Names is skipped
// for it.
bool Read_Head(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Head head;
  std::string first_line;
  if (!Read_Title_And_Comments(lines, head, first_line)) return false;
  if (!Read_Pattern_Count(lines, head, first_line)) return false;
  Prepare_Records(R, head);
  ORBX_Text::Reset_Format_Reader(ORBX_Text::Format_Line_Number);
  if (!Read_Flag_Lines(R, lines)) return false;
  if (!Global(R).Single_Pattern_Layout && !Read_Data_Names(lines)) return false;
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();

  Global_Control& g = Global(R);
  // Comes after the flag and name lines of all patterns have been read; cutting the count earlier
  // would leave lines unread and shift everything after them. The zeroed flags also switch off the
  // background points and excluded regions of these patterns.
  if (g.ICRYG != Run_Kind::Pattern_Refinement) {
    Limits().NPAT = 1;
    g.NPATT = 1;
    for (int p = 1; p <= Pattern_Slots; ++p) {
      Pattern_Record& r = Pattern(R, p);
      r.NPROF = r.NBCKGD = r.NEXCRG = r.IRESO = r.ISTEP = 0;
    }
    g.IDUM = 0;
  }
  if (g.IDUM == 3)
    for (int p = 1; p <= Pattern_Slots; ++p) Pattern(R, p).Dum3_Factor = 1.0f;
  // The phase readers need at least one phase.
  if (g.NPHASE == 0) g.NPHASE = 1;

  for (int p = 1; p <= Limits().NPAT; ++p) {
    Pattern_Record& r = Pattern(R, p);
    // A pattern without a resolution file has no name line, so the names follow one another for
    // the remaining patterns.
    if (r.IRESO == Resolution_Kind::None) continue;
    std::string name;
    if (!Next_Name_Line(lines, name))
      return Fault({With_Number(" Error reading the name of resolution file of pattern ", p)});
    if (!Named_File_Exists(name))
      return Fault({With_Number(" The IRF file: " + name + " does not exist! -> Pattern#", p)});
    r.irf_name = name;
  }

  // A loop of its own, so that the names of all patterns have been taken from the control file
  // before the first resolution file is read.
  for (int p = 1; p <= Limits().NPAT; ++p) {
    Pattern_Record& r = Pattern(R, p);
    // The sign selects the kind of background and is kept apart from the count: -6 becomes sign -1
    // and count 6. Read_Background_Points multiplies them together again. Zero gets the sign 1.
    r.NBCKGD_Sign = r.NBCKGD < 0 ? -1 : 1;
    r.NBCKGD = std::abs(r.NBCKGD);
    if (r.NBCKGD > IBACP)
      return Fault(
          {Format_IO::Write("(a,i4)", "         Number of backg. points/pattern:", r.NBCKGD),
           Format_IO::Write("(a,i4)", " Maximum Number of backg. points/pattern:", IBACP),
           " Too many background points "});
    if (r.NEXCRG > IEXCL)
      return Fault(
          {Format_IO::Write("(a,i4)", "          Number of excl. regions/pattern: ", r.NEXCRG),
           Format_IO::Write("(a,i4)", "  Maximum number of excl. regions/pattern: ", IEXCL),
           " Too many excluded regions "});
    if (r.IRESO != Resolution_Kind::None) {
      // The resolution reader copies its lists into the debugging listing
      // when the title asks for one.
      Global(R).Debug_Pcr_Listing = lines.Debug_Unit();
      if (Hooks().Read_Resolution_File) Hooks().Read_Resolution_File(R, p);
      // Cleared before the error test, so that the unit does not stay set when the reading stops
      // here.
      Global(R).Debug_Pcr_Listing = 0;
      // The resolution reader reports through this flag, and no fault is added here.
      if (Run_Services::Run_Files().open_error != 0) return false;
    }
  }
  return true;
}

}  // namespace Control_File
