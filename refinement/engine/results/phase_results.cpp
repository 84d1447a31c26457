// The results of one phase in a cycle: its header, the shifts of its atom
// parameters with their listing (coordinates, displacement and occupancy,
// anisotropic betas with the eigen-analysis of the summary), then its
// profile parameters in every pattern it contributes to.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/cycle_results.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine_results_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"

namespace Results {

namespace {

// A text at its declared width, as the fixed-width fields expect it (a
// shorter text in a wider field would be right-aligned).
std::string Padded(const std::string& s, std::size_t width) {
  // A text longer than the width is kept whole, because the larger of the two sizes wins; "Fe" at
  // width 4 gains two blanks, while a five-letter text stays at five.
  std::string t = s;
  t.resize(std::max(width, t.size()), ' ');
  return t;
}

// Printed sigmas of atom parameters stay below 1.
float Capped(float sigma) { return sigma >= 1.0f ? 0.999999f : sigma; }

int Truncated(float x) { return static_cast<int>(x); }

// The factor that lists slot s of an atom of a rigid-body phase in the unit
// of its control file: the angles the set-up turned into radians (those of
// a file in degrees) are listed in degrees again.
float File_Unit_Factor(const Data_Model::Atom_Param_Record& atom, int s) {
  // The factor only affects what is listed: callers multiply value, shift and sigma by it alike,
  // and the atom record keeps its radians.
  if (!atom.Rigid_Angles_In_Radians) return 1.0f;
  // Which slots hold angles depends on the atom, so the list is asked for per atom. An angle slot
  // holding 1.5707964 is listed as 90 degrees, while a distance or coordinate slot of the same
  // atom keeps the factor 1.
  const std::vector<int> angles = Data_Model::Rigid_Angle_Slots(atom);
  return std::find(angles.begin(), angles.end(), s) != angles.end()
             ? static_cast<float>(ORBX_Kit::Radians_To_Degrees)
             : 1.0f;
}

// The internal coordinates, centre and turn of the rigid-body atoms (slots
// 9 to 15), their angles in the unit of the control file and the centre
// along a layer axis in angstrom.
void Rigid_Body_Results(Data_Model::Engine_Records& R, const Cycle_Context& c,
                        const Data_Model::Phase_Record& phase, int offset,
                        const std::vector<Atom_Triples>& triples, const std::array<float, 3>& f) {
  // These headings name the slots in the order the loop below collects them, 9 to 15, so a change
  // of slot order or column width has to be made in both places.
  c.L(Format_IO::Write_Records(
      "(/,2a,/,2a,/,a,/)", " Atom        r9       dr9       sr9",
      "     the10      dt10      st10     phi11      dP11      sP11",
      "           Xo12      dX12      sX12      Yo13      dY13      sY13",
      "      Zo14      dZ14      sZ14", "          Chi15      dC15      sC15"));
  c.S(Format_IO::Write_Records(
      "(/,a,/,/,a,/,a,/)",
      " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
      " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
      "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15"));
  // The triples are indexed from 0 within the phase, but the atom store is numbered from 1 across
  // all phases; hence n for the one and offset + n + 1 for the other.
  for (int n = 0; n < phase.Nat; ++n) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
    const auto& t = triples[static_cast<std::size_t>(n)];
    const std::string label =
        ORBX_Kit::Padded_To_Width(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
    // This flag only picks the layout, with three decimals for angles in place of six or five. The
    // conversion itself comes from File_Unit_Factor, which looks at a different field of the atom.
    const bool degrees = atom.Vek >= 1;
    // One atom gives 21 numbers in listed (seven slots of value, shift and sigma), seven each in
    // values and sigmas, and 14 in pairs. The layouts below consume them strictly in this order.
    std::vector<float> listed, values, sigmas, pairs;
    for (int s = 9; s <= 15; ++s) {
      // Slots 12 to 14 hold the centre and take the axis factors f[0] to f[2]. With layer axis 3
      // and a cell length of 12.5, a Zo of 0.2 in slot 14 is listed as 2.5; the other slots get 1
      // from this term.
      const float k = File_Unit_Factor(atom, s) *
                      (s >= 12 && s <= 14 ? f[static_cast<std::size_t>(s - 12)] : 1.0f);
      const Triple& v = t[static_cast<std::size_t>(s)];
      listed.insert(listed.end(), {v.value * k, v.shift * k, v.sigma * k});
      values.push_back(v.value * k);
      sigmas.push_back(v.sigma * k);
      pairs.insert(pairs.end(), {v.value * k, v.sigma * k});
    }
    if (degrees) {
      // The degree layout follows the slots: six decimals for r9, three for the angles in slots 10
      // and 11, six for the centre and three for the turn in slot 15.
      c.L(Format_IO::Write_Records(
          "(1x,a,3f10.6,6f10.3,/,7x,9f10.6,/,7x,3f10.3,6f10.6,/,7x,9f10.6)", label, listed));
      if (c.out_summary)
        c.S(Format_IO::Write_Records(
            "(1x,a,2(1x,f9.5),4(1x,f9.3),/,7x,6(1x,f9.5),2(1x,f9.3))", label, pairs));
    } else {
      c.L(Format_IO::Write_Records("(1x,a,9f10.6,/,7x,9f10.6,/,7x,9f10.6,/,7x,9f10.6)", label,
                                   listed));
      if (c.out_summary)
        c.S(Format_IO::Write_Records("(1x,a,6(1x,f9.5),/,7x,8(1x,f9.5))", label, values,
                                     sigmas));
    }
  }
}

// Displacement wave w of an atom of a modulated phase holds Dx, Dy, Dz,
// their three imaginary components and its phase in the seven slots from
// First_Wave_Slot + 7 (w - 1); the atom line's Nki counts the waves.
constexpr int First_Wave_Slot = 19;
// The stride between waves: the shift loop of Phase_Results and the listing in Wave_Results both
// derive their slot ranges from it, so the two must stay in step.
constexpr int Wave_Slots = 7;
// The clamp turns a negative count into no waves and stops a large one at Max_K_Lines, which
// bounds the slot numbers computed from the count.
int Waves(const Data_Model::Atom_Param_Record& atom) {
  return std::clamp(atom.Nki, 0, Data_Model::Max_K_Lines);
}

// The displacement waves of the atoms of a modulated phase: each wave as
// its real components, then its imaginary components and phase.
void Wave_Results(Data_Model::Engine_Records& R, const Cycle_Context& c,
                  const Data_Model::Phase_Record& phase, int offset,
                  const std::vector<Atom_Triples>& triples) {
  c.L(Format_IO::Write_Records(
      "(/,/,a,/,/,a)", " => Atomic Displacement parameters, shifts, and standard deviations",
      " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  "
      "dDPhas sDPhas"));
  c.S(Format_IO::Write_Records(
      "(/,a,/,/,a,/)", " ==> Atomic Displacement parameters:",
      "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas"));
  // An atom without waves prints no line at all here, since its label is written together with its
  // first wave.
  for (int n = 0; n < phase.Nat; ++n) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
    const auto& t = triples[static_cast<std::size_t>(n)];
    const std::string label =
        ORBX_Kit::Padded_To_Width(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
    for (int w = 1; w <= Waves(atom); ++w) {
      // The first wave starts at slot 19 and the second at 19 + 7 = 26, which runs to slot 32.
      const int first = First_Wave_Slot + Wave_Slots * (w - 1);
      // Listing triples and summary (value, truncated sigma x 1e5) groups
      // of slots first + from .. first + to - 1.
      const auto listed = [&](int from, int to) {
        // The range is half open: (0, 3) picks the three real components, and (3, 7) the three
        // imaginary ones plus the phase. Each slot adds value, shift and capped sigma, one group
        // of the layout.
        std::vector<float> row;
        for (int s = first + from; s < first + to; ++s) {
          const Triple& x = t[static_cast<std::size_t>(s)];
          row.insert(row.end(), {x.value, x.shift, Capped(x.sigma)});
        }
        return row;
      };
      // The layout mixes text, reals and integers in a number that depends on the range, so the
      // items are gathered in a list first. Their order must match the layout: lead text, then a
      // real and an integer per slot, then the tail if there is one.
      const auto summed = [&](const char* layout, const std::string& lead, int from, int to,
                              const char* tail) {
        std::vector<Format_IO::Out_Item> items = {{Format_IO::Out_Item::Kind::Text, 0, 0.0, lead}};
        for (int s = first + from; s < first + to; ++s) {
          const Triple& x = t[static_cast<std::size_t>(s)];
          items.push_back({Format_IO::Out_Item::Kind::Real4, 0, x.value, {}});
          // The sigma is expressed in units of the fifth decimal of the value before it, so a
          // sigma of 0.0078125 appears as 781 in the brackets.
          items.push_back({Format_IO::Out_Item::Kind::Integer,
                           Truncated(Capped(x.sigma) * 100000.0f),
                           0.0,
                           {}});
        }
        // The layout for the real components has no closing text field, so a null tail adds no
        // item.
        if (tail != nullptr) items.push_back({Format_IO::Out_Item::Kind::Text, 0, 0.0, tail});
        return Format_IO::Write_Records(layout, std::span<const Format_IO::Out_Item>(items));
      };
      const char* imaginary = "  <-- imaginary component+phase";
      // Only the first wave carries the atom label; the lines of later waves begin with blanks, so
      // they read as a continuation of the same atom.
      if (w == 1) {
        c.L(Format_IO::Write("(1x,a,2x,3(3f8.5,1x))", label, listed(0, 3)));
        c.L(Format_IO::Write("(1x,a,2x,4(3f8.5,1x),a)", "    ", listed(3, 7), imaginary));
      } else {
        c.L(Format_IO::Write("(a,3(3f8.5,1x))", "         ", listed(0, 3)));
        c.L(Format_IO::Write("(a,4(3f8.5,1x),a)", "         ", listed(3, 7), imaginary));
      }
      c.S(summed("(1x,a,2x,3(f8.5,'(',i4,') '))", label, 0, 3, nullptr));
      c.S(summed("(1x,a,2x,4(f8.5,'(',i4,') '),a)", w == 1 ? "      " : "    ", 3, 7,
                 " <-- imaginary components"));
    }
  }
}

}  // namespace

// Works in two passes over the atoms. The first applies the shifts and keeps a value, shift and
// sigma triple for every slot; the second and all later tables print from those triples and apply
// nothing again. The shifts therefore have to come before the atom listings, and the function is
// meant to run once per phase and cycle, as another call would apply the same shifts again.
void Phase_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int ph) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  // The sign of the job code plays no part in choosing the kind of phase, so all comparisons below
  // use its absolute value.
  const int jbt = std::abs(phase.JBT);
  // The two profile-matching jobs get no atom headings and no ATOM or SIGM records. The shift loop
  // does not test this flag, so it still runs over whatever atoms the phase has.
  const bool structure = jbt != Data_Model::Phase_Job::Profile_Matching_Scale &&
                         jbt != Data_Model::Phase_Job::Profile_Matching_Intensities;
  const bool rigid = jbt == Data_Model::Phase_Job::Rigid_Body;
  const bool magnetic = Magnetic_Phase(phase);
  const bool modulated = jbt == Data_Model::Phase_Job::Displacement_Modes;
  // Factors for printing x, y and z, all 1 unless the phase has a layer axis from 1 to 3. With
  // axis 3 and a cell length of 12.5, f becomes {1, 1, 12.5} and z = 0.2 is listed as 2.5
  // angstrom, while the stored coordinate stays a fraction.
  std::array<float, 3> f{1.0f, 1.0f, 1.0f};
  if (phase.Layer_Axis >= 1 && phase.Layer_Axis <= 3)
    f[static_cast<std::size_t>(phase.Layer_Axis - 1)] =
        phase.Phase_Cell.lengths[static_cast<std::size_t>(phase.Layer_Axis - 1)];

  // 1. Header.
  c.L(" " + std::string(87, '-'));
  // The title goes through fields of 70, 40 and 30 characters; padding it to its declared width
  // keeps a short title left-aligned in them.
  const std::string title = Padded(phase.Phase_Title, Data_Model::Phase_Record::Title_Width);
  c.L(Format_IO::Write("(a,i2,a,a70)", " => Phase ", ph, " Name: ", title));
  c.L(" " + std::string(87, '-'));
  if (structure) {
    c.L(" => New parameters, shifts, and standard deviations");
    c.L("");
    if (rigid) {
      c.L(" Atom        x1     dx1     sx1       y2     dy2     sy2       z3     dz3     sz3       "
          "b4     db4     sb4     o5     do5     so5");
      c.L("          Thet7     dP7     sT7     Phi8     dP8     sP8");
    } else {
      c.L(" Atom        x       dx      sx       y       dy      sy       z       dz      sz       "
          "B       dB      sB      occ.    docc.   socc.");
    }
    c.L("");  // the layout's closing "/"
  }
  const std::string dashes(78, '-');
  c.S("");
  c.S(dashes);
  std::string symbol = phase.SG_Symbol;
  // Unlike Padded, this also cuts a longer symbol down to the declared width, so the fixed columns
  // after the title hold.
  symbol.resize(Data_Model::Phase_Record::SG_Symbol_Width, ' ');
  c.S(Format_IO::Write("(a,i2,1x,a40,a20)", " => Phase No. ", ph, title, symbol));
  c.S(dashes);
  c.S("");
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
    // A pattern is listed only if the phase contributes to it and the pattern takes part in the
    // run; the loop at the end that calls Profile_Results applies the same two conditions.
    if (pp.Phase_Contributes == 0 || !Profiles::Pattern_In_Use(R, p)) continue;
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    // The mark "/2" follows the count when the two wavelengths differ by more than 1e-6, as with
    // 1.5406 and 1.5444; equal wavelengths leave two blanks, so the columns do not move.
    c.S(Format_IO::Write_Records("(a,i3,a,i6,a,/)", " =>  No. of reflections for pattern#: ", p,
                                 ":", pp.Reflection_Counts,
                                 std::abs(pr.Lambda1 - pr.Lambda2) > 1e-6f ? "/2" : "  "));
  }
  c.P(Format_IO::Write("(a,i1,1x,a30)", "PHAS", ph, title));
  c.P(Format_IO::Write("(a,a20)", "SPGR ", symbol));
  c.P(Format_IO::Write("(a,i4)", "NATM ", phase.Nat));
  c.P(Format_IO::Write("(a,4i4)", "COND ", phase.JBT, phase.Aniso_Mode, phase.Str, phase.Furth));
  if (c.out_summary && structure) {
    if (rigid) {
      c.S(Format_IO::Write_Records("(/,a,/)", "   ==> ATOM PARAMETERS (Rigid Body description) :"));
      c.S("  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
      c.S("            Thet7   sT7    Phi8   sP8");
    } else {
      c.S(Format_IO::Write_Records("(/,a,/)", " ==> ATOM PARAMETERS:"));
      c.S("  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
    }
  }

  // 2. Atoms: every slot's shift, then the listings of what this program
  // lists (coordinates, B, occupancy, rigid-body angles, betas).
  const int offset = Data_Model::Phase_Atom_Offset(R, ph);
  // The max matters because a negative Nat converted to size_t would ask for an enormous vector.
  // With Nat at 0 or below the vector is empty and the atom loops do not run.
  std::vector<Atom_Triples> triples(static_cast<std::size_t>(std::max(phase.Nat, 0)));
  // Raised by the first atom that has anisotropic betas; it decides later whether the betas table
  // and its headings are written at all.
  bool betas = false;
  const bool form_factors = structure && (phase.Aniso_Mode == 3 || phase.Aniso_Mode == 4);
  for (int n = 0; n < phase.Nat; ++n) {
    Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
    auto& t = triples[static_cast<std::size_t>(n)];
    // Without modulation this gives 19 + 0 - 1 = 18, so the test for slots 19 to 18 matches
    // nothing. With two waves it gives 32, and slots 19 to 32 take the factor R_at.
    const int last_wave_slot = First_Wave_Slot + Wave_Slots * (modulated ? Waves(atom) : 0) - 1;
    // The magnetic block shifts the moment slots, each with its relations.
    const int last_moment_slot = magnetic && Moment_Atom(atom) ? Last_Moment_Slot(phase) : 0;
    for (int s = 1; s <= Data_Model::NAT_P; ++s) {
      // Displacement waves move with the atoms' factor.
      const float relaxation =
          s <= 8 || (s <= 12 && !rigid) || (s >= First_Wave_Slot && s <= last_wave_slot) ? g.R_at
                                                                                         : g.R_an;
      // The number of the refined parameter behind the slot, with 0 meaning none. The form-factor
      // test below compares k with n_refined before it reads VX(k), and that order keeps larger
      // numbers from being used as an index there.
      const int k = atom.Atom_Numbers[s];
      // Set before any skip, so a slot that is not refined, or is left to another block, still
      // lists its value with shift and sigma 0.
      t[static_cast<std::size_t>(s)] = {atom.Atom_Values[s], 0.0f, 0.0f};
      // The moment slots, from 6 to last_moment_slot, are left to the magnetic block; shifting
      // them here too would move them twice. For an atom without a moment the upper end is 0 and
      // the range is empty.
      if (k == 0 || (s >= 6 && s <= last_moment_slot)) continue;
      // A form-factor parameter that would jump by more than the limit in
      // one cycle keeps its value (shift and deviation 0).
      if (form_factors && atom.N_t >= Data_Model::Atom_Kind::Form_Factor && s >= 13 && s <= 50 &&
          k <= c.n_refined &&
          std::abs(relaxation * Data_Model::Arrays().VX(k) * atom.Atom_Codes[s]) >
              Form_Factor_Shift_Limit) {
        // Reached when relaxation times solution times multiplier exceeds the limit in size. For
        // instance 0.5 * 4 * 1 gives a jump of 2, which is what gets compared with
        // Form_Factor_Shift_Limit.
        Run_Services::Observer().Screen(
            " Warning! A form-factor parameter is undergoing a crazy variation!");
        Run_Services::Observer().Screen(
            " Program is fixing such parameter to its previous value! ");
        c.L(Format_IO::Write_Records(
            "(/,a,/,a)",
            " ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
            "       Program is fixing such parameter to its previous value (s.d. unreliable)"));
        // Leaving here skips Apply, so the default triple set at the top of the loop stands. The
        // test runs slot by slot, so the atom's other parameters still move.
        continue;
      }
      t[static_cast<std::size_t>(s)] =
          c.Apply(atom.Atom_Values[s], k, atom.Atom_Codes[s], relaxation);
    }
    // Anisotropic moment atoms count only in a magnetic phase. The loop that prints the betas
    // repeats this condition, and the two must agree or headings would appear without rows.
    betas = betas || atom.N_t == Data_Model::Atom_Kind::Anisotropic ||
            (magnetic && atom.N_t == Data_Model::Atom_Kind::Moment_Anisotropic);
  }
  // A separate pass, so that warnings raised while shifting come out ahead of the table instead of
  // between its rows.
  for (int n = 0; n < phase.Nat; ++n) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
    const auto& t = triples[static_cast<std::size_t>(n)];
    const std::string label =
        ORBX_Kit::Padded_To_Width(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
    const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
    if (structure) {
      // These records carry the coordinates as fractions and the sigmas uncapped, without the
      // layer-axis factor, unlike the listing and the summary below.
      c.P(Format_IO::Write("(a,a,5f10.5,2i3,i5)", "ATOM ", label, T(1).value, T(2).value,
                           T(3).value, T(4).value, T(5).value, atom.In, atom.Fin, atom.Spc));
      c.P(Format_IO::Write("(a,5f10.5)", "SIGM     ", T(1).sigma, T(2).sigma, T(3).sigma,
                           T(4).sigma, T(5).sigma));
    }
    std::vector<float> row;
    for (int s = 1; s <= 5; ++s) {
      const float k = s <= 3 ? f[static_cast<std::size_t>(s - 1)] : 1.0f;
      // The cap is applied before the scaling, so along a layer axis a printed sigma can exceed 1:
      // with a length of 12.5 the largest is about 12.5 angstrom.
      row.insert(row.end(), {T(s).value * k, T(s).shift * k, Capped(T(s).sigma) * k});
    }
    c.L(Format_IO::Write("(1x,a,2x,5(3f8.5,1x))", label, row));
    // The angles of a rigid group in degrees when its file gives degrees.
    const bool degrees = atom.Vek >= 1;
    // Each angle gets its own factor, since slots 7 and 8 are looked up separately in the atom's
    // list of angle slots.
    const float k7 = File_Unit_Factor(atom, 7), k8 = File_Unit_Factor(atom, 8);
    if (rigid)
      c.L(Format_IO::Write(degrees ? "(1x,8x,2(3f8.3,1x))" : "(1x,8x,2(3f8.5,1x))",
                           T(7).value * k7, T(7).shift * k7, Capped(T(7).sigma) * k7,
                           T(8).value * k8, T(8).shift * k8, Capped(T(8).sigma) * k8));
    if (c.out_summary && structure) {
      // The multiplicity is worked out from the position after this cycle's shift. It takes plain
      // fractions, not the values scaled by f, because symmetry operations act on fractional
      // coordinates.
      ORBX_Space_Groups::Real_Vector3 x{T(1).value, T(2).value, T(3).value};
      const int mu = ORBX_Space_Groups::Site_Multiplicity(x, phase.Phase_SpaceGroup);
      // Each bracket gives the sigma in units of the last printed decimal: times 100000 for
      // coordinates with five decimals, times 1000 for B and occupancy with three. A B sigma of
      // 0.03125 prints as 31.
      c.S(Format_IO::Write("(1x,a,1x,3(f8.5,'(',i4,') '),2(f6.3,'(',i3,') '),i4)", label,
                           T(1).value * f[0], Truncated(Capped(T(1).sigma) * 100000.0f * f[0]),
                           T(2).value * f[1], Truncated(Capped(T(2).sigma) * 100000.0f * f[1]),
                           T(3).value * f[2], Truncated(Capped(T(3).sigma) * 100000.0f * f[2]),
                           T(4).value, Truncated(Capped(T(4).sigma) * 1000.0f), T(5).value,
                           Truncated(Capped(T(5).sigma) * 1000.0f), mu));
      if (rigid) {
        // Follows the decimals of the layout on the next line, three for degrees and five for
        // radians, so that the bracketed sigma again counts units of the last digit.
        const float digits = degrees ? 1000.0f : 100000.0f;
        c.S(Format_IO::Write(degrees ? "(a,2(f8.3,a,i4,a))" : "(a,2(f8.5,a,i4,a))", "        ",
                             T(7).value * k7, "(", Truncated(Capped(T(7).sigma) * k7 * digits),
                             ") ", T(8).value * k8, "(",
                             Truncated(Capped(T(8).sigma) * k8 * digits), ") "));
      }
    }
  }
  // 3. Displacement waves.
  if (modulated) Wave_Results(R, c, phase, offset, triples);
  // 4. The rigid-body parameters, or the anisotropic betas.
  if (rigid && structure && (phase.Aniso_Mode == 1 || phase.Aniso_Mode == 4))
    Rigid_Body_Results(R, c, phase, offset, triples, f);
  // Rigid-body phases are left out because their slots 13 to 15 hold centre coordinates and a
  // turn, which would be printed as betas.
  if (betas && !rigid) {
    c.L("");
    c.L(" Atom         B11      DB11      SB11       B22      DB22      SB22       B33      DB33  "
        "    SB33");
    c.L("              B12      DB12      SB12       B13      DB13      SB13       B23      DB23  "
        "    SB23");
    c.S(Format_IO::Write_Records("(/,a,/)", " =>   Anisotropic Betas*1E04"));
    c.S(" Name        B11     B22     B33     B12     B13     B23  ");
    c.S("            sB11    sB22    sB33    sB12    sB13    sB23  ");
    c.S("");
    for (int n = 0; n < phase.Nat; ++n) {
      const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
      if (atom.N_t != Data_Model::Atom_Kind::Anisotropic &&
          !(magnetic && atom.N_t == Data_Model::Atom_Kind::Moment_Anisotropic))
        continue;
      const auto& t = triples[static_cast<std::size_t>(n)];
      const std::string label =
          ORBX_Kit::Padded_To_Width(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
      std::vector<float> row, values, sigmas;
      // Holds slots 13 to 18 at indices 0 to 5, in the order 11, 22, 33, 12, 13, 23 of the
      // headings; the eigen-analysis receives the betas in this order.
      std::array<float, 6> beta{};
      for (int s = 13; s <= 18; ++s) {
        const Triple& b = t[static_cast<std::size_t>(s)];
        row.insert(row.end(), {b.value, b.shift, b.sigma});
        // The summary shows betas times 10000, as its heading says, while the listing keeps them
        // unscaled: a beta of 0.0025 appears as 25.0 in the summary.
        values.push_back(b.value * 1.0e4f);
        sigmas.push_back(b.sigma * 1.0e4f);
        beta[static_cast<std::size_t>(s - 13)] = b.value * 1.0e4f;
      }
      c.L(Format_IO::Write_Records("(1x,a,9f10.6,/,7x,9f10.6)", label, row));
      if (c.out_summary) {
        c.S(Format_IO::Write_Records("(1x,a,1x,6f8.1,/,8x,6f8.1)", label, values, sigmas));
        // The analysis gets the already scaled betas, and it runs only when the summary is being
        // written, directly after the atom's own lines.
        Displacement_Eigen_Analysis(R, ph, beta);
      }
    }
  }
  // 5. Form factors.
  if (form_factors) Form_Factor_Results(R, c, ph, triples);
  // The mode amplitudes move with the phase's further parameters (below),
  // their one store.
  Restraint_Results(R, c, ph);
  // Takes care of the moment slots that the shift loop passed over; in the triples handed to it,
  // those slots still hold the value from before any shift, with shift and sigma 0.
  Magnetic_Results(R, c, ph, triples);

  // Profile parameters belong to a pair of phase and pattern, so they are handled once for each
  // pattern in use, after the atom and magnetic blocks.
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p)
    if (Data_Model::Phase_Pattern(R, ph, p).Phase_Contributes != 0 &&
        Profiles::Pattern_In_Use(R, p))
      Profile_Results(R, c, p, ph);
}

}  // namespace Results
