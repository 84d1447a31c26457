// The molecule block read from lines held in memory.
#include <algorithm>

#include "orbx_molecules_internal.h"
#include "text_math/kit_text.h"

namespace ORBX_Molecules {

namespace {

// Lines first..last (1-based), each left-adjusted and cut to the working
// width; k is the number of the last line taken.
class Memory_Lines final : public Internal::Block_Lines {
 public:
  Memory_Lines(std::span<const std::string> lines, int first, int last)
      : lines_(lines), k_(std::max(first, 1) - 1), last_(last) {}
  std::optional<std::string> Next() override {
    if (k_ >= last_) return std::nullopt;
    ++k_;
    return ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Left(lines_[static_cast<std::size_t>(k_ - 1)]),
                              Internal::Block_Line_Width);
  }
  int Lines_Left(int n) override { return std::clamp(last_ - k_, 0, std::max(n, 0)); }
  int Taken() const { return k_; }

 private:
  std::span<const std::string> lines_;
  int k_;
  int last_;
};

}  // namespace

void Read_Molecule_Lines(std::span<const std::string> lines, int& first, int last,
                         Molecule_Record& mol) {
  last = std::min<int>(last, static_cast<int>(lines.size()));
  Memory_Lines source(lines, first, last);
  static constexpr Internal::Block_Style style{
      "Not found Molecule",
      "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", false};
  Internal::Read_Molecule_Block(source, style, mol);
  first = source.Taken();
  if (Molecules_Error && Molecules_Error_Message == style.not_found) first = last + 1;
}

}  // namespace ORBX_Molecules
