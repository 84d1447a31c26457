// The molecule block read forward from an open file.
#include <algorithm>
#include <deque>

#include "orbx_molecules_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace ORBX_Molecules {

namespace {

// The records of the file on `unit`, each cut to the working width and
// left-adjusted.  Lines_Left(n) reads ahead into a buffer, so that an atom
// count the file cannot hold is known before anything is allocated for it;
// the lines read ahead and not taken are given back to the file at the end.
class File_Lines final : public Internal::Block_Lines {
 public:
  explicit File_Lines(int unit) : unit_(unit) {}
  ~File_Lines() override {
    if (at_end_) return;  // the file stands at its end, as the reading left it
    for (std::size_t i = 0; i < ahead_.size(); ++i) File_Units::Backspace(unit_);
  }
  std::optional<std::string> Next() override {
    if (ahead_.empty() && !Read_One()) return std::nullopt;
    std::string s = std::move(ahead_.front());
    ahead_.pop_front();
    return s;
  }
  int Lines_Left(int n) override {
    while (static_cast<int>(ahead_.size()) < n)
      if (!Read_One()) break;
    return std::min(static_cast<int>(ahead_.size()), std::max(n, 0));
  }

 private:
  bool Read_One() {
    if (at_end_) return false;
    std::string line;
    if (File_Units::Read_Line(unit_, line) != 0) {
      at_end_ = true;
      return false;
    }
    ahead_.emplace_back(ORBX_Kit::Trim_Left(ORBX_Kit::Cut_Text(line, Internal::Block_Line_Width)));
    return true;
  }
  int unit_;
  bool at_end_ = false;
  std::deque<std::string> ahead_;
};

}  // namespace

void Read_Molecule_File(int unit, Molecule_Record& mol) {
  File_Lines source(unit);
  static constexpr Internal::Block_Style style{
      "Molecule not found in file! ",
      "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", true};
  Internal::Read_Molecule_Block(source, style, mol);
}

}  // namespace ORBX_Molecules
