// The atom-information line of a multipolar atom's local axes: the first
// lines of the input are the labels and positions of a phase's atoms
// ("label x y z"), up to a line "--"; each later line is read as an
// atom-information line of that phase.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "fuzz_support.h"
#include "symmetry/orbx_cell.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Data_Model;
  static const bool listing = [] {
    File_Units::Open(7, "/dev/null", {File_Units::Status::Unknown, File_Units::Action::Write});
    return true;
  }();
  (void)listing;
  Phase_Record& ph = Phase(1);
  ph.Nat = 0;
  ORBX_Cell::Build_Cell_Metrics({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 100.0f}, ph.Phase_Cell);
  bool atoms = true;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    if (atoms && ORBX_Kit::Trim(line) == "--") {
      atoms = false;
      continue;
    }
    if (atoms) {
      if (ph.Nat >= 16) continue;
      Atom_Param_Record& a = Atom(ph.Nat + 1);
      std::string label;
      float x = 0, y = 0, z = 0;
      if (Format_IO::Read_List(line, label, x, y, z) != 0) continue;
      ++ph.Nat;
      a.Atom_Label = ORBX_Kit::Cut_Text(label, Atom_Param_Record::Label_Width);
      a.Atom_Values[1] = x;
      a.Atom_Values[2] = y;
      a.Atom_Values[3] = z;
      continue;
    }
    Run_Setup::Matrix3 m{};
    Run_Setup::Local_Axes_From_Atoms(0, 1, ORBX_Kit::Cut_Text(line, 80), m);
  }
  return 0;
}
