// The form-factor parameters of the atoms of a phase after a cycle (atoms
// of N_t 4 carry a form-factor model, of N_t 5 also its displacement
// betas), with the magnetic moment that the dipolar, quadrupolar,
// hexapolar and multipolar models give.
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "engine_results_internal.h"
#include "text_math/format_io.h"

namespace Results {

namespace {

// The layouts print the label with a plain `a`, so its padding is what keeps the number columns
// aligned.
std::string Label(const std::string& s) {
  return Data_Model::Padded_To_Width(s, Data_Model::Atom_Param_Record::Label_Width);
}

// The model of a form-factor atom: its type, in capitals.
std::string Model(const std::string& typ) {
  std::string m(Data_Model::Cut_Field(typ, Data_Model::Atom_Param_Record::Typ_Width));
  // The cast to unsigned char is required: std::toupper is undefined for negative char values
  // other than EOF.
  for (char& ch : m) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return m;
}

}  // namespace

// Applies no shifts: it reads the triples that were filled when the atoms' slots were shifted, so
// it has to run after that step. The headings are sent before the atoms are looked at, even if
// none of them qualifies.
void Form_Factor_Results(Data_Model::Engine_Records& R, const Cycle_Context& c, int ph,
                         const std::vector<Atom_Triples>& triples) {
  const Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  const int offset = Data_Model::Phase_Atom_Offset(R, ph);
  c.L(Format_IO::Write_Records("(/,1x,a,/)", "=>", "Form-Factor Parameters and ADPs:"));
  c.L(Format_IO::Write_Records(
      "(/,1x,a)", "Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4.."));
  c.L(Format_IO::Write_Records(
      "(/,1x,a,/)",
      "Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23"));
  c.S(Format_IO::Write_Records("(/,1x,a,a,/)", "=>", "Form-Factor Parameters and ADPs:"));
  for (const char* line :
       {"Atom        f1        f2        f3        f4        f5        f6        f7",
        "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
        "            f8        f9       f10       f11       f12       f13       f14",
        "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
        "         bet11     bet22     bet33     bet12     bet13     bet23",
        "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
    c.S(line);
  // n counts atoms within the phase and indexes `triples` from 0, while atom records count from 1
  // over the phases: with offset 5, n = 0 is atom 6. Skipped atoms still advance n, which keeps
  // both in step. A shorter `triples` ends the loop early.
  for (int n = 0; n < phase.Nat && n < static_cast<int>(triples.size()); ++n) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + n + 1);
    if (atom.N_t < Data_Model::Atom_Kind::Form_Factor) continue;
    const Atom_Triples& t = triples[static_cast<std::size_t>(n)];
    const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
    // Interleaves value, shift and sigma slot by slot, so a row of six numbers covers two slots,
    // as the listing headings show.
    const auto listed = [&](int first, int last) {
      std::vector<float> v;
      for (int s = first; s <= last; ++s) v.insert(v.end(), {T(s).value, T(s).shift, T(s).sigma});
      return v;
    };
    // Values then deviations of each run of slots.
    const auto summarised = [&](std::initializer_list<std::pair<int, int>> runs) {
      std::vector<float> v;
      for (const auto& [first, last] : runs) {
        for (int s = first; s <= last; ++s) v.push_back(T(s).value);
        for (int s = first; s <= last; ++s) v.push_back(T(s).sigma);
      }
      return v;
    };
    const std::string label = Label(atom.Atom_Label);
    c.L(Format_IO::Write_Records("(1x,a,6f12.6,/,6(7x,6f12.6,/))", label, listed(13, 32)));
    // Slots 19 to 25 are f1 to f7 and 26 to 32 are f8 to f14. Each run gives seven values, then
    // seven deviations, so the 28 numbers fill the layout's four rows; a changed run needs a
    // changed layout.
    c.S(Format_IO::Write_Records("(1x,a,7(1x,f9.5),/,3(7x,7(1x,f9.5),/))", label,
                                 summarised({{19, 25}, {26, 32}})));
    const std::string model = Model(atom.Typ);
    // A flag of its own, since a moment of zero is still to be printed; atoms of other models get
    // no moment line.
    bool moment = false;
    float m = 0.0f, sm = 0.0f;
    if (model == "DIPO" || model == "DISP" || model == "HXAP" || model == "QUAD") {
      moment = true;
      // For these four models the moment is the first coefficient, f1, as refined.
      m = T(19).value;
      sm = T(19).sigma;
    } else if (model == "MULT") {
      moment = true;
      // The multipolar moment is the sum of f1 and f3. The deviations are added linearly, an upper
      // bound whatever their correlation: 1.2 (0.03) and 0.4 (0.04) give 1.6 (0.07), where a
      // quadrature sum would give 0.05.
      m = T(19).value + T(21).value;
      sm = T(19).sigma + T(21).sigma;
      // This model has 18 further slots: 54 numbers in nine rows of six on the listing. On the
      // summary two runs of seven slots fill four rows, and the last four slots fill two shorter
      // ones.
      c.L(Format_IO::Write_Records("(9(5x,6f12.6,/))", listed(33, 50)));
      c.S(Format_IO::Write_Records("(4(5x,7(1x,f9.5),/),2(5x,4(1x,f9.5),/))",
                                   summarised({{33, 39}, {40, 46}, {47, 50}})));
    }
    // Slots 13 to 18 are the betas in the order 11, 22, 33, 12, 13, 23 of the headings.
    if (atom.N_t == Data_Model::Atom_Kind::Form_Factor_Anisotropic) {
      c.L(Format_IO::Write_Records("(1x,a,6f12.6,/,6(7x,6f12.6,/))", label, listed(13, 18)));
      c.S(Format_IO::Write_Records("(1x,a,6(1x,f9.5),/,3(5x,6(1x,f9.5),/))", label,
                                   summarised({{13, 18}})));
    }
    if (moment) {
      const auto line = Format_IO::Write_Records("(8x,a,f10.4,a,f10.4,a,/)", "Magnetic Moment: ", m,
                                                 " (+/- ", sm, ") Bohr magnetons");
      c.L(line);
      c.S(line);
    }
  }
}

}  // namespace Results
