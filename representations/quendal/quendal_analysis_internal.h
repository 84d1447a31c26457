// What the sources of Quendal's analysis share: texts as its listings cut,
// pad and trim them.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "text_math/kit_text.h"

namespace Quendal {

inline std::string Trimmed(std::string_view t) { return std::string(ORBX_Kit::Trim(t)); }
inline std::string Right_Trimmed(std::string_view t) { return std::string(ORBX_Kit::Trim_Right(t)); }
inline std::string Padded(std::string_view t, std::size_t width) { return ORBX_Kit::Padded_To_Width(t, width); }
// The two characters of a k-point label that the listings show.
inline std::string Label2(std::string_view label) { return Padded(label, 2); }
// Rounding to the nearest integer, halves away from zero.
inline int Nint(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace Quendal

#include <complex>
#include <vector>

namespace Quendal {

struct Analysis_Data;
struct Irrep_Basis;

// The Fourier coefficients of every atom of site s as combinations of the
// basis functions of one irrep, their constants, and the block of lines
// for the refinement control file.
void Fourier_Expressions(const Analysis_Data& data, int s, const Irrep_Basis& ib);

// "(S1,S2,S3)" with a constant common to every term of the three texts
// taken out in front: " r0.u", "-r0.v", "0" give "r0.(u,-v,0)".
std::string Factor_Common_Constant(const std::string& s1, const std::string& s2, const std::string& s3);

// A basis function divided to readable numbers; magnitudes that are no
// integer then join the constants (each within 0.001 of one kept once).
void Normalise_Basis_Function(std::vector<std::complex<float>>& f, std::vector<float>& constants);

// The names of the real constants, "r0" .. "t9".
std::string Constant_Name(int m);  // 0-based

}  // namespace Quendal
