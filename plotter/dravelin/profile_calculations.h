// Calculations over the loaded profiles that need no window: the five-point
// and Fourier smoothing, sum, average and difference into a new profile,
// multiplying and shifting with the run's totals, and the efficiency file
// (point number, x shift, efficiency) that the Fourier filter and the
// multiply dialog write and the efficiency correction reads.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "profile_list.h"

namespace Dravelin {

inline constexpr const char* Efficiency_File = "dravelin-2006.eff";

// One pass of the five-point quadratic filter over values[0], values[stride],
// ... (n of them); the two values at each end keep theirs; fewer than 5
// values are left alone.
void Smooth_Real_Array(float* values, int n, int stride = 1);
inline void Smooth_Real_Array(std::span<float> values) {
  Smooth_Real_Array(values.data(), static_cast<int>(values.size()));
}

// The transform length L of the Fourier filter for n points and window w
// (the smallest power of two with 2L >= int(2n + 2w)), and the weights
// g(0..L/2) of its frequencies.
int Fourier_Length(int n, float window);
std::vector<double> Fourier_Weights(int length, float window);
// Fourier low-pass of values[0..n-1] in place; the end points take their
// smoothed neighbours' values.  Fewer than 3 points are left alone.
void Fourier_Smooth_Array(float* values, int n, float window);

// Kinds the calculations refuse or accept.
bool Prf_Kind(const Profile_Companion& c);            // "PRF" or "MONO"
bool Data_Or_Smoothed(const Profile_Companion& c);    // "DATA" or "SMOO"

// Appends a copy of profile `source` at nperfiles + 1: its position, or 0
// when the list is full (message Capacity_Message).
int Append_Result_Profile(int source, std::string& message);
// The stored y minimum and maximum from the y values (an empty profile the
// empty range).
void Y_Range_From_Points(Diffraction_Pattern& p);

// The sum (average = false) or the average of the profiles at `selected`
// (list positions in list order) appended as a new profile.
// Status 0, or -1 with the message; the list is unchanged on failure.
void Sum_Average_Selected(const std::vector<int>& selected, bool average, int& status,
                          std::string& message);
// Profile a minus profile b appended as a new profile; status as above.
void Difference_Of(int a, int b, int& status, std::string& message);

// Totals of the shifts and multipliers applied per position during the run.
struct Shift_Totals {
  std::vector<float> Total_X_Shift = std::vector<float>(Profile_Capacity + 1, 0.0f);
  std::vector<float> Total_Y_Multiplier = std::vector<float>(Profile_Capacity + 1, 1.0f);
};
Shift_Totals& Totals();
// Shift x by s and multiply y (and its stored extremes) by f for profile k,
// adding to the totals of position k.
void Shift_Multiply_Profile(int k, float s, float f);
// The lines (I5,2F14.5) of the efficiency file saving the totals of
// positions 1..rows.
std::vector<std::string> Totals_Lines(int rows);
std::string Efficiency_Line(int point, float shift, float efficiency);

// Reads the efficiency file free-format into shift[k-1], efficiency[k-1]
// for k = 1..N (N = the arrays' size): reading stops at the end of the file
// or at a record that cannot be read.  A point number outside 1..N is
// refused with the file and line; a file that cannot be opened gives
// "ERROR opening the file " + its name.  Status 0 or -1 with the message.
void Read_Efficiency_File(const std::string& file_name, std::vector<float>& shift,
                          std::vector<float>& efficiency, int& status, std::string& message);
// The same over the file's lines (file_name only names it in messages).
void Read_Efficiency_Lines(std::span<const std::string> lines, const std::string& file_name,
                           std::vector<float>& shift, std::vector<float>& efficiency, int& status,
                           std::string& message);
// The correction with arrays read as above: efficiencies below 1e-4 count
// as 1, then every profile's x(i) += shift(i) and y(i) /= efficiency(i).
void Apply_Efficiency(std::vector<float> shift, std::vector<float> efficiency);

}  // namespace Dravelin
