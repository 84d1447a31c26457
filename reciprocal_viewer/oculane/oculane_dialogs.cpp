// Oculane's settings dialogs of the resolution and of the 3D view's limits.
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "window_kit/window_kit.h"

namespace Oculane {

namespace {

namespace wk = Window_Kit;

wk::Field Button(int id, const char* text, int column) {
  wk::Field f{id, wk::Field_Kind::Push_Button, text, 9, column};
  f.closes = true;
  return f;
}

wk::Field Real_Field(int id, int row) {
  wk::Field f{id, wk::Field_Kind::Real, "", row, 1};
  f.decimals = 5;
  return f;
}

}  // namespace

int DIALOG_DMIN() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{Dmin_Dialog, "Resolution and Wavelength", {}, {}, wk::OK_Button};
  layout.fields = {{0, wk::Field_Kind::Label, "D_Min (Angstroms)", 0, 0},
                   Real_Field(D_Min, 0),
                   {0, wk::Field_Kind::Label, "D_Max (Angstroms)", 1, 0},
                   Real_Field(D_Max, 1),
                   {0, wk::Field_Kind::Label, "Wavelength", 2, 0},
                   Real_Field(Wavelength, 2),
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Field_Real(Dmin_Dialog, D_Min, s.D_min);
  wk::Set_Field_Real(Dmin_Dialog, D_Max, s.D_max);
  wk::Set_Field_Real(Dmin_Dialog, Wavelength, s.Wavelength);
  const float old = s.D_min;
  int status = -1;
  if (wk::Run_Dialog(Dmin_Dialog) == wk::OK_Button) {
    status = 0;
    const float d_min = wk::Field_Real(Dmin_Dialog, D_Min);
    // A resolution that is not a positive d-spacing would give no lattice
    // and divisions by zero: the old one stays.
    if (d_min > 0.0f) s.D_min = d_min;
    s.D_max = wk::Field_Real(Dmin_Dialog, D_Max);
    s.Wavelength = wk::Field_Real(Dmin_Dialog, Wavelength);
    if (s.D_min < old)
      for (auto& lim : s.XYZ_Limits) lim = {-1.0f / s.D_min, 1.0f / s.D_min};
  }
  wk::Unload_Dialog(Dmin_Dialog);
  return status;
}

int DIALOG_LIMITS_XYZ() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{Limits_Dialog, "XYZ Limits", {}, {}, wk::OK_Button};
  wk::Field grid{Limits_Grid, wk::Field_Kind::Grid, "", 1, 0, 1, 2};
  grid.lines = 3;
  grid.columns = {{"Minimum", wk::Cell_Kind::Real}, {"Maximum", wk::Cell_Kind::Real}};
  layout.fields = {{0, wk::Field_Kind::Label,
                    "Limits in reciprocal Angstroms along Cartesian XYZ axes.                "
                    "Default values:( -1/dmin, +1/dmin)",
                    0, 0, 1, 2},
                   grid,
                   {Default_Limits, wk::Field_Kind::Check_Box, "Default Values", 2, 0},
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Grid_Rows(Limits_Dialog, Limits_Grid, 3);
  static constexpr const char* Rows[] = {"X", "Y", "Z"};
  for (int r = 0; r < 3; ++r) {
    wk::Set_Grid_Row_Label(Limits_Dialog, Limits_Grid, r + 1, Rows[r]);
    for (int c = 0; c < 2; ++c)
      wk::Set_Cell_Real(Limits_Dialog, Limits_Grid, r + 1, c + 1,
                        s.XYZ_Limits[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  }
  int status = -1;
  if (wk::Run_Dialog(Limits_Dialog) == wk::OK_Button) {
    status = 0;
    if (wk::Field_Checked(Limits_Dialog, Default_Limits)) {
      for (auto& lim : s.XYZ_Limits) lim = {-1.0f / s.D_min, 1.0f / s.D_min};
    } else {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
          if (const auto v = wk::Cell_Real(Limits_Dialog, Limits_Grid, r + 1, c + 1))
            s.XYZ_Limits[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                static_cast<float>(*v);
    }
  }
  wk::Unload_Dialog(Limits_Dialog);
  return status;
}

}  // namespace Oculane
