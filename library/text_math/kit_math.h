// The library's kit of mathematical constants: pi, its multiples and the
// conversions between degrees and radians, in double and single precision.
//
// Every area takes these instead of a literal of its own.  The single-
// precision values are the doubles rounded once to float; they equal the
// float literals the formulas were first written with (3.1415927f,
// 57.29578f, 0.017453292f, 6.2831853f, 12.566371f), so single-precision
// results are unchanged to the last bit.
#pragma once

#include <numbers>

namespace ORBX_Kit {

inline constexpr double Pi = std::numbers::pi;
inline constexpr double Two_Pi = 2.0 * Pi;
inline constexpr double Four_Pi = 4.0 * Pi;
inline constexpr double Sqrt_Pi = 1.7724538509055159;  // sqrt(pi), to the last bit
inline constexpr double Degrees_To_Radians = Pi / 180.0;
inline constexpr double Radians_To_Degrees = 180.0 / Pi;

inline constexpr float Pi_sp = static_cast<float>(Pi);
inline constexpr float Half_Pi_sp = static_cast<float>(Pi / 2.0);
inline constexpr float Two_Pi_sp = static_cast<float>(Two_Pi);
inline constexpr float Four_Pi_sp = static_cast<float>(Four_Pi);
inline constexpr float Degrees_To_Radians_sp = static_cast<float>(Degrees_To_Radians);
inline constexpr float Radians_To_Degrees_sp = static_cast<float>(Radians_To_Degrees);

// The float literals these replace, to the last bit.
static_assert(Pi_sp == 3.1415927f && Two_Pi_sp == 6.2831853f && Four_Pi_sp == 12.566371f);
static_assert(Half_Pi_sp == 1.5707964f && Radians_To_Degrees_sp == 57.29578f);
static_assert(Degrees_To_Radians_sp == 0.017453292f && Degrees_To_Radians == 0.017453292519943295);
static_assert(Radians_To_Degrees == 57.29577951308232 && Four_Pi == 12.566370614359172);

}  // namespace ORBX_Kit
