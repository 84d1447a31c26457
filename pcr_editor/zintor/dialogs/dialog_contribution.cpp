// The contribution of a phase to each pattern: whether it contributes, the
// radiation and kind of calculation, the peak shape, the source of its
// reflections and the special weighting and rejection values.
//
// One page per pattern; the controls of page p are numbered by the first
// page's numbers plus 1000 (p - 1), as one dialog holds the seven pages.
// A page is stored when it is left for another, and the page entered is
// filled again from the records (the special-values flag is the phase's,
// shared by the pages); OK stores every page, Cancel only drops the edits
// of the page on show.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
using K = wk::Field_Kind;
constexpr int D = Contribution_Dialog, Pages = 7;
constexpr int Contributes = 1300, Kind = 1301, Shape = 1307, Codefil = 1286, Reflections = 1308,
              More_Box = 1568, Brind = 1309, Rmua = 1313, Rmub = 1314, Rmuc = 1315,
              Rmub_Label = 1317, Rmuc_Label = 1318, Shape_Box = 1321, Intensities_Box = 1322;
// Jtyp by button of the Kind group: button b stands for entry b - 1, so button 4, "Pattern
// Calculation (X-Ray)", is Jtyp 2. The order must stay that of the group's items in
// Contribution_Layout, because filling looks a value up here and storing reads it back by
// position.
constexpr std::array<int, 6> Jtyp_Of_Button = {0, 1, -1, 2, 3, -3};
constexpr std::array<int, 13> Npr_Of_Position = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// Irf by position in the reflection list, read in both directions like the table of Jtyp: Irf 0 is
// the first entry, Irf -1 the second and Irf 4 the sixth, which the rules below test as choice 6.
constexpr std::array<int, 6> Irf_Of_Position = {0, -1, 1, 2, 3, 4};
constexpr const char* Rmub_Text = "Factor for excluding reflections [  I < Factor * Sigma(I) ]:";
constexpr const char* Rmuc_Text = "Weights are divided by reduced Chi**2 of precedent cycle:";

// Id(1308, 3) is 3308. The base numbers lie between 1286 and 1568, so those of two pages never
// meet and the page can be worked out again from a number. A new base number must stay between
// 1000 and 1999 for that to hold.
int Id(int base, int p) { return base + 1000 * (p - 1); }

// Builds all seven pages whatever the number of patterns; the caller disables those beyond it once
// the dialog is loaded. The phase number h goes into the caption only.
wk::Dialog_Layout Contribution_Layout(int h) {
  std::vector<wk::Field> f;
  for (int p = 1; p <= Pages; ++p) {
    // The helpers take p by reference from the loop, so each control gets the page of the current
    // turn and that page's number.
    const auto label = [&](int id, const char* text, int row) {
      return wk::Field{.id = Id(id, p), .kind = K::Label, .text = text, .row = row, .page = p};
    };
    const auto real = [&](int id, int row) {
      return wk::Field{.id = Id(id, p), .kind = K::Real, .row = row, .column = 1, .page = p,
                       .decimals = 3};
    };
    // A frame across both columns round the fields of its rows.
    const auto frame = [&](int id, const char* title, int row, int rows) {
      return wk::Field{.id = Id(id, p),
                       .kind = K::Group_Box,
                       .text = title,
                       .row = row,
                       .row_span = rows,
                       .column_span = 2,
                       .page = p};
    };
    f.push_back({.id = Id(Contributes, p), .kind = K::Check_Box,
                 .text = "Current Phase contributes to the pattern", .row = 0, .column_span = 2,
                 .page = p});
    f.push_back({.id = Id(Kind, p),
                 .kind = K::Radio_Group,
                 .text = "Type of Pattern",
                 .row = 1,
                 .column_span = 2,
                 .page = p,
                 .items = {"X-Ray", "Neutron (Constant Wavelength)", "Neutron (T.O.F)",
                           "Pattern Calculation (X-Ray)",
                           "Pattern Calculation (Neutron - Constant Wavelength)",
                           "Pattern Calculation (Neutron - T.O.F.)"},
                 .item_notes = {"", "Nuclear and Magnetic", "Nuclear and Magnetic"}});
    f.push_back(frame(Shape_Box, "Peak Shape", 2, 2));
    f.push_back({.id = Id(Shape, p), .kind = K::Combo_Box, .row = 2, .column_span = 2, .page = p,
                 .items = {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian",
                           "Modified 2 Lorentzian", "Numerical profile", "Pearson VII",
                           "Pseudo-Voigt", "Pseudo-Voigt * Axial divergence asymmetry",
                           "Split pseudo-Voigt",
                           "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                           "Tripled pseudo-Voigt", "T.O.F. p-Voigt * B-t-B exponentials",
                           "T.O.F. p-Voigt * B-t-B exponentials (TOF written versus d-spacing)",
                           "T.O.F. Ikeda-Carpenter * p-Voigt"}});
    f.push_back({.id = Id(Codefil, p), .kind = K::Radio_Group, .row = 3, .column_span = 2,
                 .page = p, .items = {"Codefil.shp", "Global.shp"}});
    // Six rows from row 4, so the frame takes in rows 4 to 9. Another row of values needs a larger
    // span here and moves the buttons down from row 10.
    f.push_back(frame(Intensities_Box, "Intensities", 4, 6));
    f.push_back(label(1319, "Reflection list:", 4));
    f.push_back({.id = Id(Reflections, p), .kind = K::Combo_Box, .row = 4, .column = 1, .page = p,
                 .items = {"Automatically generated from the Space Group symbol",
                           "Satellite reflections are generated automatically from Space group "
                           "symbol",
                           "H,K,L,Mult (read from CODFILn.HKL)",
                           "H,K,L,Mult,Intensity (read from CODFILn.HKL)",
                           "H,K,L,Mult, Freal, Fimag (read from CODFILn.HKL)",
                           "Integrated Intensities"}});
    f.push_back({.id = Id(More_Box, p), .kind = K::Check_Box,
                 .text = "Use special control of parameters for peak overlap, rejected "
                         "reflections for current phase",
                 .row = 5, .column_span = 2, .page = p});
    f.push_back(label(1320, "Brindley coefficient:", 6));
    f.push_back(real(Brind, 6));
    f.push_back(label(1316, "Global weight of the integrated intensity data vs profile data:", 7));
    f.push_back(real(Rmua, 7));
    // This label and the one of Rmuc have named numbers because Reflections_Rule rewrites their
    // texts; the other labels stay as built.
    f.push_back(label(Rmub_Label, Rmub_Text, 8));
    f.push_back(real(Rmub, 8));
    f.push_back(label(Rmuc_Label, Rmuc_Text, 9));
    f.push_back(real(Rmuc, 9));
  }
  // The two buttons carry no page and no offset of a thousand: one pair serves the whole dialog.
  f.push_back({.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 10});
  f.push_back({.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 10,
               .column = 1});
  char caption[64];
  // The fixed text takes 43 characters and the longest int 11, so the caption fits the buffer.
  std::snprintf(caption, sizeof caption, "Pattern Contribution Information for Phase %3d", h);
  std::vector<std::string> pages;
  for (int p = 1; p <= Pages; ++p) pages.push_back("Pattern " + std::to_string(p));
  return {.id = D, .title = caption, .pages = pages, .fields = std::move(f),
          .default_button = wk::OK_Button};
}

// Opens or closes the fields that hang on the contribution box. The box itself is not among them,
// so that a page switched off can be switched on again.
void Enable_Page(int p, bool on) {
  for (const int base : {Kind, Shape, Codefil, Reflections, Brind, Rmua, Rmub, Rmuc})
    wk::Enable_Field(D, Id(base, p), on);
}

// The rules of the shape and reflection lists on a contributing page.
void Shape_Rule(int p) {
  // Position 5 is "Numerical profile", Npr 8 in Npr_Of_Position; with any other shape the choice
  // of shape file is closed.
  wk::Enable_Field(D, Id(Codefil, p), wk::Field_Choice(D, Id(Shape, p)) == 5);
}
// Goes by the list as it stands on the page, not by the stored Irf, so it also follows a choice
// that has not been stored yet. The phase record is needed only for the cluster texts.
void Reflections_Rule(int h, int p) {
  const dm::Phase_Record& ph = dm::Phase(Document(), h);
  if (wk::Field_Choice(D, Id(Reflections, p)) == 6) {
    wk::Enable_Field(D, Id(Rmua, p), true);
    wk::Set_Field_Text(D, Id(Rmub_Label, p), "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
    wk::Set_Field_Text(D, Id(Rmuc_Label, p), "Weights are divide by reduced Chi**2 of precedent cycle: ");
  } else {
    wk::Enable_Field(D, Id(Rmua, p), false);
    // The job counts with either sign. For other phases the two labels keep the text they have.
    if (ph.Jvi == 11 && std::abs(ph.JBT) == dm::Phase_Job::Profile_Matching_Scale) {
      wk::Set_Field_Text(D, Id(Rmub_Label, p), " Reflections on same cluster: Condition I");
      wk::Set_Field_Text(D, Id(Rmuc_Label, p), " Reflections on same cluster: Condition II");
    }
  }
}

void Fill_Contribution_Page(int h, int p) {
  const dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), h, p);
  const dm::Phase_Record& ph = dm::Phase(Document(), h);
  wk::Set_Field_Checked(D, Id(Contributes, p), pp.Phase_Contributes != 0);
  // Only the cleared box is shown for such a page; the other values of the record are not read
  // into the fields.
  if (pp.Phase_Contributes == 0) {
    Enable_Page(p, false);
    return;
  }
  // The result of Choice_Of serves as a position counted from one, and zero as "not in the table",
  // which leaves the choice as it stands. Jtyp 3 gives button 5.
  if (const int b = Choice_Of(Jtyp_Of_Button, pp.Jtyp)) wk::Set_Field_Choice(D, Id(Kind, p), b);
  wk::Set_Field_Choice(D, Id(Codefil, p), 1);
  if (const int s = Choice_Of(Npr_Of_Position, pp.Npr)) wk::Set_Field_Choice(D, Id(Shape, p), s);
  // Has to follow the setting of the shape list, as the rule reads the choice from the field.
  Shape_Rule(p);
  // The list has one entry for both integrated sources, so the partial one is shown as "Integrated
  // Intensities".
  const int irf = pp.Irf == dm::Reflection_Source::Integrated_Partial_Sf
                      ? dm::Reflection_Source::Integrated_Intensities
                      : pp.Irf;
  if (const int r = Choice_Of(Irf_Of_Position, irf)) wk::Set_Field_Choice(D, Id(Reflections, p), r);
  if (ph.More != 0) {
    wk::Set_Field_Checked(D, Id(More_Box, p), true);
    wk::Set_Field_Real(D, Id(Brind, p), pp.Brind);
    if (irf == dm::Reflection_Source::Integrated_Intensities) {
      wk::Set_Field_Real(D, Id(Rmua, p), pp.RMua);
    } else {
      wk::Enable_Field(D, Id(Rmua, p), false);
      // The list already shows the record's source here, so the rule can put the cluster texts on
      // the labels.
      Reflections_Rule(h, p);
    }
    wk::Set_Field_Real(D, Id(Rmub, p), pp.RMub);
    wk::Set_Field_Real(D, Id(Rmuc, p), pp.RMuc);
  } else {
    wk::Set_Field_Checked(D, Id(More_Box, p), false);
    for (const int base : {Brind, Rmua, Rmub, Rmuc}) wk::Enable_Field(D, Id(base, p), false);
  }
}

// The reverse of Fill_Contribution_Page: positions become codes through the same tables, and the
// values go into the records of the phase and the pattern.
void Store_Contribution_Page(int h, int p) {
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), h, p);
  dm::Phase_Record& ph = dm::Phase(Document(), h);
  pp.Phase_Contributes = wk::Field_Checked(D, Id(Contributes, p)) ? 1 : 0;
  // A pattern taken out of the phase keeps its former codes and values in the record; only the
  // flag changes.
  if (pp.Phase_Contributes == 0) return;
  const int b = wk::Field_Choice(D, Id(Kind, p));
  // A choice of 0, nothing chosen, would index before the table; the record then keeps its code.
  // The same holds for the two lists below.
  if (b >= 1 && b <= 6) pp.Jtyp = Jtyp_Of_Button[static_cast<std::size_t>(b - 1)];
  const int s = wk::Field_Choice(D, Id(Shape, p));
  if (s >= 1 && s <= 13) pp.Npr = Npr_Of_Position[static_cast<std::size_t>(s - 1)];
  const int r = wk::Field_Choice(D, Id(Reflections, p));
  if (r >= 1 && r <= 6) pp.Irf = Irf_Of_Position[static_cast<std::size_t>(r - 1)];
  if (wk::Field_Checked(D, Id(More_Box, p))) {
    ph.More = 1;
    pp.Brind = wk::Field_Real(D, Id(Brind, p));
    // Tests the Irf written just above, so the reflection list must be stored first. With another
    // source RMua keeps its old value.
    if (pp.Irf == dm::Reflection_Source::Integrated_Intensities)
      pp.RMua = wk::Field_Real(D, Id(Rmua, p));
    pp.RMub = wk::Field_Real(D, Id(Rmub, p));
    pp.RMuc = wk::Field_Real(D, Id(Rmuc, p));
  } else {
    // Only the flag is cleared; Brind, RMua, RMub and RMuc stay in the record.
    ph.More = 0;
  }
}

}  // namespace

void Dialog_Pattern_Contribution(int h) {
  // Keeps the loops below within the pages that exist, whatever NPATT holds.
  const int npat = std::clamp(dm::Global(Document()).NPATT, 0, Pages);
  Load_Dialog_With_Help(Contribution_Layout(h));
  for (int p = npat + 1; p <= Pages; ++p) {
    wk::Enable_Dialog_Page(D, p, false);
    wk::Enable_Field(D, Id(Contributes, p), false);
    wk::Enable_Field(D, Id(More_Box, p), false);
    Enable_Page(p, false);
  }
  // X-rays and the first shape file stand chosen on every page; a page
  // the phase does not contribute to keeps them, as its filling shows
  // nothing of its records.
  for (int p = 1; p <= Pages; ++p)
    for (const int base : {Kind, Codefil}) wk::Set_Field_Choice(D, Id(base, p), 1);
  // Every usable page is filled before the dialog runs, because OK stores them all, also those the
  // user never opened.
  for (int p = 1; p <= npat; ++p) Fill_Contribution_Page(h, p);
  wk::Set_Dialog_Page(D, 1);
  // A page is stored as it is left and filled as it is entered, so that
  // Cancel drops only the page on show.
  int on_show = 1;
  // Asked for only after page 1 is set, so that on_show already agrees with the page on show when
  // the first change arrives.
  wk::Send_Page_Changes(D, true);
  const auto changed = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Page_Changed) {
      // The message carries the page entered, so the page left is known only from on_show and must
      // be stored before that is overwritten.
      if (on_show <= npat) Store_Contribution_Page(h, on_show);
      on_show = m.value;
      if (on_show >= 1 && on_show <= npat) Fill_Contribution_Page(h, on_show);
      return;
    }
    // Undoes Id: control 3308 gives 2308 / 1000 + 1 = 3 by whole-number division, and base 3308 -
    // 2000 = 1308, the reflection list of page 3.
    const int p = (m.value - 1000) / 1000 + 1;
    if (p < 1 || p > npat) return;
    const int base = m.value - 1000 * (p - 1);
    if (base == Shape) Shape_Rule(p);
    if (base == Reflections) Reflections_Rule(h, p);
    if (base == More_Box) {
      const bool on = wk::Field_Checked(D, m.value);
      if (!on) ORBX_Messages::Show_Info_Box("Disabling this option could be affect other options. See the manual");
      for (const int b : {Brind, Rmub, Rmuc}) wk::Enable_Field(D, Id(b, p), on);
      // Rmua needs both the special values switched on and "Integrated Intensities" chosen, so it
      // is kept out of the loop above.
      wk::Enable_Field(D, Id(Rmua, p), on && wk::Field_Choice(D, Id(Reflections, p)) == 6);
    }
    if (base == Contributes) {
      const bool on = wk::Field_Checked(D, m.value);
      // Opens all fields of the page at once; the two rules must come after it to close again
      // those that the shape and the reflection source do not allow.
      Enable_Page(p, on);
      if (on) {
        Shape_Rule(p);
        Reflections_Rule(h, p);
      }
    }
  };
  if (Run_Dialog_Steps(D, changed, [](int) {}) == wk::OK_Button)
    for (int p = 1; p <= npat; ++p) Store_Contribution_Page(h, p);
  wk::Send_Page_Changes(D, false);
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
