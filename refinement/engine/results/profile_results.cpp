// The profile parameters of a phase in a pattern after a cycle: the shifts
// of its slots and propagation vectors, the direct cell from the refined
// metric with its deviations and volume, and their listing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/results/agreement.h"
#include "engine_results_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Results {

namespace {

using Data_Model::Arrays;

// Padded width of the note after each propagation vector. The longest text Vector_Note builds has
// 44 characters, so it fits; a longer note would need this raised.
constexpr std::size_t Vector_Note_Width = 50;

// The direct cell of a phase from its refined metric in a pattern, with
// its deviations, its volume and the volume's variance.
void Update_Cell(Data_Model::Engine_Records& R, int phase, int pattern, Agreement::Cell6& sigma) {
  // Writes to two records: the cell constants, volume and variance go to the phase's record for
  // this pattern, the metrics object to the phase itself. The deviations also return through
  // sigma, which the caller lists and publishes.
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  Agreement::Matrix6 sigmas{};
  Agreement::Cell6 cell{};
  // Fills both the direct cell and a 6 by 6 matrix, of which just the diagonal is used below, as
  // the deviations of a, b, c and the three angles.
  Agreement::Direct_Cell_And_Sigmas(R, pattern, sigmas, cell, phase);
  // A refined cubic, tetragonal or hexagonal cell keeps exact angles.
  for (std::size_t i = 3; i < 6; ++i)
    if (std::abs(cell[i] - 90.0f) < 2e-5f) cell[i] = 90.0f;
  // The snapping comes before the cosines and the volume are taken, so an angle such as 119.99999
  // enters them as exactly 120. The window of 2e-5 degrees is a few float steps at this size; an
  // angle further away keeps its refined value.
  for (std::size_t i = 3; i < 6; ++i)
    if (std::abs(cell[i] - 120.0f) < 2e-5f) cell[i] = 120.0f;
  // Cell_Constants counts from 1 while cell and sigma count from 0, hence the i + 1.
  for (std::size_t i = 0; i < 6; ++i) {
    pp.Cell_Constants[static_cast<int>(i) + 1] = cell[i];
    sigma[i] = sigmas[i][i];
  }
  const float ca = ORBX_Numerics::Cosine_Degrees_sp(cell[3]),
              cb = ORBX_Numerics::Cosine_Degrees_sp(cell[4]),
              cg = ORBX_Numerics::Cosine_Degrees_sp(cell[5]);
  // General triclinic volume. With three right angles the root is 1 and V = abc; with gamma = 120
  // the cosine is -0.5 and the root is sqrt(0.75) = 0.866. The abs keeps the root from giving NaN
  // when rounding or an impossible set of angles makes the expression negative.
  const float V = cell[0] * cell[1] * cell[2] *
                  std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  pp.Cell_Volume = V;
  // Lengths that are one refined parameter (a = b = c of a cubic cell,
  // a = b of a tetragonal or hexagonal one) move together: their relative
  // deviations add.  Those of lengths refined apart add in quadrature.
  const auto number = [&pp](std::size_t i) {
    // Number of the refined parameter behind a cell length; 0 means that the length is not
    // refined. Equal non-zero numbers mark lengths that move as one.
    return pp.Phase_Numbers[Data_Model::Phase_Slot::Cell(static_cast<int>(i) + 1)];
  };
  // Example: a cubic cell with a = 5 and deviation 0.001 has a relative deviation of 0.0002 for
  // each length. Sharing one number, they add to 0.0006 in entry 0, so rel = 3.6e-7 and the
  // variance is 125 * 125 * 3.6e-7 = 0.005625, a deviation of 0.075, which is 3a² times 0.001.
  // Adding the three in quadrature would give a rel of just 1.2e-7.
  std::array<float, 3> together{};  // at the first length of each parameter
  for (std::size_t i = 0; i < 3; ++i) {
    // A zero length would divide by zero below, so it adds nothing to the variance.
    if (cell[i] == 0.0f) continue;
    std::size_t first = i;
    // The test for a non-zero number keeps unrefined lengths, which share the number 0, from being
    // taken for one parameter; each of those stays in its own entry.
    for (std::size_t j = 0; j < i && number(i) != 0; ++j)
      if (number(j) == number(i)) {
        first = j;
        break;
      }
    together[first] += sigma[i] / cell[i];
  }
  float rel = 0.0f;
  for (const float r : together) rel += r * r;
  // From V = abc times an angle factor, the relative variance of V is that of the lengths. The
  // deviations of the angles do not enter it.
  pp.Cell_Volume_Variance = V * V * rel;
  const bool hexagonal = Data_Model::Hexagonal_Axes(ph.Laue);
  ORBX_Cell::Cell_Type c;
  ORBX_Cell::Build_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c, "A");
  c.length_sigmas = {sigma[0], sigma[1], sigma[2]};
  // On hexagonal axes the angles are fixed, so the stored cell gets zero deviations for them. The
  // sigma array handed back to the caller is left as computed.
  c.angle_sigmas = hexagonal ? ORBX_Cell::Vec3{} : ORBX_Cell::Vec3{sigma[3], sigma[4], sigma[5]};
  // The phase holds one cell for all its patterns, so a later call for another pattern replaces
  // it, while the Cell_Constants of each pattern stay apart.
  ph.Phase_Cell = c;
}

// The split pseudo-Voigt block (profile 11) and the time-of-flight FWHM
// block, from slots 46 to 50, on the listing (triples) or the summary
// (pairs).
void Shape_Blocks(const Cycle_Context& c, const Data_Model::Phase_Pattern_Record& pp,
                  const Data_Model::Pattern_Record& pr, const std::vector<Triple>& t,
                  bool listing) {
  // Flattens a run of slots in slot order, three numbers each for the listing and two for the
  // summary. The formats below rely on this: slots 46 to 50 give 15 numbers for 5 rows of 3, or 10
  // for 5 rows of 2.
  const auto values = [&](int first, int last) {
    std::vector<float> v;
    for (int s = first; s <= last; ++s) {
      const Triple& x = t[static_cast<std::size_t>(s)];
      if (listing)
        v.insert(v.end(), {x.value, x.shift, x.sigma});
      else
        v.insert(v.end(), {x.value, x.sigma});
    }
    return v;
  };
  if (pp.Npr == Data_Model::Profile::Split_Pseudo_Voigt) {
    if (listing)
      c.L(Format_IO::Write_Records("(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F10.6))",
                                   values(46, 50)));
    else
      c.S(Format_IO::Write_Records(
          "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", values(46, 50)));
  }
  // Slots 46 to 48 are the three widths and 49 the strain parameter, so four slots are passed here
  // against five for the split profile. The same slots change meaning with the kind of pattern and
  // profile.
  if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
    if (listing)
      c.L(
          Format_IO::Write_Records("(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F10.6,/),"
                                   "' => STRAIN PARAMETER  LSTR : ',/,(5X,3F10.6,/) )",
                                   values(46, 49)));
    else
      c.S(
          Format_IO::Write_Records("(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),"
                                   "' => Strain parameter LSTR: ',2F10.5 )",
                                   values(46, 49)));
  }
}

// The scale factors (or scale and domain fractions) and the extinction
// parameters of an integrated-intensity phase.  Scale factor j lives in
// the j-th of these slots; domain fraction j in scale factor j + 1.
constexpr const auto& Scale_Slots = Data_Model::Phase_Slot::Scale_Factor_Slots;

// Profile_Results calls this twice, with listing true for the triples sent to c.L and false for
// the pairs sent to c.S. A non-zero number of domains selects the layout with one scale factor and
// fractions in place of the 24 scale factors.
void Integrated_Blocks(const Cycle_Context& c, const Data_Model::Phase_Record& phase,
                       const Data_Model::Phase_Pattern_Record& pp,
                       const Data_Model::Pattern_Record& pr, const std::vector<Triple>& t,
                       bool listing) {
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  const std::string row = "     ";
  // Builds a block of a blank line, the title, one row per slot and a closing blank line. It
  // returns the lines without writing them, so that out alone picks the destination.
  const auto rows = [&](std::span<const int> slots, std::string_view title) {
    std::vector<std::string> lines = {"", std::string(title)};
    for (const int s : slots)
      lines.push_back(listing
                          ? Format_IO::Write("(a,3f16.6)", row, T(s).value, T(s).shift, T(s).sigma)
                          : Format_IO::Write("(a,2f16.6)", row, T(s).value, T(s).sigma));
    lines.push_back("");
    return lines;
  };
  const std::span<const int> scale(Scale_Slots);
  // The upper bound keeps the indices below at 23 or less, the last entry of the four blocks of
  // six scale slots. A negative count becomes 0 and falls to the scale-factor layout.
  const int domains = std::clamp(phase.N_Domains, 0, 24);
  // The last domain fraction completes the others to 1; its deviation is
  // theirs added in quadrature.
  float others = 0.0f, others_var = 0.0f;
  // Entry 0 is the overall scale factor, so fraction j sits at index j and the sum stops before
  // the last domain. With three domains, fractions 0.5 and 0.3 with deviations 0.03 and 0.04 give
  // a last fraction of 0.2 with deviation 0.05.
  for (int j = 1; j < domains; ++j) {
    const Triple f = T(Scale_Slots[static_cast<std::size_t>(j)]);
    others += f.value;
    others_var += f.sigma * f.sigma;
  }
  // With a single domain the loop adds nothing, and the last fraction is 1 with deviation 0.
  const float last = 1.0f - others, last_sigma = std::sqrt(others_var);
  const auto out = [&](const std::vector<std::string>& lines) {
    if (listing)
      c.L(lines);
    else
      c.S(lines);
  };
  if (!listing) out(Format_IO::Write_Records("(/,a,/,/)", " ==> OVERALL PARAMETERS:"));
  if (domains != 0) {
    if (listing) {
      out(Format_IO::Write_Records("(/,a,3f16.6,/)", " => Scale factor : ", T(1).value, T(1).shift,
                                   T(1).sigma));
      // The listing prints whole blocks, so rows past the stored fractions can appear. A further
      // block starts when its first fraction is a stored one: fraction 6 is stored from 7 domains
      // on, hence the test for more than 6.
      out(rows(scale.subspan(1, 5), " => Domain Fractions ( 1: 5): "));
      if (domains > 6) out(rows(scale.subspan(6, 6), " => Domain Fractions ( 6:11): "));
      if (domains > 12) out(rows(scale.subspan(12, 6), " => Domain Fractions (12:17): "));
      if (domains > 18) out(rows(scale.subspan(18, 6), " => Domain Fractions (18:23): "));
      out(Format_IO::Write_Records("(a,i2,a,2f16.6,/)", " => Domain Fraction  ( ", domains,
                                   "): ", last, last_sigma));
    } else {
      out(Format_IO::Write_Records("(/,a,2f16.6,/)", " => Scale factor           : ", T(1).value,
                                   T(1).sigma));
      for (int j = 1; j <= domains; ++j) {
        const bool is_last = j == domains;
        // The last fraction has no slot of its own. The empty triple avoids a read at index
        // domains, which for 24 domains would lie beyond the blocks used here.
        const Triple f = is_last ? Triple{} : T(Scale_Slots[static_cast<std::size_t>(j)]);
        out({Format_IO::Write("(a,i2,a,2f16.6)", " => Domain fraction ( ", j,
                              "):  ", is_last ? last : f.value, is_last ? last_sigma : f.sigma)});
      }
    }
  } else {
    out(rows(scale.subspan(0, 6), " => Scale factors ( 1: 6): "));
    // Blocks go out six at a time: 7 scale factors print the rows for 7 to 12 in full.
    if (pp.Num_ScaleFact > 6) out(rows(scale.subspan(6, 6), " => Scale factors ( 7:12): "));
    if (pp.Num_ScaleFact > 12) out(rows(scale.subspan(12, 6), " => Scale factors (13:18): "));
    if (pp.Num_ScaleFact > 18) out(rows(scale.subspan(18, 6), " => Scale factors (19:24): "));
  }
  constexpr int Extinction_Slots[] = {13, 14, 15, 16, 17, 18, 19};
  out(rows(Extinction_Slots,
           listing ? " => Extinction Parameters: " : " => Extinction parameters: "));
  // Slot 35 is the lambda/2 parameter here, but the second asymmetry parameter in the profile
  // layouts of Profile_Results. The row goes to the listing and has no counterpart in the summary.
  if (listing && pr.IXUNIT != Data_Model::X_Unit::Integrated_Intensities) {
    out(Format_IO::Write_Records("(/,a)", " => Lambda/2 param: "));
    out({Format_IO::Write("(a,3f16.6)", "      ", T(35).value, T(35).shift, T(35).sigma)});
  }
}

// The note of a propagation vector in the listing and in the summary.
std::string Vector_Note(const Data_Model::Phase_Record& phase, int n, bool listing) {
  // The magnetic spherical job is tested first, so its note stays blank whatever K_Equivalent
  // holds. The sign of JBT plays no part.
  std::string note = std::abs(phase.JBT) == Data_Model::Phase_Job::Magnetic_Spherical ? " "
                     : phase.K_Equivalent[n] != 0
                         ? (listing ? " -> K equivalent to -K " : " K equivalent to -K ")
                         : (listing ? " -> K non-equivalent to -K (1/2 * Fourier_C)"
                                    : "K non-equivalent to -K (1/2 * Fourier_C)");
  return Data_Model::Padded_To_Width(note, Vector_Note_Width);
}

void Vector_Listing(const Cycle_Context& c, const Data_Model::Phase_Record& phase,
                    const std::vector<std::array<Triple, 3>>& kv) {
  // Entry 0 of kv is unused, which lets n match the one-based numbering of the vectors; the count
  // is therefore the size less one.
  const int nvk = static_cast<int>(kv.size()) - 1;
  bool header = false;
  for (int n = 1; n <= nvk; ++n) {
    // A vector equivalent to its opposite is listed in the first half only.
    if (!(n <= phase.Nvk / 2 || phase.K_Equivalent[n] != 1)) continue;
    // The column titles wait for the first vector that passes the test above, so a phase with
    // nothing to list gets no stray heading.
    if (!header) {
      c.L(Format_IO::Write_Records(
          "(/,35x,a)", "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz"));
      header = true;
    }
    // Nine numbers per line, value, shift and deviation for Kx, Ky and Kz in turn, to match the
    // three groups in the format.
    std::vector<float> v;
    for (const Triple& x : kv[static_cast<std::size_t>(n)])
      v.insert(v.end(), {x.value, x.shift, x.sigma});
    c.L(Format_IO::Write("(a,i3,a,3(3f8.4,1x),a)", " => Propagation Vector", n, " [K]=", v,
                         Vector_Note(phase, n, true)));
  }
}

void Vector_Summary(const Cycle_Context& c, const Data_Model::Phase_Record& phase,
                    const std::vector<std::array<Triple, 3>>& kv) {
  const int nvk = static_cast<int>(kv.size()) - 1;
  if (nvk <= 0) return;
  c.S(Format_IO::Write_Records("(/,a,/)", " => Propagation vectors [K]:"));
  // Unlike Vector_Listing, this writes every vector, also the second half of a set equivalent to
  // its opposite.
  for (int n = 1; n <= nvk; ++n) {
    const auto& k = kv[static_cast<std::size_t>(n)];
    c.S(Format_IO::Write_Records("(i5,3f10.5,' ->',a,/,5x,3f10.5)", n, k[0].value, k[1].value,
                                 k[2].value, Vector_Note(phase, n, false), k[0].sigma, k[1].sigma,
                                 k[2].sigma));
    // The same values and deviations go to c.P as records led by a keyword, VECK and SIGM, in
    // place of a title.
    c.P(Format_IO::Write_Records("(a,i2,3f10.5,/,a,3f10.5)", "VECK", n, k[0].value, k[1].value,
                                 k[2].value, "SIGM ", k[0].sigma, k[1].sigma, k[2].sigma));
  }
  c.S(" ");
}

// The further parameters 1..Furth (slots 98 on), bounded by the phase's
// amplitude limit before they are listed.
void Further_Results(const Cycle_Context& c, const Data_Model::Phase_Record& phase,
                     Data_Model::Phase_Pattern_Record& pp, const std::vector<Triple>& t) {
  // The job type chooses the heading alone. A phase of another type still gets its parameter rows
  // below, without a heading.
  const int jbt = std::abs(phase.JBT);
  if (jbt == Data_Model::Phase_Job::Rigid_Body) {
    c.L(Format_IO::Write_Records("(/,/,a,/,a)", " => TLS parameters ==>",
                                 "     Name            Value         Shift         Sigma"));
    c.S(Format_IO::Write_Records("(/,a,/,a)", " => TLS parameters  ==>",
                                 "        Name               Value         Sigma"));
  } else if (jbt == Data_Model::Phase_Job::Symmetry_Modes) {
    c.L(Format_IO::Write_Records("(/,/,a,/,a)", " => Amplitudes of symmetry modes ==>",
                                 "        Name             Value         Shift         Sigma"));
    c.S(Format_IO::Write_Records("(/,a,/,a)", " => Amplitudes of symmetry modes  ==>",
                                 "          Name            Value         Sigma"));
  }
  // Further parameter 1 sits in slot 98, so MPAR - 97 is the number of slots left for them. The
  // bound keeps s within MPAR and within t.
  const int n = std::min(phase.Furth, Data_Model::MPAR - 97);
  for (int f = 1; f <= n; ++f) {
    const int s = Data_Model::Phase_Slot::Further(f);
    // A reference, so the bounding on the next line changes the stored parameter that the next
    // cycle starts from. The rows print this value, since the one in t still dates from before the
    // bound; shift and deviation come from t.
    float& value = pp.Phase_Values[s];
    value = Bound_Further(phase, value);
    const Triple& x = t[static_cast<std::size_t>(s)];
    const std::string name =
        Data_Model::Padded_To_Width(phase.Amplitude_Name[f], Data_Model::Phase_Record::Amplitude_Name_Width);
    c.L(Format_IO::Write("(4x,a,3f14.6)", name, value, x.shift, x.sigma));
    const float a = std::abs(value);
    // Marks an amplitude smaller than twice its deviation: 0.01 with deviation 0.008 gives 1.6 and
    // the note, 0.05 with 0.01 gives 0.4 and none. The limits also exclude a zero amplitude, which
    // would divide by zero, and sizes of 0.07 or more, which are never marked.
    const float ratio = a > 1e-4f && a < 0.07f && x.sigma > 1e-4f ? 2.0f * x.sigma / a : 0.0f;
    c.S(Format_IO::Write("(5x,a,2f14.6,a)", name, value, x.sigma,
                         ratio > 1.0f ? " => Amplitude candidate to be nullified" : " "));
    c.P(Format_IO::Write("(a,2f14.6)", name, value, x.sigma));
  }
  c.S(Format_IO::Write_Records("(/,a)", " "));
}

}  // namespace

// The order of the steps matters: the shifts are applied to the slots first, then the further
// parameters are bounded and the phase checked, then the triples are refreshed, and then the cell
// is derived. Writing follows, with the main listing blocks before the summary, so that both show
// the same final values.
void Profile_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int p, int ph) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
  Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  // Either sign of Irf counts here and drops the profile blocks. The heading below tests the
  // signed value, so a negative one keeps the PROFILE PARAMETERS title.
  const bool integrated = std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities;

  // A. Every slot.
  std::vector<Triple> t(static_cast<std::size_t>(Data_Model::MPAR) + 1);
  // Becomes true when a slot from 6 to 11, the metric terms of the cell, carries a parameter
  // number. Without one, the cell is not derived again below.
  bool metric = false;
  // Builds the check that Apply receives for one slot; it can alter the value, shift and deviation
  // in place. The slot number is captured by copy because the parameter s ends when check returns,
  // before Apply runs the result, and a reference to it would dangle.
  const auto check = [&](int s) {
    return [&, s](float& value, Triple& r) {
      Check_Profile_Slot(s, pr, pp, value, r.shift, r.sigma, pp.Phase_Codes[s], c.listing);
    };
  };
  // Slots count from 1, so t has MPAR + 1 entries and entry 0 stays unused.
  for (int s = 1; s <= Data_Model::MPAR; ++s) {
    t[static_cast<std::size_t>(s)] =
        c.Apply(pp.Phase_Values[s], pp.Phase_Numbers[s], pp.Phase_Codes[s], g.R_pr, check(s));
    metric = metric || (pp.Phase_Numbers[s] != 0 && s >= 6 && s <= 11);
  }
  // Returns a copy of the entry as it stands at the moment of the call, so calls made after the
  // refresh below see the checked values.
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  const auto triple = [&](std::vector<float>& v, int s) {
    v.insert(v.end(), {T(s).value, T(s).shift, T(s).sigma});
  };
  const auto pair = [&](std::vector<float>& v, int s) {
    v.insert(v.end(), {T(s).value, T(s).sigma});
  };

  // B. Further parameters (TLS or mode amplitudes), from the first pattern.
  if (p == 1 && phase.Furth > 0) Further_Results(c, phase, pp, t);

  // C. Heading.
  const std::string heading =
      integrated && pp.Irf == Data_Model::Reflection_Source::Integrated_Intensities
          ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
          : " ==> PROFILE PARAMETERS FOR PATTERN#";
  c.L(Format_IO::Write_Records("(/,a,i3)", heading, p));
  c.S(Format_IO::Write_Records("(/,a,i3)", heading, p));
  Check_Profile_Phase(ph, pr, pp, c.listing);
  // The phase checks (and the amplitude bound) move values after they were
  // published: the published value stays the one before the fix, while
  // every block below lists the value the slot now holds, the one the
  // next cycle and the rewritten control file start from.
  for (int s = 1; s <= Data_Model::MPAR; ++s)
    t[static_cast<std::size_t>(s)].value = pp.Phase_Values[s];

  // E. Propagation vectors.
  const int nvk = std::clamp(phase.Nvk, 0, Data_Model::N_EQ);
  // The vector index counts from 1 and the component from 0. The clamp above makes a negative Nvk
  // give a table with just the unused entry, and both vector writers then print no vectors.
  std::vector<std::array<Triple, 3>> kv(static_cast<std::size_t>(nvk) + 1);
  for (int n = 1; n <= nvk; ++n)
    for (int k = 1; k <= 3; ++k)
      kv[static_cast<std::size_t>(n)][static_cast<std::size_t>(k - 1)] = c.Apply(
          phase.Kvec_Values(n, k), phase.Kvec_Numbers(n, k), phase.Kvec_Codes(n, k), g.R_pr);

  // F. Cell: the change since the last cycle and the volume.
  Agreement::Cell6 sigma{};
  std::array<float, 6> previous{};
  // Saved before Update_Cell overwrites Cell_Constants; the listing shows the difference as the
  // shift of the cell. If the metric is not refined, nothing changes and both shifts and
  // deviations print as zero.
  for (int i = 0; i < 6; ++i) previous[static_cast<std::size_t>(i)] = pp.Cell_Constants[i + 1];
  if (metric) {
    Update_Cell(R, ph, p, sigma);
    const bool hexagonal = Data_Model::Hexagonal_Axes(phase.Laue);
    for (int j = 1; j <= 6; ++j) {
      const int k = pp.Phase_Numbers[Data_Model::Phase_Slot::Metric(j)];
      // The published entry of a metric parameter becomes the direct cell constant. When terms
      // share a number, the last one written wins. On hexagonal axes just a and c are published:
      // if the sixth term carries the number of a, it would otherwise replace the length by the
      // angle 120.
      if (k == 0 || k > c.n_refined || (hexagonal && j != 1 && j != 3)) continue;
      Arrays().VALX(k) = pp.Cell_Constants[j];
      Arrays().SVALX(k) = sigma[static_cast<std::size_t>(j - 1)];
    }
  } else if (pp.Cell_Volume <= 0.0f) {
    // An unrefined cell takes the volume of the phase's cell once; a positive volume already
    // stored is kept.
    pp.Cell_Volume = phase.Phase_Cell.volume;
  }
  pp.Scale_Variance = T(1).sigma * T(1).sigma;

  // G. Listing and summary.
  if (!(phase.Str == Data_Model::Microstructure::Models && integrated)) {
    // The two layouts differ in their titles but use the slots in the same order, so one vector of
    // values serves both.
    const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
    std::string layout =
        tof ? "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/"
              "' => Overall tem. factor: ',3f10.6/' => T.O.F. FWHM: sig2,sig1,sig0: ',/,"
              "3(5X,3F10.6,/),' => Cell parameters: ',/,6(4x,3F11.6,/),"
              "' => Preferred orientation: ',/,2(5X,3F10.6,/),"
              "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),"
              "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),"
            : "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',"
              "3F10.6/' => Overall tem. factor: ',3f10.6/' => Halfwidth parameters: ',/,"
              "3(5X,3F10.6,/),' => Cell parameters: ',/,6(4x,3F11.6,/),"
              "' => Preferred orientation: ',/,2(5X,3F10.6,/),"
              "' => Asymmetry parameters: ',/,4(5X,3F10.6,/),"
              "' => X and Y parameters: ',/,2(5X,3F10.6,/),";
    // The strain rows are added under the same condition as slots 18 to 20 below. If one changed
    // without the other, the size parameters would print in the wrong rows.
    if (phase.Str == Data_Model::Microstructure::Models)
      layout += tof ? "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),"
                    : "' => Strain parameters: ',/,3(5x,3F10.6,/),";
    layout += tof ? "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )"
                  : "' => Size   parameters (G,L): ',2(/5x,3F10.6) )";
    std::vector<float> v;
    // The order must follow the layout. There are 22 triples, 66 numbers, or 25 triples and 75
    // numbers with the strain rows. The cell stands between slots 5 and 12 and comes from
    // Cell_Constants, because slots 6 to 11 hold the metric rather than lengths and angles.
    for (const int s : {1, 17, 2, 3, 4, 5}) triple(v, s);
    for (int j = 1; j <= 6; ++j)
      v.insert(v.end(), {pp.Cell_Constants[j],
                         pp.Cell_Constants[j] - previous[static_cast<std::size_t>(j - 1)],
                         sigma[static_cast<std::size_t>(j - 1)]});
    for (const int s : {12, 13, 14, 35, 36, 37, 15, 16}) triple(v, s);
    if (phase.Str == Data_Model::Microstructure::Models)
      for (const int s : {18, 19, 20}) triple(v, s);
    for (const int s : {34, 51}) triple(v, s);
    c.L(Format_IO::Write_Records(layout, v));
  }
  if (phase.Str == Data_Model::Microstructure::Models && !integrated)
    Shape_Blocks(c, pp, pr, t, true);
  if (integrated) Integrated_Blocks(c, phase, pp, pr, t, true);
  if (!integrated && pr.Lambda2_UVW == 1) {
    std::vector<float> v;
    for (const int s : {43, 44, 45}) triple(v, s);
    c.L(Format_IO::Write_Records("(a,3(/,5x,3f8.5))", " => U,V,W for Lambda(2): ", v));
  }
  // True for the triple pseudo-Voigt and for profile numbers above Pearson VII; slots 41 and 42
  // are then shown in the listing and in the summary.
  const bool further = pp.Npr == Data_Model::Profile::Triple_Pseudo_Voigt ||
                       pp.Npr > Data_Model::Profile::Pearson_Vii;
  if (!integrated && further) {
    std::vector<float> v;
    triple(v, 41);
    triple(v, 42);
    const char* title = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight
                            ? " => Absorption parameters: "
                        : pp.Npr == Data_Model::Profile::Tch_Pseudo_Voigt
                            ? " => Further shape parameters (S_L and D_L): "
                            : " => Further shape parameters : ";
    c.L(Format_IO::Write_Records("(a,2(/,5x,3f10.6))", title, v));
  }
  Vector_Listing(c, phase, kv);
  // The summary and the keyword records start here. The cell has its own rows ahead of the main
  // layout, which therefore has no cell entry.
  if (!integrated) {
    c.S(Format_IO::Write_Records("(/,a)", " => Cell parameters      :"));
    for (int j = 1; j <= 6; ++j)
      c.S(Format_IO::Write("(27x,2f10.5)", pp.Cell_Constants[j],
                           sigma[static_cast<std::size_t>(j - 1)]));
    c.S(" ");
    c.P(Format_IO::Write("(a,6f10.5)", "CELL ", pp.Cell_Constants[1], pp.Cell_Constants[2],
                         pp.Cell_Constants[3], pp.Cell_Constants[4], pp.Cell_Constants[5],
                         pp.Cell_Constants[6]));
    c.P(Format_IO::Write("(a,6f10.5)", "SIGM ", sigma[0], sigma[1], sigma[2], sigma[3], sigma[4],
                         sigma[5]));
    c.P(Format_IO::Write("(a,i5)", "NNVK ", phase.Nvk));
    Vector_Summary(c, phase, kv);
    const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
    std::string layout =
        tof ? "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
              "' => Overall tem. factor  : ',2F10.5/,' => T.O.F. FWHM sig-2,1,0: ',2F10.5/"
              "2(27X,2F10.5,/),' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
              "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
              "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,"
            : "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,"
              "' => Overall tem. factor  : ',2F10.5/,' => Halfwidth parameters : ',2F10.5/"
              "2(27X,2F10.5,/),' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
              "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),"
              "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
    if (phase.Str == Data_Model::Microstructure::Models)
      layout += tof ? "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
                    : "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
    layout += tof ? "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"
                  : "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
    std::vector<float> v;
    // Pairs in layout order: 16 pairs, or 19 with the strain slots, whose condition must match the
    // one that extends the layout above.
    for (const int s : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) pair(v, s);
    if (phase.Str == Data_Model::Microstructure::Models)
      for (const int s : {18, 19, 20}) pair(v, s);
    for (const int s : {34, 51}) pair(v, s);
    c.S(Format_IO::Write_Records(layout, v));
    if (phase.Str == Data_Model::Microstructure::Models) Shape_Blocks(c, pp, pr, t, false);
    std::vector<float> r;
    const int slots_all[] = {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16, 18, 19, 20, 34, 51};
    for (const int s : slots_all) {
      // Slots 18, 19, 20, 34 and 51 stand last so that one break leaves them all out. With them
      // the 19 pairs fill the 38 numbers of the format; without them 14 pairs end at XYPA, and
      // STRA and SIZE receive no numbers.
      if (phase.Str != Data_Model::Microstructure::Models && s >= 18) break;
      pair(r, s);
    }
    c.P(Format_IO::Write_Records(
        "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
        "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
        r));
  }
  if (integrated) Integrated_Blocks(c, phase, pp, pr, t, false);
  if (!integrated) {
    if (pr.Lambda2_UVW == 1) {
      std::vector<float> u;
      for (const int s : {43, 44, 45}) pair(u, s);
      c.S(Format_IO::Write_Records("(a,/,3(27x,2f10.5,/),/)", " => U,V,W for Lambda(2)  : ", u));
    }
    if (further) {
      std::vector<float> a;
      pair(a, 41);
      pair(a, 42);
      c.S(Format_IO::Write_Records("(/,a,/,2(27x,2f10.5,/),/)",
                                   pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight
                                       ? " => Absorption parameters: "
                                       : " => Add. shape parameters: ",
                                   a));
    }
  }
  // Slots 95 to 97 hold the phase's own zero, SyCos and SySin shifts, the same ones that
  // Internal::Shown_Position adds to a 2theta reflection position. The label order must follow the
  // slot order.
  if (pp.Ph_Shift != 0) {
    const char* labels[] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    c.L(Format_IO::Write_Records("(/,/,a)", " =>  Phase-dependent shift parameters "));
    c.S(Format_IO::Write_Records("(/,/,a)", " =>  Phase-dependent shift parameters "));
    for (int i = 0; i < 3; ++i) {
      c.L(Format_IO::Write("(a,3f14.6)", labels[i], T(95 + i).value, T(95 + i).shift,
                           T(95 + i).sigma));
      c.S(Format_IO::Write("(a,2f14.6)", labels[i], T(95 + i).value, T(95 + i).sigma));
    }
  }
  if (pr.NORI == Data_Model::Orientation_Model::Multi_Axial_March_Dollase ||
      pr.NORI == Data_Model::Orientation_Model::Multi_Axial_Wright)
    Multiaxial_MD(c, pr, pp, t);
  // Runs last, with the checked values in t and, if the metric is refined, the new cell already
  // stored.
  Micro_Structure_Results(R, c, p, ph, t);
}

}  // namespace Results
