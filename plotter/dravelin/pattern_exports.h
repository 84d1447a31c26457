// The pattern exports: the suite's free format (".dat", resampled by a
// cubic spline onto an equidistant grid) and the XY format with sigma
// (".xys", within an x range and less a straight background line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profile_list.h"

namespace Dravelin {

// Decimals of the ".dat" intensities for the largest value: 4 below 100,
// 3 below 1000, 2 below 10000, 1 from 10000 on and for negative maxima
// (the maximum rounded to the nearest integer).
int Dat_Decimals(float largest);
// The lines of the ".dat" file: the header (Xmin, step, Xmax, title) and
// Npts spline values, ten to a line.  Needs Npts >= 2.
std::vector<std::string> Dat_Lines(const Diffraction_Pattern& profile);
// The lines of the ".xys" file of the points with x_lo <= X <= x_hi,
// each less A X + B, sigma the square root of the variance (of the counts
// when the profile carries no variances).
std::vector<std::string> Xys_Lines(const Diffraction_Pattern& profile, std::string_view file_name,
                                   float x_lo, float x_hi, float a, float b);
// The name with the extension appended when it has no ".".
std::string With_Extension(std::string_view name, std::string_view extension);

}  // namespace Dravelin
