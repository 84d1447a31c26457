// The pattern record: allocation of its arrays and their release by kind.
#include <string>

#include "orbx_powder_data_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

// Without npts the count already in p is used. A count of zero or less sets the error flag and
// leaves the arrays as they were, but p.Npts keeps the refused value. Success does not clear an
// earlier error, so a caller that tests Pattern_Error afterwards must reset it first, as
// Merge_Patterns does.
void Allocate_Pattern_Arrays(Diffraction_Pattern& p, std::optional<int> npts) {
  if (npts) p.Npts = *npts;
  if (p.Npts <= 0) {
    Pattern_Error = true;
    Pattern_Error_Message = " Attempt to allocate Diffraction_Pattern with 0-dimension ";
    return;
  }
  const auto n = static_cast<std::size_t>(p.Npts);
  // assign() gives arrays of exactly n elements whatever they held before.
  p.Y.assign(n, 0.0f);
  p.Has_Y = p.Alloc_Y = true;
  p.Ycalc.assign(n, 0.0f);
  p.Has_Ycalc = p.Alloc_Ycalc = true;
  p.Bgr.assign(n, 0.0f);
  p.Has_Bgr = p.Alloc_Bgr = true;
  p.X.assign(n, 0.0f);
  p.Alloc_X = true;
  p.Sigma.assign(n, 0.0f);
  p.Has_Sigma = p.Alloc_Sigma = true;
  p.Istat.assign(n, 1);
  p.Alloc_Istat = true;
  p.Ncount.assign(n, 0);
}

namespace {

template <class T>
void release(std::vector<T>& v) {
  // The swap hands the storage to a temporary that frees it; clear() would keep the capacity.
  std::vector<T>().swap(v);
}

void release_ycalc(Diffraction_Pattern& p) {
  release(p.Ycalc);
  p.Has_Ycalc = p.Alloc_Ycalc = false;
}
void release_bgr(Diffraction_Pattern& p) {
  release(p.Bgr);
  p.Has_Bgr = p.Alloc_Bgr = false;
}
void release_sigma(Diffraction_Pattern& p) {
  release(p.Sigma);
  p.Has_Sigma = p.Alloc_Sigma = false;
}
void release_istat(Diffraction_Pattern& p) {
  release(p.Istat);
  p.Alloc_Istat = false;
}

}  // namespace

// The kind is compared in upper case, and one that matches no branch releases nothing. X, Y and
// Ncount survive every kind; DATAS differs from DATA only in keeping Sigma.
void Set_Pattern_Kind(Diffraction_Pattern& p, std::string_view kind) {
  const std::string k = Detail::Field(ORBX_Text::Upper_Case_Copy(kind), std::string::npos);
  if (k == "DATA") {
    release_ycalc(p);
    release_bgr(p);
    release_sigma(p);
    release_istat(p);
  } else if (k == "DATAS") {
    release_ycalc(p);
    release_bgr(p);
    release_istat(p);
  } else if (k == "RIETV") {
    release_istat(p);
  } else if (k == "GRAPH") {
    release_ycalc(p);
    release_bgr(p);
  }
}

}  // namespace ORBX_Powder_Data
