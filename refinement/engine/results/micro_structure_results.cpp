// The micro-structural blocks of a phase in a pattern after a cycle: the
// hkl-dependent shifts, the size and strain models, the Lorentzian mixing
// of the anisotropic strain and the special reflections chosen by the
// user.  They list the slots' values only; the slot update formed them.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine_results_internal.h"
#include "text_math/format_io.h"

namespace Results {

namespace {

namespace Microstructure = Data_Model::Microstructure;

// A label line and the slots of its row.
struct Labelled_Row {
  const char* label;
  // Both slots are inclusive, so a row covers last - first + 1 coefficients. That count has to
  // equal the number of names in the label: 70 to 74 is five slots under five names.
  int first, last;
};

// Models 101, 102, -102 and 103 share this label because all four keep the same five coefficients
// in slots 70 to 74.
constexpr const char* D4_First =
    " =>        D4_400                   D4_040                   D4_004                   D4_220"
    "                     D4_202 ";

// The label lines and slots of the hkl-dependent shift coefficients by
// shift model (101 to 114, -102).
std::vector<Labelled_Row> Shift_Rows(int mods) {
  // Each label must name its slots in ascending order, since the caller prints the slots in that
  // order and nothing compares names with numbers. A coefficient added to a row needs both a new
  // name and a wider slot range.
  switch (mods) {
    case 101:
      return {{" =>        D2_200              D2_020              D2_002              D2_011"
               "              D2_101              D2_110",
               64, 69},
              {D4_First, 70, 74},
              {" =>        D4_022                   D4_211                   D4_121                 "
               "  D4_112                     D4_310",
               75, 79},
              {" =>        D4_301                   D4_130                   D4_103                 "
               "  D4_013                     D4_031",
               80, 84}};
    case 102:
      return {{" =>        D2_200              D2_020              D2_002              D2_101", 64,
               67},
              {D4_First, 70, 74},
              {" =>        D4_022                   D4_121                   D4_301                 "
               "  D4_103",
               75, 78}};
    case -102:
      // Model -102 uses the same slots as 102 but not the same coefficients: slot 67 is D2_101
      // there and D2_110 here, and three of the four names for slots 75 to 78 differ as well.
      return {{" =>        D2_200              D2_020              D2_002              D2_110", 64,
               67},
              {D4_First, 70, 74},
              {" =>        D4_022                   D4_112                   D4_310                 "
               "  D4_130",
               75, 78}};
    case 103:
      return {{" =>        D2_200              D2_020              D2_002", 64, 66},
              {D4_First, 70, 74},
              {" =>        D4_022                 ", 75, 75}};
    case 104:
    case 105:
      // Coefficients are packed without gaps, so a slot has no fixed meaning across models. D2_002
      // sits in slot 65 here, but in slot 66 for models 101 to 103, where D2_020 takes slot 65.
      return {{" =>        D2_200              D2_002", 64, 65},
              {" =>        D4_400                   D4_004                   D4_220               "
               "      D4_202 ",
               70, 73}};
    case 106:
    case 107:
      return {{" =>        D2_200              D2_002", 64, 65},
              {" =>        D4_400                   D4_004                   D4_112               "
               "     D4_211 ",
               70, 73}};
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
      return {{" =>        D2_200              D2_002", 64, 65},
              {" =>        D4_400                   D4_004                   D4_112", 70, 72}};
    case 113:
    case 114:
      return {{" =>        D2_200", 64, 64},
              {" =>        D4_400                   D4_220", 70, 71}};
    default:
      // An empty list makes the caller's loop write no rows.
      return {};
  }
}

// A group of strain coefficients: its listing and summary label lines and
// its slots.
struct Strain_Group {
  // The listing label is spaced for value, shift and sigma of each slot, the summary label for one
  // number per slot, with the deviations on a second line below the values.
  const char* listing;
  const char* summary;
  // Inclusive slots, with one name in both labels for each of them.
  int first, last;
};

// Picks the label groups by symmetry. All models start at slot 18 and continue without gaps: cubic
// takes 18 to 19, orthorhombic 18 to 23, triclinic 18 to 32 in three groups of five. The case
// labels come from both Laue_Class and Strain_Model, so the codes of the two sets must stay
// distinct.
std::vector<Strain_Group> Strain_Groups(int model) {
  // The triclinic and Monoclinic_C models share both of these labels. The monoclinic case shares
  // only the summary label, as its listing label is spaced differently.
  constexpr const char* S1a =
      " =>           S_400                      S_040                      S_004                  "
      "    S_220                        S_202 ";
  constexpr const char* S1a_sum = " =>    S_400       S_040       S_004       S_220       S_202 ";
  switch (model) {
    case Data_Model::Laue_Class::Cubic_Low:
    case Data_Model::Laue_Class::Cubic_High:
      return {{" =>             S_400                        S_220", " =>    S_400       S_220", 18,
               19}};
    case Data_Model::Laue_Class::Trigonal_Low:
    case Data_Model::Laue_Class::Trigonal_3m1:
    case Data_Model::Laue_Class::Trigonal_31m:
    case Data_Model::Laue_Class::Hexagonal_Low:
    case Data_Model::Laue_Class::Hexagonal_High:
      return {{" =>             S_400                        S_004                        S_112",
               " =>    S_400       S_004       S_112", 18, 20}};
    case Data_Model::Laue_Class::Rhombohedral_Low:
    case Data_Model::Laue_Class::Rhombohedral_High:
      return {{" =>             S_400                        S_004                        S_112       "
               "                 S_211",
               " =>    S_400       S_004       S_112       S_211", 18, 21}};
    case Data_Model::Laue_Class::Tetragonal_Low:
    case Data_Model::Laue_Class::Tetragonal_High:
      return {{" =>             S_400                        S_004                        S_220       "
               "                 S_202",
               " =>    S_400       S_004       S_220       S_202", 18, 21}};
    case Data_Model::Laue_Class::Orthorhombic:
      return {{" =>            S_400                       S_040                       S_004         "
               "              S_220                         S_202                       S_022",
               " =>    S_400       S_040       S_004       S_220       S_202       S_022", 18, 23}};
    case Data_Model::Laue_Class::Monoclinic:
      return {{" =>           S_400                      S_040                      S_004            "
               "          S_220                      S_202 ",
               S1a_sum, 18, 22},
              {" =>           S_022                      S_121                      S_301            "
               "          S_103",
               " =>    S_022       S_121       S_301       S_103", 23, 26}};
    case Data_Model::Laue_Class::Triclinic:
      return {{S1a, S1a_sum, 18, 22},
              {" =>           S_022                      S_211                      S_121            "
               "          S_112                        S_310",
               " =>    S_022       S_211       S_121       S_112       S_310", 23, 27},
              {" =>           S_301                      S_130                      S_103            "
               "          S_013                        S_031",
               " =>    S_301       S_130       S_103       S_013       S_031", 28, 32}};
    case Data_Model::Strain_Model::Monoclinic_C:
      return {{S1a, S1a_sum, 18, 22},
              {" =>           S_022                      S_112                      S_310            "
               "          S_130",
               " =>    S_022       S_112       S_310       S_130", 23, 26}};
    default:
      // With no groups, the strain section below writes its headings and no coefficients.
      return {};
  }
}

}  // namespace

// Writes sections A to G in a fixed order, each under its own condition on the phase's model
// codes. c.L takes value, shift and sigma, c.S value and sigma, and c.P the strain and size
// coefficients without headings. The vector t is indexed directly by slot number, and several
// sections read the same slots under different names, so the model codes decide what a slot means.
void Micro_Structure_Results(Data_Model::Engine_Records& R, const Cycle_Context& c, int p, int ph,
                             const std::vector<Triple>& t) {
  const Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  // The slot is the index itself, with no offset and no range check, so t must reach past the
  // highest slot that the active models print.
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  // Numbers are interleaved slot by slot, which is what the repeated 3f groups of the listing
  // formats expect. Slots 70 to 74 give 15 numbers in five groups.
  const auto triples = [&](int first, int last) {
    std::vector<float> v;
    for (int s = first; s <= last; ++s) v.insert(v.end(), {T(s).value, T(s).shift, T(s).sigma});
    return v;
  };
  // The values of the slots, then their deviations.
  const auto values_sigmas = [&](int first, int last) {
    // For k slots the deviations start at v[k]. The GSTR and SIGM records below split the vector
    // at that place, so the two halves must not be interleaved.
    std::vector<float> v;
    for (int s = first; s <= last; ++s) v.push_back(T(s).value);
    for (int s = first; s <= last; ++s) v.push_back(T(s).sigma);
    return v;
  };
  // Value and sigma side by side, for formats whose columns alternate between the two, unlike the
  // two-line form of values_sigmas.
  const auto pairs = [&](int first, int last) {
    std::vector<float> v;
    for (int s = first; s <= last; ++s) v.insert(v.end(), {T(s).value, T(s).sigma});
    return v;
  };
  // The piece has to bring its own parentheses: "(3f8.4,1x)" with n = 5 becomes "(5(3f8.4,1x))".
  const auto repeat = [](const std::string& piece, int n) {
    return "(" + std::to_string(n) + piece + ")";
  };

  // The conditions c1 H + c2 K + c3 L = n c4 +/- c5 of a model, each with
  // the triple (listing) or the pair (summary) of its slot.
  const auto condition_lines = [&](const auto& q, int count, int before, const std::string& number,
                                   const std::array<const char*, 4>& words, const char* name) {
    // The format is left open here and closed by the tail: "i3" with the listing tail gives
    // "(3x,5(i3,a),3f12.5)". The five number-and-text groups take the five coefficients, each
    // followed by its word, the last one by the parameter name.
    const std::string head = "(3x,5(" + number + ",a),";
    for (int j = 1; j <= count; ++j) {
      // The argument before is the slot ahead of the first condition: with 63, condition 1 reads
      // slot 64. Conditions count from 1, also as the second index of q.
      const Triple x = T(before + j);
      // The variable argument list lets one line serve both outputs, but the tail must have as
      // many fields as numbers are passed: three for the listing, two for the summary.
      const auto line = [&](const std::string& tail, auto... numbers) {
        return Format_IO::Write(head + tail, q(1, j), words[0], q(2, j), words[1], q(3, j),
                                words[2], q(4, j), words[3], q(5, j), name, numbers...);
      };
      c.L(line("3f12.5)", x.value, x.shift, x.sigma));
      c.S(line("2f12.5)", x.value, x.sigma));
    }
  };

  // A. Additional shifts.
  if (phase.Sol != 0) {
    // The sign and size of this code select the layout: 1 or 2 for three plain shifts, 101 to 114
    // and -102 for the labelled rows, -2 to -10 for conditions.
    const int mods = phase.ModS;
    c.L(Format_IO::Write_Records("(/,/,a,/)", " => Additional Shift Parameters"));
    c.S(Format_IO::Write_Records("(/,a,/)", " => Additional Shift Parameters"));
    if (mods == 1 || mods == 2) {
      c.L(Format_IO::Write(
          "(a,a)", "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ",
          ""));
      // Three slots give nine numbers, so only three of the five groups in the format are filled.
      c.L(Format_IO::Write_Records("(1x,5(3f8.4,1x))", triples(38, 40)));
      c.S(Format_IO::Write_Records("(22x,a)", " Shift1    Shift2    Shift3"));
      // The 22 blanks match those of the label line above, and the second record puts each sigma
      // under its shift.
      c.S(Format_IO::Write_Records("(22x,3f10.5,/,22x,3f10.5)", values_sigmas(38, 40)));
    } else if ((mods >= 101 && mods <= 114) || mods == -102) {
      for (const Labelled_Row& r : Shift_Rows(mods)) {
        c.L(r.label);
        const int k = r.last - r.first + 1;
        // Only this row has six slots. At f8.4 it would take 1 + 6 * 25 = 151 columns; f7.3 brings
        // it down to 1 + 6 * 22 = 133, close to the 126 of a five-slot row.
        const bool second_order_triclinic = mods == 101 && r.first == 64;
        // A row of k = 5 slots gets the format "(1x,(5(3f8.4,1x)))".
        c.L(Format_IO::Write_Records(
            "(1x," + repeat(second_order_triclinic ? "(3f7.3,1x)" : "(3f8.4,1x)", k) + ")",
            triples(r.first, r.last)));
      }
    } else if (mods <= -2 && mods >= -10) {
      // The negated code is the number of conditions: -4 lists four, from slots 64 to 67. The
      // branch above has already taken -102, so it cannot be read as a count.
      condition_lines(phase.Shift_Cond, -mods, 63, "i3", {"H + ", "K + ", "L = ", "n +/- "},
                      "   Shift-param:");
    }
    c.L(Format_IO::Write_Records("(/,/)"));
  }

  // B. Additional strain.
  if (Data_Model::Strain_Further_Terms(phase.Strain_Model) &&
      phase.Str == Data_Model::Microstructure::Models) {
    // Slots 21 to 25 lie within the range 18 to 32 that section D uses for its coefficients, so
    // the test on Str decides under which names they are printed.
    c.L(Format_IO::Write_Records("(/,/,a,/,/)", " => Additional strain parameters:"));
    c.L(Format_IO::Write_Records("(1x,5(3f8.2,1x))", triples(21, 25)));
    c.L(Format_IO::Write_Records("(/,/)"));
    c.S(Format_IO::Write_Records("(/,a,/)", " => Additional strain parameters ==>"));
    // Five values on the first record, their five deviations on the second.
    c.S(Format_IO::Write_Records("(5f10.5,/,5f10.5)", values_sigmas(21, 25)));
  }

  // C. Size model.
  const int size = phase.Size_Model;
  if (Data_Model::Size_Conditions(size)) {
    c.L(Format_IO::Write_Records("(/,a)", " => Size-broadening parameters + hkl-conditions:"));
    c.S(Format_IO::Write_Records("(/,a)", " => Size-broadening parameters + hkl-conditions:"));
    // As with the shifts, the negated code is the count: a size code of -3 lists three conditions
    // from slots 51 to 53. These coefficients are written as f6.2 instead of i3, which must suit
    // the type of the array passed.
    condition_lines(phase.Size_Cond_Values, -size, 50, "f6.2",
                    {" H + ", " K + ", " L = ", " n +/- "}, "   Size-param:");
  } else if (size >= Data_Model::Size_Model::Harmonics_Monoclinic) {
    // The branch is entered by an ordered comparison, so it depends on how the size codes are
    // numbered: a new code above Harmonics_Monoclinic would also land here and get the harmonics
    // heading.
    const char* header = size == Data_Model::Size_Model::Quadratic_Form
                             ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                             : " => Spherical Harmonics coeff.(size):";
    c.L(Format_IO::Write_Records("(/,a)", header));
    // Nine slots in three records of three. The slash inside the repeated group starts a new
    // record before each row, which separates the first row from the heading.
    c.L(Format_IO::Write_Records("(3(/,3(1x,3f14.6)))", triples(51, 59)));
    c.S(Format_IO::Write_Records("(/,a)", header));
    c.S(Format_IO::Write_Records("(3(/,3(1x,2f11.5)))", pairs(51, 59)));
  }

  // D. Strain model.
  const int str = phase.Str;
  // A phase with a strain model gets rows named by symmetry. The branch further down handles the
  // same two Str codes without a model, and harmonic strain, with unnamed slots 18 to 27.
  if ((str == Microstructure::Laue_Strain || str == Microstructure::Quadratic_Size_Strain) &&
      phase.Strain_Model != Data_Model::Strain_Model::None) {
    c.L(Format_IO::Write_Records("(/,a,/)", " => Generalized S_HKL strain parameters:"));
    c.S(Format_IO::Write_Records("(/,a,/)", " => Generalized S_HKL strain parameters ==>"));
    // Counts the groups from 1, only to find the two triclinic groups whose summary layout
    // differs.
    int group = 0;
    for (const Strain_Group& g : Strain_Groups(phase.Strain_Model)) {
      ++group;
      const int k = g.last - g.first + 1;
      const std::string n = std::to_string(k);
      c.L(g.listing);
      c.L(Format_IO::Write_Records("(1x," + repeat("(3f12.6,1x)", k) + ")",
                                   triples(g.first, g.last)));
      c.S(g.summary);
      // Four slots give "(4f12.6,/,4f12.6)", values above deviations. The number of fields per
      // record must equal k, or the deviations would not start on their own line.
      std::string layout = "(" + n + "f12.6,/," + n + "f12.6)";
      // In the first triclinic group the deviations have five decimals, in the second the values
      // do. The width stays 12, so the columns still line up, and the third group keeps the
      // general layout.
      if (phase.Strain_Model == Data_Model::Laue_Class::Triclinic && group == 1)
        layout = "(5f12.6,/,5f12.5)";
      if (phase.Strain_Model == Data_Model::Laue_Class::Triclinic && group == 2)
        layout = "(5f12.5,/,5f12.6)";
      c.S(Format_IO::Write_Records(layout, values_sigmas(g.first, g.last)));
      const std::vector<float> v = values_sigmas(g.first, g.last);
      // The label and the numbers alternate as in the format: with k = 5, items 0 to 4 follow GSTR
      // and items 5 to 9 follow SIGM. This record keeps six decimals for all models, including the
      // triclinic groups treated apart above.
      c.P(Format_IO::Write_Records("(a," + n + "f12.6,/,a," + n + "f12.6)", "GSTR ",
                                   std::vector<float>(v.begin(), v.begin() + k), "SIGM ",
                                   std::vector<float>(v.begin() + k, v.end())));
    }
  } else if (str == Microstructure::Laue_Strain || str == Microstructure::Quadratic_Size_Strain ||
             str == Microstructure::Harmonic_Strain) {
    // Both cases print the same ten slots; this flag changes the headings and number formats, and
    // keeps harmonics out of the GSTR and SIGM records.
    const bool harmonics = str == Microstructure::Harmonic_Strain;
    c.L(Format_IO::Write_Records("(/,/,a,/,/)", harmonics
                                                    ? " => Spherical harmonics strain parameters:"
                                                    : " => Generalized strain parameters:"));
    const std::string row = harmonics ? "(1x,5(3f12.6,1x))" : "(1x,5(3f8.2,1x))";
    // Ten slots in two rows of five, 18 to 22 here and 23 to 27 after the blank records, without
    // coefficient names.
    c.L(Format_IO::Write_Records(row, triples(18, 22)));
    c.L(Format_IO::Write_Records("(/,/)"));
    c.L(Format_IO::Write_Records(row, triples(23, 27)));
    c.S(Format_IO::Write_Records("(/,a,/)", harmonics
                                                ? " => Spherical harmonics strain parameters ==>"
                                                : " => Generalized strain parameters ==>"));
    const std::string pair_rows = harmonics ? "(5f12.6,/,5f12.6)" : "(5f10.5,/,5f10.5)";
    c.S(Format_IO::Write_Records(pair_rows, values_sigmas(18, 22)));
    c.S(Format_IO::Write_Records(pair_rows, values_sigmas(23, 27)));
    c.S(" ");
    if (!harmonics)
      for (const int first : {18, 23}) {
        // Each pass covers five slots, 18 to 22 and then 23 to 27, so the split into values and
        // deviations is at 5.
        const std::vector<float> v = values_sigmas(first, first + 4);
        c.P(Format_IO::Write_Records("(a,5f10.5,/,a,5f10.5)", "GSTR ",
                                     std::vector<float>(v.begin(), v.begin() + 5), "SIGM ",
                                     std::vector<float>(v.begin() + 5, v.end())));
      }
  }

  // E. Lorentzian mixing of the anisotropic strain.
  if (phase.Strain_Model != Data_Model::Strain_Model::None &&
      pp.Npr >= Data_Model::Profile::Tch_Pseudo_Voigt) {
    // Slot 33 follows directly on the last triclinic strain slot, 32. The condition above does not
    // look at Str, and its comparison of Npr relies on the numeric order of the profile codes.
    const Triple x = T(33);
    c.L(Format_IO::Write_Records("(/,a)", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter"));
    c.L(Format_IO::Write("(5x,3f12.6)", x.value, x.shift, x.sigma));
    c.S(Format_IO::Write_Records("(/,a)", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter"));
    c.S(Format_IO::Write("(5x,2f12.6)", x.value, x.sigma));
  }

  // F. Generalized size.
  if (str == Microstructure::Quadratic_Size || str == Microstructure::Quadratic_Size_Strain) {
    c.L(Format_IO::Write_Records("(/,/,a,/,/)", " => Generalized size parameters ==>"));
    // Six slots make 18 numbers, nine to a record, so each line holds three coefficients. Section
    // C reads the same slots from 51 on when a size model is set.
    c.L(Format_IO::Write_Records("(2x,9f12.4,/,2x,9f12.4)", triples(51, 56)));
    c.S(Format_IO::Write_Records("(/,a,/)", " => Generalized size parameters ==>"));
    c.S(Format_IO::Write_Records("(6f12.6,/,6f12.6)", values_sigmas(51, 56)));
    c.S(" ");
    // The same two records as in the summary, six values and then six deviations, with no GSTR or
    // SIGM labels.
    c.P(Format_IO::Write_Records("(6f12.6,/,6f12.6)", values_sigmas(51, 56)));
  }

  // G. Special reflections.
  const int n_special =
      std::min<int>(pp.Nsp_Ref, static_cast<int>(pp.Special_Reflections.size()));
  // The count is the smaller of Nsp_Ref and the number of stored records, so the loop below cannot
  // index past the vector. A zero or negative count skips the section, heading included.
  if (n_special > 0) {
    c.L(Format_IO::Write_Records(
        "(/,/,a,/,a,a)", " => Parameters of special reflections selected by the user:",
        "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
        "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma"));
    // The slots of the special reflections follow the phase's own and the
    // further ones, phase after phase.
    int before = 0;
    // Earlier phases count with their full Nsp_Ref in this pattern, not with the number of records
    // stored, and a negative count adds nothing. With counts 2 and 0 for phases 1 and 2, phase 3
    // starts after 2 reflections.
    for (int j = 1; j < ph; ++j) before += std::max(Data_Model::Phase_Pattern(R, j, p).Nsp_Ref, 0);
    // Each reflection owns five consecutive slots. With two reflections before, the base is
    // Phase_Param_Count + 10, and this phase's first reflection takes the five slots after it.
    const int base = phase.Phase_Param_Count + 5 * before;
    // Both layouts hold ten numbers after the indices. Time of flight gives the first value and
    // its sigma fewer decimals, which leaves room for larger numbers in the same width.
    const char* layout = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight
                             ? "(3i4,i5,2f12.3,8f12.5)"
                             : "(3i4,i5,10f12.5)";
    for (int j = 1; j <= n_special; ++j) {
      const Data_Model::Special_Reflection_Record& r =
          pp.Special_Reflections[static_cast<std::size_t>(j - 1)];
      const int first = base + 5 * (j - 1) + 1;
      // The five slots become ten numbers alternating value and sigma, in the order of the column
      // heading.
      c.L(Format_IO::Write(layout, r.h, r.k, r.l, r.nvk, pairs(first, first + 4)));
    }
  }
}

}  // namespace Results
