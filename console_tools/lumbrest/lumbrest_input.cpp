// The keyword input file of the propagation-vector search (the plotter's
// ".sat" peak lists are files of this kind) and the echo of what it gave.
#include <algorithm>
#include <cmath>

#include "console_tools/lumbrest/lumbrest.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Lumbrest {
namespace {

using Format_IO::Write;

// Half_Deg turns a 2theta in degrees directly into theta in radians, and dividing by Deg turns
// radians back into degrees. Two_Pi links Q to d*, since Q = 2 pi d*.
constexpr double Deg = 0.017453292, Half_Deg = 0.008726646, Two_Pi = 6.2831855;

// What the numbers of a list measure. The kind decides both the direction in which the list must
// run and the formula that leads to d*.
enum class List_Kind { Two_Theta, Dstar, Q, D, Tof };

// The first number of a line ("position intensity background").
bool First_Number(const std::string& line, float& v) { return Format_IO::Read_List(line, v) == 0; }

// Converts one list; false with the message when it cannot be read.
bool Read_List(const std::vector<std::string>& lines, std::size_t at, List_Kind kind,
               const std::string& keyword, const std::string& value, Lumbrest_State& s,
               std::ostream& terminal) {
  // The count stands behind the keyword and that many lines must follow it. Zero passes here and
  // is refused by Read_Lumbrest_Text once the whole file has been read.
  int n = 0;
  if (Format_IO::Read_List(value, n) != 0 || n < 0) {
    terminal << " => Error reading the number of observation in " << keyword << "\n";
    return false;
  }
  // The observation arrays hold Max_Obs values, so a larger count has to be refused before
  // anything is stored.
  if (n > Max_Obs) {
    terminal << " => Too many satellite peaks in " << keyword << ": " << n << " (at most "
             << Max_Obs << ")\n";
    return false;
  }
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::size_t l = at + 1 + static_cast<std::size_t>(i);
    // The end of the file is tested first, so a count larger than the lines left is reported
    // instead of reading past them.
    if (l >= lines.size() || !First_Number(lines[l], x[static_cast<std::size_t>(i)])) {
      terminal << " => Error reading peak " << i + 1 << " of " << keyword << " at line " << l + 1
               << (l >= lines.size() ? " (end of file)" : "") << "\n";
      return false;
    }
  }
  if (n > 1) {
    const bool ascending_dstar =
        kind == List_Kind::Two_Theta || kind == List_Kind::Dstar || kind == List_Kind::Q;
    // The peaks are to run towards rising d*. 2theta, d* and Q rise with it, while d and time of
    // flight fall. Only the two ends are compared and the list is turned round, not sorted: d
    // values 2, 3, 5 become 5, 3, 2, that is d* 0.2, 0.333, 0.5.
    if (ascending_dstar ? x.front() > x.back() : x.back() > x.front())
      std::reverse(x.begin(), x.end());
  }
  // The wavelength, tolerance and dtt1 are those known at this moment. A CWTOL or TOFTOL line must
  // therefore stand before the list, because a later one does not convert the peaks again.
  const double lambda = s.Wavelength, t = s.Peak_Tolerance, dtt1 = s.Dtt1;
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const double v = x[k];
    double xo = 0, ds = 0, err = 0;
    // Finds the measured position and the window in d* from d* itself, for the kinds that do not
    // give the position directly.
    auto from_dstar = [&](double d) {
      ds = d;
      if (s.Cw_Data) {
        // Bragg's law with d* = 2 sin(theta) / lambda. With lambda 1 and d* 0.5, the position is 2
        // asin(0.25) = 28.955 degrees. The limit of 1 keeps asin defined when lambda times d*
        // exceeds 2, which no angle can reach; the position is then 180.
        xo = 2.0 * std::asin(std::min(1.0, lambda * d / 2.0)) / Deg;
        // The same window as in the 2theta case, because the root equals 2 cos(theta). For lambda
        // 1, d* 0.5 and a tolerance of 0.3 degrees, both forms give about 0.00507. The limit of 0
        // protects the root beyond 180 degrees.
        err = t * Half_Deg * std::sqrt(std::max(0.0, 4.0 - (lambda * d) * (lambda * d))) / lambda;
      } else {
        xo = dtt1 / d;
        // With TOF = dtt1 / d*, a small change t in time moves d* by t d*² / dtt1.
        err = t * d * d / dtt1;
      }
    };
    switch (kind) {
      case List_Kind::Two_Theta:
        xo = v;
        ds = 2.0 * std::sin(v * Half_Deg) / lambda;
        // The tolerance is a width in degrees 2theta; multiplied by the slope of d* against
        // 2theta, cos(theta) / lambda per radian, it becomes a width in d*.
        err = t * Deg * std::cos(v * Half_Deg) / lambda;
        break;
      case List_Kind::Dstar:
        from_dstar(v);
        break;
      case List_Kind::Q:
        // Q is divided by 2 pi first, so a Q of 3.14159 is handled as d* 0.5.
        from_dstar(v / Two_Pi);
        break;
      case List_Kind::D:
        if (s.Cw_Data) {
          from_dstar(1.0 / v);
        } else {
          // The position is dtt1 times d, and the window is t dtt1 / TOF², the same slope as in
          // the TOF case below.
          ds = 1.0 / v;
          xo = dtt1 * v;
          err = t * dtt1 / (xo * xo);
        }
        break;
      case List_Kind::Tof:
        xo = v;
        ds = dtt1 / v;
        err = t * dtt1 / (v * v);
        break;
    }
    s.X_Obs[k] = static_cast<float>(xo);
    s.Dstar_Obs[k] = static_cast<float>(ds);
    s.Dstar_Err[k] = static_cast<float>(err);
    // Catches what the formulas let through: a d of zero gives an infinite d*, and a TOF list
    // without a dtt1 gives d* 0 because Dtt1 is 0 by default. The search then works with finite,
    // positive d* only.
    if (!std::isfinite(s.Dstar_Obs[k]) || !std::isfinite(s.Dstar_Err[k]) || s.Dstar_Obs[k] <= 0) {
      terminal << " => Peak " << i + 1 << " of " << keyword << " at line " << at + 2 + k
               << " gives no positive d* (check the position, wavelength and dtt1)\n";
      return false;
    }
  }
  // Set only after all peaks have passed, so a failed list does not change the count. A second
  // list in the file overwrites the first from index 0.
  s.N_Obs = n;
  return true;
}

// Writes the input as it was understood into the listing. The terminal receives only the expected
// R-factor and the closing message. R_Expected and N_Obs must be set before the call.
void Echo(const Lumbrest_State& s, std::ostream& out, std::ostream& terminal) {
  out << "\n\n   *********************************************\n"
      << "   *            PROGRAM LUMBREST               *\n"
      << "   *********************************************\n"
      << "   * Propagation vectors from satellite peaks, Kestrano suite *\n\n"
      << " => Title: " << s.Title_Text << "\n"
      << Write("(A,I5)", " => NO. of observations:", s.N_Obs) << "\n";
  if (s.Cw_Data)
    out << Write("(A,F8.4)", " => Angular tolerance (degrees 2theta):", s.Peak_Tolerance) << "\n";
  else
    out << Write("(A,F12.4)", " => TOF tolerance (micro-seconds):", s.Peak_Tolerance) << "\n";
  const auto& c = s.Cell_Params;
  out << " => Cell parameters\n"
      << Write("(A,F10.4,A,F10.4,A,F10.4)", "              a=", c[0], "    b=", c[1],
               "      c=", c[2])
      << "\n"
      << Write("(A,F10.4,A,F10.4,A,F10.4)", "          alpha=", c[3], " beta=", c[4],
               "  gamma=", c[5])
      << "\n";
  if (s.Cw_Data)
    out << Write("(A,F8.5)", "     Wavelength=", s.Wavelength) << "\n";
  else
    out << Write("(A,F12.3)", "     TOF = dtt1 * d,  dtt1=", s.Dtt1) << "\n";
  out << "\n"
      << Write("(A,I2)", " => Number of solutions to be retained: ", s.Solutions_Kept) << "\n"
      << " => Input superstructure reflections:\n\n"
      << (s.Cw_Data ? "     2*Theta      Dstar      Error(Dstar)\n"
                    : "             TOF       Dstar      Error(Dstar)\n");
  for (int i = 0; i < s.N_Obs; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // The 2theta form needs three places before the point, while times of flight get a wider
    // field. The number at the end counts from 1.
    out << Write(s.Cw_Data ? "(5X,F7.3,4X,F7.4,4X,F7.4,I5)" : "(5X,F12.3,4X,F7.4,4X,F7.4,I5)",
                 s.X_Obs[k], s.Dstar_Obs[k], s.Dstar_Err[k], i + 1)
        << "\n";
  }
  out << "\n => The R_factor used below is defined as:\n"
      << "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d\n"
      << Write("(A,I3,A)", "    (where the sum is extended to", s.N_Obs, " terms)") << "\n";
  const std::string expected =
      Write("(A,F10.4)", " => The expected maximum R-factor for a solution is: ", s.R_Expected);
  out << expected << "\n";
  terminal << expected << "\n";
  // The order follows the letters "PRFICAB" of the SPGR keyword. Lattice_Code runs from 1 to 7,
  // which keeps the index below within the table.
  static constexpr const char* lattices[] = {
      " => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
      " => F-Centered lattice", " => I-Centered lattice",
      " => C-Centered lattice", " => A-Centered lattice",
      " => B-Centered lattice"};
  out << "\n"
      << Write("(A,I2,A,I2)", " => Lattice = ", s.Lattice_Code,
               " => Harmonic index = ", s.Harmonic_Order)
      << "\n"
      << lattices[s.Lattice_Code - 1] << "\n";
  // The ranges concern the grid, so they are left out when only commensurate vectors are wanted.
  if (!s.Commensurate_Only) {
    out << "\n => Propagation vector to be searched between:\n";
    static constexpr const char* axes[] = {"     (Kxmin, Kxmax) =  (", "     (Kymin, Kymax) =  (",
                                           "     (Kzmin, Kzmax) =  ("};
    for (std::size_t a = 0; a < 3; ++a)
      out << Write("(A,2F8.4,A)", axes[a], s.K_Min[a], s.K_Max[a], ")") << "\n";
    out << "\n";
  }
  out << "\n => Writing partial results ...\n\n";
  terminal << "\n => Writing partial results ...\n\n";
}

}  // namespace

// Goes through the lines once, storing each keyword's values as it meets them, and checks what
// depends on several keywords only after the last line. A keyword it does not know is passed over
// in silence.
bool Read_Lumbrest_Text(const std::vector<std::string>& Lines, Lumbrest_State& s,
                        std::ostream& Listing, std::ostream& Terminal) {
  // These go back to their defaults so that a state used before does not carry them over. The
  // ranges, divisions and output flags are not among them and keep what the caller's state holds.
  s.Title_Text.clear();
  s.Lattice_Code = 1;
  s.Peak_Tolerance = 0.3f;
  s.Solutions_Kept = 10;
  s.Wavelength = 1.0f;
  s.Cw_Data = true;
  s.Tof_Data = false;
  s.Harmonic_Order = 0;
  bool cell = false, list = false;
  std::size_t cell_line = 0, div_line = 0;
  // The loop does not jump over the peak lines of a list. They are met again here, but a line that
  // starts with a number matches no keyword.
  for (std::size_t at = 0; at < Lines.size(); ++at) {
    // Only the first 132 characters of a line count for keywords. Tabs and carriage returns become
    // blanks because the keyword is cut at the first blank.
    std::string line = Lines[at].substr(0, std::min<std::size_t>(Lines[at].size(), 132));
    for (char& ch : line)
      if (ch == '\t' || ch == '\r') ch = ' ';
    // The whole line is put into capitals, so keywords may be typed in either case; the title is
    // stored in capitals as a result.
    line = ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim_Left(line));
    const std::size_t blank = line.find(' ');
    // Without a blank, find gives npos and the minimum is 15, which still holds the longest
    // keyword, K_COMMENSURATE, with its 14 letters.
    const std::string keyword = line.substr(0, std::min<std::size_t>(blank, 15));
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (keyword == "TITLE") {
      s.Title_Text = ORBX_Kit::Trim_Right(value);
    } else if (keyword == "SPGR") {
      const std::string_view v = ORBX_Kit::Trim_Left(value);
      if (!v.empty()) {
        // Only the first letter of the symbol is used: "F m -3 m" finds index 2 and gives code 3.
        // An unknown letter leaves the code as it was.
        const std::size_t c = std::string_view("PRFICAB").find(v[0]);
        if (c != std::string_view::npos) s.Lattice_Code = static_cast<int>(c) + 1;
      }
    } else if (keyword == "LONG-OUTPUT") {
      s.Long_Output = true;
      s.Short_Output = false;
    } else if (keyword == "NO-OUTPUT") {
      s.Long_Output = s.Short_Output = false;
    } else if (keyword == "SHORT-OUTPUT") {
      s.Long_Output = false;
      s.Short_Output = true;
    } else if (keyword == "NSOL") {
      int n = 10;
      // An unreadable number falls back to 10, while a readable one outside the limits stops the
      // run.
      if (Format_IO::Read_List(value, n) != 0) n = 10;
      if (n < 1 || n > Max_Solutions) {
        Terminal << " => The number of solutions NSOL must be 1 to " << Max_Solutions << " (line "
                 << at + 1 << ")\n";
        return false;
      }
      s.Solutions_Kept = n;
    } else if (keyword == "K_COMMENSURATE") {
      s.Commensurate_Only = true;
    } else if (keyword == "CWTOL" || keyword == "TOFTOL") {
      const bool cw = keyword == "CWTOL";
      float a = 0, b = 0;
      // Two values are tried first, then one. With a single value the tolerance becomes 0.3
      // degrees for CWTOL or 20 microseconds for TOFTOL.
      if (Format_IO::Read_List(value, a, b) != 0) {
        b = cw ? 0.3f : 20.0f;
        if (Format_IO::Read_List(value, a) != 0) {
          Terminal << " => Error reading the values of " << keyword << " at line " << at + 1
                   << "\n";
          return false;
        }
      }
      (cw ? s.Wavelength : s.Dtt1) = a;
      s.Peak_Tolerance = b;
      // The last of the two keywords decides the kind of data, and both flags are set so that they
      // stay opposite.
      s.Cw_Data = cw;
      s.Tof_Data = !cw;
    } else if (keyword == "CELL") {
      auto& c = s.Cell_Params;
      if (Format_IO::Read_List(value, c[0], c[1], c[2], c[3], c[4], c[5]) != 0) {
        Terminal << " => Error reading the cell parameters (line " << at + 1 << ")\n";
        return false;
      }
      cell = true;
      // Kept for the messages of the checks after the loop, which no longer know the line.
      cell_line = at + 1;
    } else if (keyword == "HARMONIC") {
      if (Format_IO::Read_List(value, s.Harmonic_Order) != 0) {
        Terminal << " => Error reading the HARMONIC value (line " << at + 1 << ")\n";
        return false;
      }
    } else if (keyword == "2THETA_LIST" || keyword == "D*_LIST" || keyword == "Q_LIST" ||
               keyword == "D_LIST" || keyword == "TOF_LIST") {
      const List_Kind kind = keyword == "2THETA_LIST" ? List_Kind::Two_Theta
                             : keyword == "D*_LIST"   ? List_Kind::Dstar
                             : keyword == "Q_LIST"    ? List_Kind::Q
                             : keyword == "D_LIST"    ? List_Kind::D
                                                      : List_Kind::Tof;
      if (!Read_List(Lines, at, kind, keyword, value, s, Terminal)) return false;
      list = true;
    } else if (keyword == "K_RANGE") {
      if (Format_IO::Read_List(value, s.K_Min[0], s.K_Max[0], s.K_Min[1], s.K_Max[1], s.K_Min[2],
                               s.K_Max[2]) != 0) {
        Terminal << " => Error reading the k-vectors range values (line " << at + 1 << ")\n";
        return false;
      }
    } else if (keyword == "K_DIV") {
      if (Format_IO::Read_List(value, s.K_Div[0], s.K_Div[1], s.K_Div[2]) != 0) {
        Terminal << " => Error reading number of divisions of k-vector ranges (line " << at + 1
                 << ")\n";
        return false;
      }
      // Stays 0 when the file has no K_DIV line, which the grid message below uses to leave out
      // the line number.
      div_line = at + 1;
    }
  }
  if (!cell) {
    Terminal << " => No unit cell parameters have been provided!\n";
    return false;
  }
  if (!list) {
    Terminal << " => No list of satellite peak positions has been provided!\n";
    return false;
  }
  if (s.N_Obs == 0) {
    Terminal << " => The list of satellite peak positions is empty!\n";
    return false;
  }
  // Written as not greater than zero, so that a NaN is refused along with zero and negative
  // values.
  for (float v : s.Cell_Params)
    if (!(v > 0) || !std::isfinite(v)) {
      Terminal << " => The cell parameters must be positive (CELL at line " << cell_line << ")\n";
      return false;
    }
  {
    // The angles must close a cell of some volume: below 180 degrees each
    // and a positive metric determinant.
    const auto& c = s.Cell_Params;
    const double to_rad = M_PI / 180.0;
    const double ca = std::cos(c[3] * to_rad), cb = std::cos(c[4] * to_rad),
                 cg = std::cos(c[5] * to_rad);
    // Equals 1 for three right angles. Three angles of 120 degrees lie flat: 1 - 0.75 - 0.25 = 0,
    // so they are refused.
    const double D = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    // The 180-degree limit needs its own test, because the cosines alone cannot tell: 270, 90 and
    // 90 degrees also give a determinant of 1.
    if (c[3] >= 180 || c[4] >= 180 || c[5] >= 180 || !(D > 1.0e-6)) {
      Terminal << " => The cell angles give no cell volume (CELL at line " << cell_line << ")\n";
      return false;
    }
  }
  // A range narrower than 0.000001 counts as a fixed value, so its number of divisions does not
  // matter and is not checked.
  for (int a = 0; a < 3; ++a)
    if (s.K_Div[static_cast<std::size_t>(a)] < 1 &&
        s.K_Max[static_cast<std::size_t>(a)] - s.K_Min[static_cast<std::size_t>(a)] >= 0.000001f) {
      // K_Div is below 1 only when a K_DIV line gave it.
      Terminal << " => The number of divisions of a k-vector range must be at least 1 (K_DIV at line "
               << div_line << ")\n";
      return false;
    }
  {
    // The grid of the search is bounded: its points, (nx+1)(ny+1)(nz+1)
    // over the ranges that are searched, are visited one by one.
    double points = 1;
    // n divisions have n + 1 points, so the default of 200 on each axis gives 201 cubed,
    // 8,120,601. A fixed axis adds no factor. The product is a double because large divisions
    // would overflow an integer.
    for (std::size_t a = 0; a < 3; ++a)
      if (s.K_Max[a] - s.K_Min[a] >= 0.000001f) points *= static_cast<double>(s.K_Div[a]) + 1;
    if (points > static_cast<double>(Max_Grid_Points)) {
      Terminal << " => The k-vector grid of K_DIV has more than " << Max_Grid_Points
               << " points";
      if (div_line > 0) Terminal << " (line " << div_line << ")";
      Terminal << "\n";
      return false;
    }
  }
  // Dtt1 is a divisor in the TOF formulas, and the test is written so that a NaN fails as well.
  if (s.Tof_Data && !(s.Dtt1 > 0)) {
    Terminal << " => The TOF constant dtt1 must be positive\n";
    return false;
  }
  // Must come before Echo, which prints the expected R-factor.
  Set_Expected_R(s);
  Echo(s, Listing, Terminal);
  return true;
}

// Reads the file and hands its lines to Read_Lumbrest_Text. A file that cannot be read and one
// without lines get different messages, and in both cases the state is left as it was.
bool Read_Lumbrest_Input(Lumbrest_State& State, std::ostream& Listing, std::ostream& Terminal) {
  // Through the unit layer, so that a file from Windows (CRLF line ends, a
  // byte-order mark) or with tabs between its values reads alike.
  std::vector<std::string> lines;
  if (!File_Units::Read_File_Lines(State.Input_Name, lines, true)) {
    Terminal << " => Warning! ... File not found! \n";
    Terminal << " => The file " << ORBX_Kit::Trim_Right(State.Input_Name) << " cannot be read: "
             << File_Units::Last_Error() << "\n";
    return false;
  }
  if (lines.empty()) {
    Terminal << " => The file " << ORBX_Kit::Trim_Right(State.Input_Name) << " contains nothing\n";
    return false;
  }
  return Read_Lumbrest_Text(lines, State, Listing, Terminal);
}

}  // namespace Lumbrest
