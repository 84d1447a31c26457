// The micro-structure lines of a phase's per-pattern block: the shift
// conditions, the size lines of its size model, the strain lines of its
// strain model and strain flag, and the Lorentzian strain.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/microstructure_labels.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Control_File {

// Writes the size and strain parameters of a phase for one pattern, driven by tables that tie a
// comment line to a run of parameter slots. The lookups turn a model number into such rows, small
// helpers print a run as a line of values and a line of codes, and the main writer picks the
// blocks from Str, the size model and the strain model. Different models reuse the same slots
// (size from 51, strain from 18 or 21), so the row chosen gives a slot its meaning. The same
// labels are also split into coefficient names, so their wording and word order count as data.
std::vector<Coefficient_Line> Size_Harmonic_Lines(int model) {
  using namespace Data_Model;
  // The sign of the model is dropped here, so both signs give the same rows; a model that is not a
  // harmonic one gives no rows.
  switch (std::abs(model)) {
    case Size_Model::Harmonics_Monoclinic:
      // After the label come first slot, count, width and decimals. The nine monoclinic terms run
      // on without a gap: 51 to 56 here, 57 to 59 in the next row.
      return {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 51, 6, 11, 6},
              {"!   Y42-       Y44+        Y44-", 57, 3, 11, 6}};
    case Size_Model::Harmonics_Trigonal_High:
      return {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 51, 6, 11, 6},
              {"!   Y66+ ", 57, 1, 11, 6}};
    case Size_Model::Harmonics_Cubic:
      return {{"!   K00        K41         K61        K62         K81 ", 51, 5, 11, 6}};
    case Size_Model::Harmonics_Orthorhombic:
      return {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 51, 6, 11, 6}};
    case Size_Model::Harmonics_Hexagonal:
      return {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 51, 6, 11, 6}};
    case Size_Model::Harmonics_Trigonal_Low:
      return {{"!   Y00        Y20         Y40        Y43+        Y43- ", 51, 5, 11, 6}};
    case Size_Model::Harmonics_Tetragonal:
      return {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 51, 6, 11, 6},
              {"!   Y64+       Y64-+ ", 57, 2, 11, 6}};
    case Size_Model::Harmonics_Triclinic:
      return {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 51, 6, 11, 6}};
    default: return {};
  }
}

std::vector<Coefficient_Line> Strain_Term_Lines(int model, bool harmonic) {
  using namespace Data_Model;
  // These labels serve more than one Laue class or keep the cases below short. Rows hold views of
  // them, which outlive the call because the texts are string literals.
  constexpr std::string_view S6 = "!       S_400         S_004         S_112         S_211";
  constexpr std::string_view S4 = "!       S_400         S_004         S_220         S_202";
  constexpr std::string_view S8 = "!       S_400         S_004         S_112";
  constexpr std::string_view S13 = "!       S_400         S_220";
  constexpr std::string_view Y6a =
      "!       Y00           Y20           Y40           Y43+   (Strain)";
  constexpr std::string_view Y6b =
      "!       Y43-                                             (Strain)";
  constexpr std::string_view Y7a =
      "!       Y00           Y20           Y40           Y43-  (Strain)";
  constexpr std::string_view Y7b =
      "!       Y60           Y63-          Y66+                (Strain)";
  // Both forms start at slot 18, so `harmonic` alone decides whether a value there is read as
  // S_400 or as Y00 or K00.
  if (!harmonic) {
    // The strain model numbers the Laue class of its terms (-2: monoclinic
    // with c unique).
    switch (model == Strain_Model::Monoclinic_C ? Data_Model::Laue_Lattice::Monoclinic
                                                : Data_Model::Lattice_Of_Laue(model)) {
      case Data_Model::Laue_Lattice::Triclinic:
        return {{"!   S_400         S_040         S_004         S_220         S_202", 18, 5},
                {"!   S_022         S_211         S_121         S_112         S_310", 23, 5},
                {"!   S_301         S_130         S_103         S_013         S_031", 28, 5}};
      case Data_Model::Laue_Lattice::Monoclinic:
        // The codes of the first line of b unique keep six decimals.
        if (model == Laue_Class::Monoclinic)
          return {{"!   S_400         S_040         S_004         S_220         S_202", 18, 5, 14, 6, 6},
                  {"!       S_022         S_121         S_301         S_103", 23, 4}};
        // With c unique the slots are the same 18 to 26, but 24 to 26 hold S_112, S_310 and S_130
        // instead of S_121, S_301 and S_103.
        return {{"!       S_400         S_040         S_004         S_220         S_202", 18, 5},
                {"!       S_022         S_112         S_310         S_130", 23, 4}};
      // Six fields of 13 columns take 78 columns; at the default width of 14 they would take 84.
      case Data_Model::Laue_Lattice::Orthorhombic:
        return {{"!      S_400        S_040        S_004        S_220        S_202        S_022", 18,
                 6, 13, 6}};
      case Data_Model::Laue_Lattice::Tetragonal: return {{S4, 18, 4}};
      case Data_Model::Laue_Lattice::Rhombohedral: return {{S6, 18, 4}};
      case Data_Model::Laue_Lattice::Hexagonal: return {{S8, 18, 3}};
      case Data_Model::Laue_Lattice::Cubic: return {{S13, 18, 2}};
      case Data_Model::Laue_Lattice::None: return {};
    }
    return {};
  }
  // The harmonics are chosen by the model number itself, not by the lattice, because classes that
  // share a quartic form differ here: the tetragonal lattice has one row of four S terms, but its
  // low class has eight harmonics and its high class six.
  switch (model) {
    case Laue_Class::Triclinic:
      return {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 18, 5},
              {"!     Y22-                                                         (Strain)", 23, 1}};
    case Laue_Class::Monoclinic:
      return {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 18, 5},
              {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 23, 4}};
    case Strain_Model::Monoclinic_C:
      return {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 18, 5},
              {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 23, 4}};
    case Laue_Class::Orthorhombic:
      return {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)",
               18, 6, 13, 6}};
    case Laue_Class::Tetragonal_Low:
      return {{"!       Y00           Y20           Y40           Y44+  (Strain)", 18, 4},
              {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 22, 4}};
    case Laue_Class::Tetragonal_High:
      return {{"!       Y00           Y20           Y40           Y44+   (Strain)", 18, 4},
              {"!       Y60           Y64+                               (Strain)", 22, 2}};
    case Laue_Class::Rhombohedral_Low:
    case Laue_Class::Trigonal_Low:
      return {{Y6a, 18, 4}, {Y6b, 22, 1}};
    case Laue_Class::Rhombohedral_High:
    case Laue_Class::Trigonal_3m1:
    case Laue_Class::Trigonal_31m:
      return {{Y7a, 18, 4}, {Y7b, 22, 3}};
    case Laue_Class::Hexagonal_Low:
      return {{"!       Y00           Y20           Y40           Y60     (Strain)", 18, 4},
              {"!       Y66+          Y66-                                (Strain)", 22, 2}};
    case Laue_Class::Hexagonal_High:
      return {{"!       Y00           Y20           Y40           Y60      (Strain)", 18, 4},
              {"!       Y66+                                               (Strain)", 22, 1}};
    case Laue_Class::Cubic_Low:
      return {{"!         K00            K41           K61           K62           K81   (Strain)",
               18, 5}};
    // Without K62 the later term moves up: K81 is in slot 21 here but in slot 22 for the low cubic
    // class.
    case Laue_Class::Cubic_High:
      return {{"!          K00           K41           K61           K81   (Strain)", 18, 4}};
    default: return {};
  }
}

// Splits each label at blanks, skipping "!", and then fits the words to the row's count. "!
// D4_400      D4_220    " with count 2 gives D4_400 and D4_220.
std::vector<std::string> Coefficient_Names(const std::vector<Coefficient_Line>& lines) {
  std::vector<std::string> names;
  for (const Coefficient_Line& l : lines) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::string_view t = l.label;
    while (i < t.size()) {
      while (i < t.size() && (t[i] == ' ' || t[i] == '!')) ++i;
      // A word that opens with a parenthesis starts the remark, so the rest of the label holds no
      // names.
      if (i < t.size() && t[i] == '(') break;
      const std::size_t start = i;
      while (i < t.size() && t[i] != ' ') ++i;
      // Trailing blanks leave start at the end of the label; the test keeps that from adding an
      // empty name.
      if (i > start) words.emplace_back(t.substr(start, i - start));
    }
    // A label with too few words is filled up with empty names and one with too many is cut, so
    // the next row's names still begin at the right place.
    words.resize(static_cast<std::size_t>(l.count));
    // Rows are joined without regard to gaps between their slots. For the shift terms of ModS 104
    // the third name belongs to slot 70, not 66, so a caller needs the rows to get from a name to
    // its slot.
    names.insert(names.end(), words.begin(), words.end());
  }
  return names;
}

}  // namespace Control_File

namespace Control_File::Writer {

namespace {

// Prints `count` slots from `first` as one line of values and one of codes. `kind` applies to the
// values alone; the codes are in F format with the same width, so that they stand under their
// values.
void Put_Run(Context& c, const Phase_Pattern_Record& pp, int first, int count, int width,
             int decimals, int code_decimals = 2, char kind = 'F') {
  std::vector<float> values, codes;
  for (int s = first; s < first + count; ++s) {
    values.push_back(pp.Phase_Values[s]);
    codes.push_back(pp.Phase_Codes[s]);
  }
  // The format is put together at run time: count 6, width 13, decimals 5 and kind G give
  // "(6G13.5,/,6F13.2)". A count of at least 1 is needed for a usable repeat number.
  const std::string n = std::to_string(count), w = std::to_string(width);
  c.Put("(" + n + kind + w + "." + std::to_string(decimals) + ",/," + n + "F" + w + "." +
            std::to_string(code_decimals) + ")",
        values, codes);
}

// An empty list writes nothing at all, which lets callers pass the result of a lookup without
// testing the model first.
void Put_Lines(Context& c, const Phase_Pattern_Record& pp, const std::vector<Coefficient_Line>& lines) {
  for (const Coefficient_Line& l : lines) {
    c.Line(l.label);
    Put_Run(c, pp, l.first, l.count, l.width, l.decimals, l.code_decimals);
  }
}

void Write_Quadratic_Size(Context& c, const Phase_Pattern_Record& pp, std::string_view label) {
  c.Line(label);
  // A blank at the end of the label asks for the column headings as well, so trimming that blank
  // at a call changes the file. The label must not be empty, since back() needs a character.
  if (label.back() == ' ')
    c.Line("!      h2           k2           l2          2hk          2hl          2kl");
  // Slots 51 to 56 are also those of the size harmonics; here they hold the six terms of the
  // quadratic form.
  Put_Run(c, pp, 51, 6, 13, 5, 2, 'G');
}

// The twelve values do not fit on one line, so they go out as slots 21 to 26 with their codes,
// then 27 to 32 with theirs.
void Write_General_Strain(Context& c, const Phase_Pattern_Record& pp, std::string_view label) {
  c.Line(label);
  Put_Run(c, pp, 21, 6, 13, 5, 2, 'G');
  Put_Run(c, pp, 27, 6, 13, 5, 2, 'G');
}

}  // namespace

// The blocks are tested one after another, not as alternatives, so one phase can get several of
// them. Their order is the order of the lines in the file and has to stay as it is for the reader.
void Write_Size_Strain(Context& c, int phase, int pattern) {
  const Phase_Record& ph = c.ph(phase);
  const Phase_Pattern_Record& pp = c.pp(phase, pattern);
  const int str = ph.Str, size = ph.Size_Model, strain = ph.Strain_Model;
  // Here a negative ModS is a count of conditions: -3 writes three lines. -1 (sine axis) and -102
  // (monoclinic, c unique) are negative too but are no counts, so they are left out.
  if (ph.Sol == 1 && ph.ModS < -1 && ph.ModS != -102) {
    c.Line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // The limit keeps the index within Max_Shift_Conditions when -ModS is larger.
    for (int i = 1; i <= std::min(-ph.ModS, Max_Shift_Conditions); ++i)
      c.Put("(13X,5I7,F12.5,F10.3)", ph.Shift_Cond(1, i), ph.Shift_Cond(2, i), ph.Shift_Cond(3, i),
            ph.Shift_Cond(4, i), ph.Shift_Cond(5, i),
            pp.Phase_Values[Data_Model::Phase_Slot::Shift(i)],
            pp.Phase_Codes[Data_Model::Phase_Slot::Shift(i)]);
  }
  // The reader takes the size lines of a phase whose Str is 1 or less, or 4.
  if (str <= Microstructure::Laue_Strain || str == Microstructure::Harmonic_Strain) {
    if (std::abs(size) == Size_Model::Platelet)
      c.Put("(3F8.4,12X,A)", ph.Size_Axis[1], ph.Size_Axis[2], ph.Size_Axis[3],
            " Platelet-Needle vector (Size)");
    if (Size_Conditions(size)) {
      c.Line("! Selective Size-Broadening:");
      c.Line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
      // The size model holds the number of conditions as a negative number, so -2 writes
      // conditions 1 and 2; a positive model would not enter the loop.
      for (int i = 1; i <= -size; ++i) {
        const auto& h = ph.Size_Cond_Hkl;
        const auto& w = ph.Size_Cond_Values;
        c.Put("(3I3,4X,5F7.2,F12.5,F10.3)", h(1, i), h(2, i), h(3, i), w(1, i), w(2, i), w(3, i),
              w(4, i), w(5, i), pp.Phase_Values[Data_Model::Phase_Slot::Size(i)],
              pp.Phase_Codes[Data_Model::Phase_Slot::Size(i)]);
      }
    }
    Put_Lines(c, pp, Size_Harmonic_Lines(size));
    // A model beyond the classes' numbers still has the six values the
    // reader takes for every model from 15 on but the quadratic form:
    // they are written back, so that the file reads again.
    if (std::abs(size) > Size_Model::Harmonics_Triclinic && size != Size_Model::Quadratic_Form)
      Put_Lines(c, pp, {{"! Size parameters of the model", 51, 6, 11, 6}});
  }
  if (strain == Strain_Model::Uniaxial && str == Microstructure::Models)
    c.Put("(3F8.4,12X,A)", ph.Strain_Axis[1], ph.Strain_Axis[2], ph.Strain_Axis[3],
          " Axial vector for microstrains");
  if (Strain_Further_Terms(strain) && str == Microstructure::Models) {
    c.Line("! 5 additional strain parameters (IstrainModel>8)");
    // Five terms from slot 21, at width 14 with five decimals; the same slots hold other terms in
    // the general and Laue-class strain forms.
    Put_Run(c, pp, 21, 5, 14, 5);
  }
  // Either setting asks for the quadratic form: Str, or the size model by itself. The label ends
  // in a blank, so the column headings are written too.
  if (str == Microstructure::Quadratic_Size || size == Size_Model::Quadratic_Form)
    Write_Quadratic_Size(c, pp, "! Generalised size parameters (quadratic form): ");
  // The absolute value lets Laue_Strain through with either sign; the exact value of Str is tested
  // again below for the size lines and for the harmonics.
  if (std::abs(str) == Microstructure::Laue_Strain || str == Microstructure::Harmonic_Strain) {
    if (strain == Strain_Model::None) {
      Write_General_Strain(c, pp, "! 12 General strain parameters:");
    } else {
      // The size lines have to come before the strain lines when this Str asks for both.
      if (str == Microstructure::Laue_Strain_Quadratic_Size)
        Write_Quadratic_Size(c, pp, "! Generalised size parameters (quadratic form):");
      // Monoclinic_C is negative and lies outside the range of Laue classes, so it needs its own
      // test. A strain model that passes neither test gets no term lines.
      if (strain == Strain_Model::Monoclinic_C ||
          (strain >= Laue_Class::Triclinic && strain <= Laue_Class::Last))
        Put_Lines(c, pp, Strain_Term_Lines(strain, str == Microstructure::Harmonic_Strain));
    }
  } else if (str == Microstructure::Quadratic_Size_Strain) {
    // Six size values come first, then twelve strain values, whatever the strain model is.
    Write_Quadratic_Size(c, pp, "! Generalised size parameters (quadratic form):");
    Write_General_Strain(c, pp, "! 12 Additional strain parameters:");
  }
  // The reader takes the Lorentzian strain of a phase with a strain model.
  if (strain != Strain_Model::None && pp.Npr >= Data_Model::Profile::Tch_Pseudo_Voigt) {
    // This needs a strain model and a profile number from Tch_Pseudo_Voigt upwards. Value and code
    // share one line here, unlike the runs above, which put the codes on a line of their own.
    c.Line("!  Lorentzian strain coeff.+ code ");
    c.Put("(2F14.5)", pp.Phase_Values[Data_Model::Phase_Slot::Lorentz_Strain],
          pp.Phase_Codes[Data_Model::Phase_Slot::Lorentz_Strain]);
  }
}

}  // namespace Control_File::Writer
