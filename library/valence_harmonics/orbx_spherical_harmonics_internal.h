// What the sources of ORBX_Spherical_Harmonics share.
#pragma once

#include "valence_harmonics/orbx_spherical_harmonics.h"

namespace ORBX_Spherical_Harmonics::Internal {

using Error = ORBX_Kit::Module_Error<Err_Harmonics, Err_Harmonics_Mess>;

// sqrt((2l + 1)/(2 pi) (l - m)!/(l + m)!) for m > 0, sqrt((2l + 1)/(4 pi))
// for m = 0, in double precision.
double Normalisation(int l, int m);

}  // namespace ORBX_Spherical_Harmonics::Internal
