// Local axes from atom information, the orthonormal frame of two vectors,
// and the limits of refined cell parameters turned into limits of the
// reciprocal metric coefficients.
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// Below this length a vector gives no direction.
constexpr float Degenerate_Length = 1.0e-7f;
constexpr double Degenerate_Length_dp = 1.0e-7;
constexpr std::size_t Info_Word_Width = 6;
constexpr int Info_Words = 6;
constexpr int Cell_Parameters = 6;
constexpr int First_Cell_Slot = 6;

using Double3 = ORBX_Vector_Algebra::Double_Vector3;

template <class T>
T Length(const std::array<T, 3>& v) {
  return std::sqrt(ORBX_Kit::Dot(v, v));
}

// Each component divided by the length itself (multiplying by its inverse
// rounds differently).
template <class T>
std::array<T, 3> Divided(const std::array<T, 3>& v, T length) {
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The Cartesian vector from one point to another (fractional coordinates).
Double3 Cartesian_Step(const ORBX_Cell::Mat3& m, const Vector3& from, const Vector3& to) {
  const Double3 step = {static_cast<double>(to[0]) - from[0], static_cast<double>(to[1]) - from[1],
                        static_cast<double>(to[2]) - from[2]};
  return ORBX_Kit::Product(m, step);
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return ORBX_Vector_Algebra::Vector_Cross_Product(a, b);
}

bool Read_Axis(const std::string& word, int& axis) {
  return !word.empty() && Format_IO::Read_List(word, axis) == 0;
}

}  // namespace

void Orthonormal_Frame(Vector3& u, Vector3& v, Vector3& w, int& flag) {
  const float lu = Length(u);
  if (lu < Degenerate_Length) {
    flag = 1;
    return;
  }
  u = Divided(u, lu);
  flag = 0;
  const Vector3 t = Cross(u, v);
  const float lt = Length(t);
  if (lt < Degenerate_Length) {
    w = t;
    flag = 1;
    return;
  }
  w = Divided(t, lt);
  v = Cross(w, u);
}

void Local_Axes_From_Atoms(Data_Model::Engine_Records& R, int atoms_before, int phase,
                           std::string_view line, Matrix3& matrix) {
  matrix = ORBX_Kit::Identity3<float>();
  std::vector<std::string> words(Info_Words);
  int n = 0;
  ORBX_Text::Split_Words_Quoted(line, words, n);
  for (std::string& w : words) w = ORBX_Kit::Cut_Text(w, Info_Word_Width);
  const auto unusable = [&] {
    matrix = ORBX_Kit::Identity3<float>();
    Put(Listing_Unit, "(/,A)",
        "  => WARNING! The given atom information cannot be used for calculating the rotation "
        "matrix");
    Put(Listing_Unit, "(A,/)",
        "     The input line is:" + std::string(ORBX_Kit::Trim_Right(line)) +
            " -> The rotation matrix is fixed to be the unit matrix");
  };
  int a = 0, b = 0;
  if (n < Info_Words || !Read_Axis(words[0], a) || !Read_Axis(words[1], b) || a < 1 || a > 3 ||
      b < 1 || b > 3 || a == b)
    return unusable();
  const int c = 6 - a - b;
  // The text leaves a label of no atom undefined; such a line cannot give
  // a frame.
  std::array<Vector3, 4> p{};
  for (int q = 0; q < 4; ++q) {
    const std::string_view label = ORBX_Kit::Trim(words[static_cast<std::size_t>(q + 2)]);
    bool found = false;
    for (int i = 1; i <= Phase(R, phase).Nat && !found; ++i) {
      const Atom_Param_Record& at = Atom(R, atoms_before + i);
      if (ORBX_Kit::Trim(at.Atom_Label) != label) continue;
      p[static_cast<std::size_t>(q)] = {at.Atom_Values[1], at.Atom_Values[2], at.Atom_Values[3]};
      found = true;
    }
    if (!found) return unusable();
  }
  // The frame is built in double precision: two pairs along one line then
  // leave a cross product of rounding size only, far below the degenerate
  // length, whatever the cell.
  const auto& m = Phase(R, phase).Phase_Cell.Cr_Orth_cel;
  const Double3 d = Cartesian_Step(m, p[0], p[1]);
  const Double3 e = Cartesian_Step(m, p[2], p[3]);
  const double ld = Length(d);
  if (ld < Degenerate_Length_dp) return unusable();
  const Double3 u = Divided(d, ld);
  Double3 w = ORBX_Vector_Algebra::Vector_Cross_Product_dp(u, e);
  const double lw = Length(w);
  if (lw < Degenerate_Length_dp) return unusable();
  w = Divided(w, lw);
  const Double3 v = ORBX_Vector_Algebra::Vector_Cross_Product_dp(w, u);
  for (std::size_t i = 0; i < 3; ++i) {
    matrix[i][static_cast<std::size_t>(a - 1)] = static_cast<float>(u[i]);
    matrix[i][static_cast<std::size_t>(b - 1)] = static_cast<float>(v[i]);
    matrix[i][static_cast<std::size_t>(c - 1)] = static_cast<float>(w[i]);
  }
}

void Local_Axes_From_Atoms(int atoms_before, int phase, std::string_view line, Matrix3& matrix) {
  Local_Axes_From_Atoms(Data_Model::Records(), atoms_before, phase, line, matrix);
}

void Convert_Cell_Limits(Data_Model::Engine_Records& R, bool& found) {
  found = false;
  Dynamic_Arrays& arrays = Arrays();
  const int limits = Global(R).NRELL;
  // The limits as the control file gave them: a parameter shared by two
  // patterns (or phases) is converted from them each time, never from the
  // coefficients an earlier pair made of them.
  std::vector<float> lower(static_cast<std::size_t>(limits + 1)),
      upper(static_cast<std::size_t>(limits + 1));
  for (int k = 1; k <= limits; ++k) {
    lower[static_cast<std::size_t>(k)] = arrays.VLIM1(arrays.ILI(k));
    upper[static_cast<std::size_t>(k)] = arrays.VLIM2(arrays.ILI(k));
  }
  // Every pattern in use and every phase whose cell has limits there (the
  // text stops at the first pair without any until a limited one is met).
  for (int p = 1; p <= Pattern_Count(R); ++p) {
    if (Pattern(R, p).Pattern_Used == 0) continue;
    for (int j = 1; j <= Global(R).NPHASE; ++j) {
      Phase_Pattern_Record& pp = Phase_Pattern(R, j, p);
      std::array<float, Cell_Parameters> lo{}, hi{};
      for (int m = 1; m <= Cell_Parameters; ++m)
        lo[static_cast<std::size_t>(m - 1)] = hi[static_cast<std::size_t>(m - 1)] =
            pp.Cell_Constants[m];
      bool limited = false;
      for (int k = 1; k <= limits; ++k)
        for (int m = 1; m <= Cell_Parameters; ++m)
          if (arrays.ILI(k) != 0 && pp.Phase_Numbers[First_Cell_Slot - 1 + m] == arrays.ILI(k)) {
            lo[static_cast<std::size_t>(m - 1)] = lower[static_cast<std::size_t>(k)];
            hi[static_cast<std::size_t>(m - 1)] = upper[static_cast<std::size_t>(k)];
            limited = true;
          }
      if (!limited) continue;
      found = true;
      ORBX_Cell::Cell_Type low_cell, high_cell;
      ORBX_Cell::Build_Cell_Metrics({lo[0], lo[1], lo[2]}, {lo[3], lo[4], lo[5]}, low_cell, "A");
      ORBX_Cell::Build_Cell_Metrics({hi[0], hi[1], hi[2]}, {hi[3], hi[4], hi[5]}, high_cell, "A");
      const auto& gl = low_cell.GR;
      const auto& gu = high_cell.GR;
      // Larger lengths give smaller reciprocal coefficients: the lower
      // limit comes from the cell of the upper bounds.  Slots 9, 10 and 11
      // hold F, E and D (the kl, hl and hk coefficients) as the control-file
      // reader stores them.
      const std::array<std::pair<float, float>, Cell_Parameters> coefficient = {
          {{gu[0][0], gl[0][0]},
           {gu[1][1], gl[1][1]},
           {gu[2][2], gl[2][2]},
           {2.0f * gu[1][2], 2.0f * gl[1][2]},
           {2.0f * gu[0][2], 2.0f * gl[0][2]},
           {2.0f * gu[0][1], 2.0f * gl[0][1]}}};
      for (int k = 1; k <= limits; ++k) {
        const int n = arrays.ILI(k);
        for (int m = 1; m <= Cell_Parameters; ++m)
          if (n != 0 && pp.Phase_Numbers[First_Cell_Slot - 1 + m] == n) {
            arrays.VLIM1(n) = coefficient[static_cast<std::size_t>(m - 1)].first;
            arrays.VLIM2(n) = coefficient[static_cast<std::size_t>(m - 1)].second;
          }
      }
      Phase_Record& ph = Phase(R, j);
      for (int m = 1; m <= Cell_Parameters; ++m) {
        ph.Cell_Limits(1, m) = lo[static_cast<std::size_t>(m - 1)];
        ph.Cell_Limits(2, m) = hi[static_cast<std::size_t>(m - 1)];
      }
    }
  }
}

void Convert_Cell_Limits(bool& found) { Convert_Cell_Limits(Data_Model::Records(), found); }

}  // namespace Run_Setup
