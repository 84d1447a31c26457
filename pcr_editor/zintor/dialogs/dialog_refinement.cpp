// The Refinement dialog: cycles, convergence, relaxation factors, the
// reflection ordering, and per pattern the weighting and the point
// reduction; the atoms of every phase are reached from it.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
// Lays out the Refinement dialog, fills it from the global control record and the pattern and
// phase records, and writes it back when OK closes it. One set of weighting and reduction fields
// serves all patterns, so each pattern has a buffered page, and the number of the page on show
// decides where the fields are copied. The fields must be loaded, filled and greyed before the
// dialog runs, and read before it is unloaded. Other buttons pass the pattern on show, or the
// phase on show and its chosen pattern, to further dialogs.
constexpr int Cycles = 1045, Eps_Field = 1049, R_At = 1052, R_An = 1054, R_Pr = 1053,
              R_Gl = 1055, Others = 1041, Bragg_Box = 1059, Ordering = 1212, Pattern_Choice = 1051,
              Weighting = 1209, Reduction = 1094, Phase_Choice = 1093, Atoms_Button = 1034,
              Background_Button = 1125, Instrumental_Button = 1127, Profile_Button = 1271,
              Microstructure_Button = 1346, Shifts_Button = 1383,
              Micro_Absorption_Button = 1126, Vectors_Button = 1273, Further_Button = 1396;
// The figure seven also stands in the clamp of NPATT and in the seven items of the "Patterns"
// radio group, so the three have to change together.
constexpr int Pattern_Tabs = 7, Phase_Tabs = 8;
// The phase page's choice of the pattern that its profile, micro-structure,
// shift and further-parameter buttons work on.
constexpr int Phase_Pattern_Group = 1190;

// Both counts arrive already clamped by Dialog_Refinement. Atoms and propagation vectors need only
// a phase, while the profile, micro-structure, shift and further-parameter buttons need a pattern
// as well.
wk::Dialog_Layout Refinement_Layout(int patterns, int phases) {
  using K = wk::Field_Kind;
  // A tab for each of the seven patterns and eight phases, those beyond
  // the file's greyed; a file of more phases has a tab for each, up to the
  // sixteenth, so that every phase is reachable.
  std::vector<std::string> pattern_items, phase_items;
  for (int p = 1; p <= Pattern_Tabs; ++p) pattern_items.push_back("Pattern " + std::to_string(p));
  // With 3 phases the bar has 8 tabs, of which 4 to 8 are greyed later; with 11 phases it has 11
  // and none is greyed.
  for (int i = 1; i <= std::max(phases, Phase_Tabs); ++i)
    phase_items.push_back("Phase " + std::to_string(i));
  auto label = [](int id, const char* text, int row, int column = 0) {
    return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row, .column = column};
  };
  auto real = [](int id, int row, int column = 1) {
    return wk::Field{.id = id, .kind = K::Real, .row = row, .column = column, .decimals = 2};
  };
  // The order of the items in the combo box and the radio groups is part of the data: item number
  // less one is the code stored in IDUM, IASG or IWGT. An item put in the middle would shift the
  // meaning of the codes after it.
  return {.id = Refinement_Dialog,
          .title = "Refinement Information",
          .fields = {label(1500, "Cycles of Refinement:", 0),
                     {.id = Cycles, .kind = K::Integer, .row = 0, .column = 1, .minimum = 0,
                      .maximum = 100000, .step = 1},
                     {.id = 1508, .kind = K::Group_Box, .text = "Stop Criterium of Covergence",
                      .row = 1, .column_span = 3},
                     label(1501, "Forced Termination when  shifts <", 1),
                     real(Eps_Field, 1), label(1509, " x  E.S.D.", 1, 2),
                     {.id = 1510, .kind = K::Group_Box, .text = "Relaxation Factors for Shifts",
                      .row = 2, .row_span = 4, .column_span = 2},
                     label(1502, "Atomic", 2), real(R_At, 2),
                     label(1503, "Anisotropic", 3), real(R_An, 3),
                     label(1504, "Profile", 4), real(R_Pr, 4),
                     label(1505, "Global", 5), real(R_Gl, 5),
                     label(1506, "Others:", 6),
                     {.id = Others, .kind = K::Combo_Box, .row = 6, .column = 1,
                      .items = {"None",
                                "Criterion of Convergence is NOT applied (Profile Matching Mode)",
                                "Local Divergence (Increase Chi**2)"}},
                     {.id = Bragg_Box, .kind = K::Check_Box,
                      .text = "Bragg R-Factor excluding  reflections limiting excluded regions",
                      .row = 7, .column_span = 2},
                     {.id = Ordering, .kind = K::Radio_Group, .text = "Reflections ordering",
                      .row = 8, .column_span = 2,
                      .items = {"Only at the first cycle", "Each cycle"}, .across = true},
                     {.id = Pattern_Choice, .kind = K::Tab_Bar, .row = 9, .column_span = 4,
                      .items = pattern_items, .enabled = patterns > 0},
                     {.id = Weighting, .kind = K::Radio_Group,
                      .text = "Refinement weighting model", .row = 10, .column_span = 2,
                      .items = {"Least Squares", "Maximum Likelihood", "Unit Weights"},
                      .enabled = patterns > 0, .across = true},
                     {.id = Background_Button, .kind = K::Push_Button, .text = "Background",
                      .row = 10, .column = 2, .enabled = patterns > 0},
                     {.id = Instrumental_Button, .kind = K::Push_Button, .text = "Instrumental",
                      .row = 10, .column = 3, .enabled = patterns > 0},
                     label(1507, "Reduction factor of number of data points:", 11),
                     {.id = Reduction, .kind = K::Integer, .row = 11, .column = 1, .minimum = 0,
                      .maximum = 1000, .enabled = patterns > 0, .step = 1},
                     {.id = Micro_Absorption_Button, .kind = K::Push_Button,
                      .text = "Micro-Absorption", .row = 11, .column = 2, .enabled = patterns > 0},
                     {.id = Phase_Choice, .kind = K::Tab_Bar, .row = 12, .column_span = 4,
                      .items = phase_items, .enabled = phases > 0},
                     {.id = Phase_Pattern_Group, .kind = K::Radio_Group, .text = "Patterns",
                      .row = 13, .column_span = 4, .items = {"1", "2", "3", "4", "5", "6", "7"},
                      .enabled = phases > 0, .across = true},
                     {.id = Atoms_Button, .kind = K::Push_Button, .text = "Atoms", .row = 15,
                      .enabled = phases > 0},
                     {.id = Vectors_Button, .kind = K::Push_Button, .text = "Prop. Vectors",
                      .row = 15, .column = 1, .enabled = phases > 0},
                     {.id = Profile_Button, .kind = K::Push_Button, .text = "Profile", .row = 14,
                      .enabled = phases > 0 && patterns > 0},
                     {.id = Microstructure_Button, .kind = K::Push_Button, .text = "Micro-Structure",
                      .row = 14, .column = 1, .enabled = phases > 0 && patterns > 0},
                     {.id = Shifts_Button, .kind = K::Push_Button, .text = "HKL Shifts",
                      .row = 14, .column = 2, .enabled = phases > 0 && patterns > 0},
                     {.id = Further_Button, .kind = K::Push_Button, .text = "Further Parameters",
                      .row = 14, .column = 3, .enabled = phases > 0 && patterns > 0},
                     {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 16},
                     {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 16,
                      .column = 1}},
          .default_button = wk::OK_Button};
}

// The edited values of one pattern, held here so that the records stay as they are until OK.
struct Pattern_Page {
  // The code as IWGT has it, counted from 0; the radio group counts from 1.
  int weighting = 0;
  int reduction = 0;
};

}  // namespace

void Dialog_Refinement() {
  // A reference into the document, not a copy: each assignment to g below changes the document at
  // once, which is why they stand in the OK branch.
  dm::Global_Control& g = dm::Global(Document());
  // The clamp keeps pattern numbers within the tabs and within the pages vector; an NPATT of 9
  // would be treated as 7.
  const int patterns = std::clamp(g.NPATT, 0, 7);
  const int phases = std::clamp(g.NPHASE, 0, dm::NPHT);
  // With a single pattern and a single phase the contribution is certain. It has to be set before
  // show_phase reads it, or the phase would show no pattern and its profile buttons would stay
  // greyed.
  if (patterns == 1 && g.NPHASE == 1) dm::Phase_Pattern(Document(), 1, 1).Phase_Contributes = 1;
  Load_Dialog_With_Help(Refinement_Layout(patterns, phases));
  const int D = Refinement_Dialog;
  wk::Set_Field_Integer(D, Cycles, g.NCY);
  wk::Set_Field_Real(D, Eps_Field, g.Eps);
  wk::Set_Field_Real(D, R_At, g.R_at);
  wk::Set_Field_Real(D, R_An, g.R_an);
  wk::Set_Field_Real(D, R_Pr, g.R_pr);
  wk::Set_Field_Real(D, R_Gl, g.R_gl);
  // Codes 0 to 2 are items 1 to 3, so an IDUM of 1 selects the second item.
  if (g.IDUM >= 0 && g.IDUM <= 2) wk::Set_Field_Choice(D, Others, g.IDUM + 1);
  // Code 3 shares IDUM with the combo box but is shown by the check box, so the two exclude each
  // other and the combo box is greyed.
  if (g.IDUM == 3) {
    wk::Enable_Field(D, Others, false);
    wk::Set_Field_Checked(D, Bragg_Box, true);
  }
  if (g.IASG == 0 || g.IASG == 1) wk::Set_Field_Choice(D, Ordering, g.IASG + 1);
  // The pages of the patterns: a page left for another keeps what was typed
  // there until OK, and is filled again from the records when it comes up.
  std::vector<Pattern_Page> pages(patterns + 1);
  // Element 0 of pages is unused so that pattern numbers index it directly. There is no range
  // check here: callers pass 1 to patterns.
  const auto fill_page = [&](int p) {
    pages[p] = {dm::Pattern(Document(), p).IWGT, dm::Pattern(Document(), p).ISTEP};
  };
  // Every page is filled at the start, because OK writes all of them back; a tab never opened then
  // returns its own values and not zeros.
  for (int p = 1; p <= patterns; ++p) fill_page(p);
  // 0 means that there is no pattern, and show_page and keep_page do nothing with it.
  int current = patterns > 0 ? 1 : 0;
  // Copies one buffered page into the shared fields and sets which buttons the pattern allows. It
  // does not save the page shown before; keep_page has to run first.
  const auto show_page = [&](int p) {
    if (p < 1) return;
    // What the pattern's kind leaves usable: the background of a pattern
    // without one (Nba -2), and micro-absorption but for X-ray data in
    // Bragg-Brentano geometry; none of the three for a single crystal.
    const dm::Pattern_Record& r = dm::Pattern(Document(), p);
    const bool powder = g.ICRYG == dm::Run_Kind::Pattern_Refinement;
    // The size and the sign of the background code are held apart: NBCKGD 5 with a negative
    // NBCKGD_Sign gives -5.
    const int nba = r.NBCKGD * (r.NBCKGD_Sign < 0 ? -1 : 1);
    wk::Enable_Field(D, Background_Button, powder && nba != dm::Background::Fourier_Filtered);
    wk::Enable_Field(D, Instrumental_Button, powder);
    wk::Enable_Field(
        D, Micro_Absorption_Button,
        powder && (r.JOBTYP == dm::Job_Type::Xray || r.JOBTYP == dm::Job_Type::Xray_Calculation) &&
            r.ILOR == dm::Lorentz_Geometry::Bragg_Brentano);
    wk::Set_Field_Choice(D, Pattern_Choice, p);
    if (pages[p].weighting >= 0 && pages[p].weighting <= 2)
      wk::Set_Field_Choice(D, Weighting, pages[p].weighting + 1);
    wk::Set_Field_Integer(D, Reduction, pages[p].reduction);
  };
  // The reverse of show_page, from the shared fields into the buffer. It must be given the number
  // of the page still on show.
  const auto keep_page = [&](int p) {
    if (p < 1) return;
    const int w = wk::Field_Choice(D, Weighting);
    // A choice of 0 means that no button is set, and the buffered weighting then stays.
    if (w > 0) pages[p].weighting = w - 1;
    pages[p].reduction = static_cast<int>(wk::Field_Integer(D, Reduction));
  };
  // With 3 patterns, tabs 4 to 7 are greyed.
  for (int p = patterns + 1; p <= Pattern_Tabs; ++p) wk::Enable_Field_Item(D, Pattern_Choice, p, false);
  // From 8 phases on this loop has nothing to do, as the layout made no spare tabs.
  for (int i = phases + 1; i <= Phase_Tabs; ++i) wk::Enable_Field_Item(D, Phase_Choice, i, false);
  show_page(current);
  // The phase page: its patterns are those the phase contributes to, the
  // first of them chosen; a phase of integrated intensities there has
  // "Intensities" and no micro-structure.
  const auto show_phase = [&](int f) {
    if (f < 1) return;
    wk::Set_Field_Choice(D, Phase_Choice, f);
    // Stays 0 if the phase contributes to no pattern, which greys the four buttons that need one.
    int first = 0;
    for (int k = 1; k <= Pattern_Tabs; ++k) {
      // The test of k comes first so that no record is read for a pattern beyond the file's.
      const bool contributes =
          k <= patterns && dm::Phase_Pattern(Document(), f, k).Phase_Contributes == 1;
      wk::Enable_Field_Item(D, Phase_Pattern_Group, k, contributes);
      if (contributes && first == 0) first = k;
    }
    wk::Set_Field_Choice(D, Phase_Pattern_Group, first);
    // The test of first guards the lookup, since pattern 0 has no record. The sign of Irf plays no
    // part in the comparison.
    const bool intensities = first > 0 && std::abs(dm::Phase_Pattern(Document(), f, first).Irf) ==
                                              dm::Reflection_Source::Integrated_Intensities;
    wk::Set_Field_Text(D, Profile_Button, intensities ? "Intensities" : "Profile");
    for (const int b : {Profile_Button, Shifts_Button, Further_Button}) wk::Enable_Field(D, b, first > 0);
    wk::Enable_Field(D, Microstructure_Button, first > 0 && !intensities);
    // Only the size of JBT tells the kind of phase here; the two profile matching kinds have the
    // Atoms button greyed.
    const int jbt = std::abs(dm::Phase(Document(), f).JBT);
    wk::Enable_Field(D, Atoms_Button,
                     jbt != dm::Phase_Job::Profile_Matching_Scale &&
                         jbt != dm::Phase_Job::Profile_Matching_Intensities);
  };
  show_phase(phases > 0 ? 1 : 0);
  // The message carries the identifier of the changed field in value. Fields not named here need
  // no action, as they are read on OK.
  const auto field_changed = [&](const wk::Message& m) {
    if (m.value == Pattern_Choice) {
      // The fields still show the old page, so they are saved under the old number before current
      // changes; the other order would put them into the wrong pattern.
      keep_page(current);
      current = wk::Field_Choice(D, Pattern_Choice);
      // The range test protects the index into pages, because fill_page does not check it.
      if (current >= 1 && current <= patterns) fill_page(current);
      show_page(current);
    } else if (m.value == Phase_Choice) {
      show_phase(wk::Field_Choice(D, Phase_Choice));
    } else if (m.value == Bragg_Box) {
      // Keeps the rule that IDUM has one source: while the box is checked, the combo box cannot be
      // used.
      wk::Enable_Field(D, Others, !wk::Field_Checked(D, Bragg_Box));
    }
  };
  // The first callback follows field changes and the second the buttons pressed; the value
  // returned is compared with OK below.
  const int button = Run_Dialog_Steps(D, field_changed, [&](int pressed) {
    if (pressed == Background_Button && current > 0) {
      const dm::Pattern_Record& r = dm::Pattern(Document(), current);
      const int nba = r.NBCKGD * (r.NBCKGD_Sign < 0 ? -1 : 1);
      // Codes above From_File and codes of -5 or less are edited as a list of points, so NBCKGD 6
      // with a negative sign, giving -6, opens the points dialog. The rest open the parameter
      // dialog, apart from Fourier_Filtered, which opens nothing.
      if (nba > dm::Background::From_File || nba <= -5)
        Dialog_Background_Points(current);
      else if (nba != dm::Background::Fourier_Filtered)
        Dialog_Background_Parameters(current);
      return;
    }
    // The phase page's buttons work on the phase on show and the pattern
    // chosen on its page.
    const int phase = wk::Field_Choice(D, Phase_Choice);
    // 0 stands for no pattern chosen, and the handlers below test for it before they use the
    // number.
    const int k = wk::Field_Choice(D, Phase_Pattern_Group);
    if (pressed == Profile_Button) {
      // The numbers are tested before the record is looked up. The same Irf test as in show_phase
      // decides here which of two dialogs the one button opens.
      if (phase > 0 && k > 0 &&
          std::abs(dm::Phase_Pattern(Document(), phase, k).Irf) ==
              dm::Reflection_Source::Integrated_Intensities)
        Dialog_Integrated_Intensities(phase, k);
      else if (phase > 0 && k > 0)
        Dialog_Profile_Parameters(phase, k);
      return;
    }
    if (pressed == Shifts_Button) {
      if (phase > 0 && k > 0) Dialog_Shift_Parameters(phase, k);
      return;
    }
    if (pressed == Microstructure_Button) {
      if (phase > 0 && k > 0) Dialog_Microstructure(phase, k);
      return;
    }
    // Works on the pattern on show, not on the one chosen on the phase page. With no pattern the
    // press runs on to the last test and ends there.
    if (pressed == Micro_Absorption_Button && current > 0) {
      Dialog_Micro_Absorption(current);
      return;
    }
    if (pressed == Vectors_Button) {
      if (phase > 0) Dialog_Propagation_Vectors(phase);
      return;
    }
    if (pressed == Further_Button) {
      if (phase > 0 && k > 0) Dialog_Further_Parameters(phase, k);
      return;
    }
    if (pressed == Instrumental_Button && current > 0) {
      Dialog_Instrumental_Parameters(current);
      return;
    }
    // Any button not dealt with above ends here, OK and Cancel among them.
    if (pressed != Atoms_Button) return;
    // std::abs does not give -1 for a job code, so -1 can mark that no phase is chosen.
    const int jbt = phase > 0 ? std::abs(dm::Phase(Document(), phase).JBT) : -1;
    namespace job = dm::Phase_Job;
    // Each kind of phase goes to the dialog for its kind of atoms; a job code not listed opens
    // nothing.
    switch (jbt) {
      case job::Crystal_Structure:
      case job::Profile_Matching_Scale: Dialog_Structure_Atoms(phase); break;
      case job::Magnetic: Dialog_Magnetic_Atoms(phase); break;
      case job::Rigid_Body: Dialog_Rigid_Atoms(phase); break;
      case job::Magnetic_Spherical: Dialog_Cone_Atoms(phase); break;
      case job::Symmetry_Modes: Dialog_Mode_Atoms(phase); break;
      case job::Nuclear_Magnetic: Dialog_Form_Factor_Atoms(phase); break;
      case job::Displacement_Modes: Dialog_Displacement_Atoms(phase); break;
      default: break;
    }
  });
  if (button == wk::OK_Button) {
    // The page on show has not been copied yet, since that happens only on a change of tab. It has
    // to be kept before the loop below writes the pages to the records.
    keep_page(current);
    g.NCY = static_cast<int>(wk::Field_Integer(D, Cycles));
    g.Eps = wk::Field_Real(D, Eps_Field);
    g.R_at = wk::Field_Real(D, R_At);
    g.R_an = wk::Field_Real(D, R_An);
    g.R_pr = wk::Field_Real(D, R_Pr);
    g.R_gl = wk::Field_Real(D, R_Gl);
    const int order = wk::Field_Choice(D, Ordering);
    // An IASG outside 0 and 1 set no button when the dialog was filled; if none has been chosen
    // since, it is left as it was.
    if (order > 0) g.IASG = order - 1;
    // The check box goes before the combo box, as code 3 is not among its items. With neither set,
    // IDUM keeps its value.
    if (wk::Field_Checked(D, Bragg_Box)) {
      g.IDUM = 3;
    } else if (wk::Field_Choice(D, Others) > 0) {
      g.IDUM = wk::Field_Choice(D, Others) - 1;
    }
    // pages has an element for each of these patterns, whether or not its tab was opened.
    for (int p = 1; p <= patterns; ++p) {
      dm::Pattern(Document(), p).IWGT = pages[p].weighting;
      dm::Pattern(Document(), p).ISTEP = pages[p].reduction;
    }
  }
  // Comes last because the values above are read from the fields of the loaded dialog.
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
