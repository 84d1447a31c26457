// The clicks of the calculation mode: the peak list of the peak search,
// the background points and the peaks given to the profile fitting with
// the range they fit.  The peaks and points belong to profile 1.
#pragma once

namespace Dravelin {

// One click on the peak list: inserted (kept in order of position) or the
// first within 1 % of the view's x span removed, by the edit flags.
void Edit_Peak(float x, float y, bool insert, bool remove);
// One click on the background points (kept in order of x): appended, or
// the first within 1 % of both of the view's spans removed.
void Edit_Background_Point(float x, float y, bool insert, bool remove);
// One click on the fitting selection: the two range points first, then
// peaks inside the range added or (within 0.1 % of its width) removed.
void Select_Fit_Peak(float x, float y, bool time_of_flight);

}  // namespace Dravelin
