// The profile list and its record operations.
#include "profile_list.h"

#include <utility>

#include "fit_selection.h"
#include "preferences.h"

namespace Dravelin {

// Holds the one list of loaded profiles and the operations that reset, copy, sort and clear its
// entries. The list is created at the first call of List and shared by the callers from then on. A
// pattern and its companion belong together by index, so sorting exchanges both. Sorting can move
// the entry read from a profile file, and Recompute_Prf_Active then has to find it again.
Profile_List& List() {
  static Profile_List list;
  return list;
}

void Profile_Reset(Diffraction_Pattern& p) {
  p.Title.clear();
  p.Scat_Var.clear();
  p.Npts = 0;
  p.Xmin = p.Xmax = p.Ymin = p.Ymax = 0.0f;
  p.Lambda1 = p.Lambda2 = p.Lambda_Ratio = 0.0f;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<float>().swap(p.X);
  std::vector<float>().swap(p.Y);
  std::vector<float>().swap(p.Ycalc);
  std::vector<float>().swap(p.Sigma);
  std::vector<float>().swap(p.Bgr);
  p.Alloc_X = false;
  p.Alloc_Y = p.Has_Y = false;
  p.Alloc_Ycalc = p.Has_Ycalc = false;
  p.Alloc_Bgr = p.Has_Bgr = false;
  p.Alloc_Sigma = p.Has_Sigma = false;
}

void Companion_Reset(Profile_Companion& c) { c = Profile_Companion{}; }

void Profile_Copy(const Diffraction_Pattern& source, Diffraction_Pattern& target) {
  if (&source != &target) target = source;
}

void Profile_Companion_Copy(const Profile_Companion& source, Profile_Companion& target) {
  if (&source != &target) target = source;
}

void Resize_Profile_Arrays(Diffraction_Pattern& p) {
  const auto n = static_cast<std::size_t>(std::max(p.Npts, 0));
  if (p.Alloc_X) p.X.resize(n, 0.0f);
  if (p.Alloc_Y) p.Y.resize(n, 0.0f);
  if (p.Alloc_Ycalc) p.Ycalc.resize(n, 0.0f);
}

void Empty_Reflections(Profile_Companion& c) {
  c.Refl_Code.clear();
  c.Refl_Phase.clear();
  c.Refl_Pos.clear();
  c.Refl_Label.clear();
  // Set although the arrays are empty: it tells "allocated with no reflections" from "not
  // allocated".
  c.Refl_Allocated = true;
}

void Sort_Profiles_By_Key(int order, std::vector<float>& keys) {
  Profile_List& l = List();
  const int n = std::min<int>(l.nperfiles, static_cast<int>(keys.size()));
  if (order != 1 && order != 2) return;
  // keys[j] belongs to entry j + 1. With order 1, keys 30, 10, 20 become 10, 20, 30 in the first
  // pass. Equal keys are not exchanged, which keeps the sort stable.
  for (int pass = 0; pass < n; ++pass)
    for (int j = 0; j + 1 < n; ++j) {
      const bool exchange = order == 1 ? keys[j] > keys[j + 1] : keys[j + 1] > keys[j];
      if (!exchange) continue;
      std::swap(l.Profiles[j + 1], l.Profiles[j + 2]);
      std::swap(l.Companions[j + 1], l.Companions[j + 2]);
      std::swap(keys[j], keys[j + 1]);
    }
}

void Reset_All_Profiles() {
  Profile_List& l = List();
  for (int k = 0; k <= Profile_Capacity; ++k) {
    if (!l.Profiles[k].X.empty() || !l.Profiles[k].Title.empty()) l.Profiles[k] = {};
    Companion_Reset(l.Companions[k]);
  }
  l.Rietveld_Flags.assign(Profile_Capacity + 1, false);
  l.Profile_Shown.assign(Profile_Capacity + 1, true);
  l.nperfiles = 0;
  l.Uniform_Profiles = false;
  l.Prf_In_Memory = false;
  l.ProfilePRFactive = 0;
  l.X_Space_Name = "----";
  l.Correct_Efficiency = false;
  l.Last_Shift_X = l.Last_Shift_Y = 0;
  Preferences().QuickView_Show_Refl = true;
  Generated_Reflections().N_Refl = 0;
}

// Has to run again whenever entries move or go, since ProfilePRFactive is a position.
void Recompute_Prf_Active() {
  Profile_List& l = List();
  l.Prf_In_Memory = false;
  l.ProfilePRFactive = 0;
  for (int k = 1; k <= l.nperfiles; ++k)
    if (l.Companions[k].File_Kind == "PRF" || l.Companions[k].File_Kind == "MONO") {
      l.ProfilePRFactive = k;
      l.Prf_In_Memory = true;
      return;
    }
}

}  // namespace Dravelin
