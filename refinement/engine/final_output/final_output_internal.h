// Helpers shared by the writers of the final outputs.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/profiles/profiles.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Data_Model {
struct Phase_Record;
}  // namespace Data_Model

namespace Final_Output::Detail {

// Opens a run file by kind; a file that cannot be opened stops the run
// with the message that names it.
inline void Open_Checked(const Data_Model::Engine_Records& R, int kind, int d, int k) {
  Run_Services::Open_Run_File(R, kind, d, k);
  if (Run_Services::Run_Files().open_error != 0)
    Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
}

// A record that cannot be written (a full disk, a file-size limit) stops
// the run with a message naming the file; the replacing opens then leave
// the older file in place.
inline void Write_Failed(int unit) {
  Run_Services::Fatal_Stop(" => Error writing file: " + File_Units::Unit_File_Name(unit) +
                           " Unit:" + std::to_string(unit) + " " + File_Units::Last_Error());
}
inline void Put(int unit, std::string_view line) {
  if (File_Units::Write_Line(unit, line) != 0) Write_Failed(unit);
}
template <class... A>
void Put(int unit, std::string_view layout, const A&... a) {
  for (const std::string& r : Format_IO::Write_Records(layout, a...)) Put(unit, std::string_view(r));
}
// Closes a unit whose file is complete; a close that fails (the last
// buffered records not written) stops the run like a write.
inline void Close_Checked(int unit) {
  if (!File_Units::Is_Connected(unit)) return;
  const std::string name = File_Units::Unit_File_Name(unit);
  if (File_Units::Close(unit) != 0)
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " Unit:" + std::to_string(unit));
}

}  // namespace Final_Output::Detail

namespace Final_Output::Internal {

inline std::string Trim(std::string_view s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}
// Without leading and trailing blanks.
inline std::string Left(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : Trim(s.substr(b));
}
// Blank-padded to n characters (a longer text is kept whole).
inline std::string Pad(std::string_view s, std::size_t n) {
  std::string r(s);
  r.resize(std::max(n, r.size()), ' ');
  return r;
}

// The name of the CIF data block of a phase (after "data_"): the first 30
// characters of its name, blanks inside them as underscores, so that the
// name is one token; "phase_<n>" for a phase without a name.
std::string Cif_Block_Name(Data_Model::Engine_Records& R, int phase);

// The centring translations (after the null one) of the lattice that the
// first character of a phase's symbol names: A, B, C, I, R (hexagonal
// axes) or F; none for P and any other character.
std::vector<std::array<float, 3>> Symbol_Centring(std::string_view symbol);

// The file of `lines`, written whole under a temporary name and renamed
// over `name`; a file that cannot be written stops the run naming it.
void Write_Whole_File(const std::string& name, const std::vector<std::string>& lines);
// The same for the structure CIF of `phase_count` phases, read back first
// by the library's CIF reader: a text it refuses keeps the older file and
// goes to "<name>.new" (Run_Files().set_aside), the listing and the screen
// saying why.
void Write_Read_Back_Cif(Data_Model::Engine_Records& R, const std::string& name,
                         const std::vector<std::string>& lines, int phase_count);

// The direct cell of a phase in a pattern (a, b, c, alpha, beta, gamma)
// and the deviations of its refined parameters (0 for fixed ones).
void Phase_Cell_Of(Data_Model::Engine_Records& R, int phase, int pattern,
                   std::array<float, 6>& cell, std::array<float, 6>& sigma);

// The atom line of a CFL file: "Atom", label, species (the bond-valence
// ion when the phase asks for the sums), then x, y, z, Biso and Occ with
// their deviations from columns 19, 33, 47, 61 and 75.
std::string Cfl_Atom_Line(const Data_Model::Phase_Record& ph, const Data_Model::Atom_Param_Record& at,
                          const std::array<float, 5>& values, const std::array<float, 5>& sigmas);

// The deviations of the x, y, z of an atom of a symmetry-mode phase, whose
// position is linear in the refined amplitudes: J C J^T with C their
// covariance from the last cycle (correlations included). `numbers` holds
// the parameter number of each amplitude (0 when fixed).
std::array<double, 3> Mode_Position_Deviations(const Data_Model::Phase_Record& ph,
                                               const std::string& label,
                                               const std::vector<int>& numbers);

// What an atom's free text shows in a scene file: the text after "#" up to
// its first BOND, CONN or POLY, with a colour name as its four values; and
// the BOND, CONN and POLY lines it gives.
std::string Scene_Display_Text(const std::string& info);
std::vector<std::string> Scene_Structure_Lines(const std::string& info);

// The least background and the highest count (observed or calculated with
// its background) of a pattern, from 1e20 and 0.
struct Extremes {
  float bg_min = 1.0e20f, ymax = 0.0f;
};
// Point after point, as the listing has always taken them: a tie keeps the
// later value.
inline void Fold_Extremes(Extremes& e, float y, float c, float b) {
  e.bg_min = std::min(b, e.bg_min);
  e.ymax = std::max({y, c, e.ymax});
}

// Adds the background to YC (and makes Y the calculated counts where the
// pattern has no observed ones), with the extremes of the pattern.  A long
// pattern goes in pieces on the point stage's threads, each with extremes
// of its own, folded in piece order after: the bits of the fold point
// after point (of tied values, +0 and -0, the later is kept either way),
// unless the pattern holds a NaN (which drops the extreme before it) or
// its highest count is zero (every piece starts from the fold's zero, and
// one of negative counts gives that zero as its own, later than a -0 of
// an earlier piece): then the fold point after point is made again.
template <class Background>
void Add_Background_In_Order(std::span<float> y, std::span<float> yc, const Background& background,
                             bool calculated_only, Extremes& e) {
  for (std::size_t q = 0; q < y.size(); ++q) {
    const float b = background(static_cast<int>(q) + 1);
    const float c = yc[q] + b;
    Fold_Extremes(e, y[q], c, b);
    if (calculated_only) y[q] = c;
    yc[q] = c;
  }
}

// background(i) is the background of point i (from 1).
template <class Background>
Extremes Add_Background(std::span<float> y, std::span<float> yc, const Background& background,
                        bool calculated_only) {
  Extremes e;
  // Y is replaced as it is read when the pattern is calculated only: the
  // fold could not be made again.
  if (calculated_only) {
    Add_Background_In_Order(y, yc, background, calculated_only, e);
    return e;
  }
  constexpr std::size_t Piece = 8192;
  struct Piece_Extremes {
    Extremes e;
    bool nan = false;
  };
  std::vector<Piece_Extremes> pieces((y.size() + Piece - 1) / Piece);
  Profiles::For_Each_Point_Chunk(
      y.size(),
      [&](std::size_t from, std::size_t to) {
        Piece_Extremes x;
        for (std::size_t q = from; q < to; ++q) {
          const float b = background(static_cast<int>(q) + 1);
          const float c = yc[q] + b;
          x.nan = x.nan || std::isnan(y[q]) || std::isnan(c) || std::isnan(b);
          Fold_Extremes(x.e, y[q], c, b);
          yc[q] = c;
        }
        pieces[from / Piece] = x;
      },
      Piece, 4);
  bool nan = false;
  for (const Piece_Extremes& x : pieces) {
    nan = nan || x.nan;
    Fold_Extremes(e, x.e.ymax, x.e.ymax, x.e.bg_min);
  }
  if (nan || e.ymax == 0.0f || e.bg_min == 0.0f) {
    e = Extremes{};
    for (std::size_t q = 0; q < y.size(); ++q)
      Fold_Extremes(e, y[q], yc[q], background(static_cast<int>(q) + 1));
  }
  return e;
}

}  // namespace Final_Output::Internal
