// What the sources of the control-file writer share: the context of one
// writing (the text written so far, the layout, the values rendered on
// copies and the running record counters) and the blocks in file order.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"
#include "text_math/read_back_guard.h"

// The records are declared only (record_declarations.h): a source includes
// the headers of those it reads.
namespace Control_File::Writer {

using namespace Data_Model;

// 180/pi in double precision; the product is rounded to single precision.
using ORBX_Kit::Radians_To_Degrees;

struct Context {
  const Engine_Records& r;
  const Dynamic_Arrays& arrays;
  std::string out;

  bool single = false;  // the single-pattern layout
  int npatt = 0;        // patterns in use
  // Values written in place of the stored ones (the records are not changed).
  Slots<int, Pattern_Slots> nbckgd{};  // Nba with the sign the reader kept apart
  int aut = 0;                         // Aut as written
  int nref = 0;                        // number of refined parameters as written
  // Irf as written: a |Jbt| 2 phase has 2 in every pattern it contributes to
  // in the multi-pattern layout.
  Slots<Slots<int, NPHT>, Pattern_Slots> irf{};
  // Limit entries whose angle values are written in degrees.
  std::vector<bool> limit_in_degrees;
  // Running numbers of the SASH and multipole records written.
  int sash_count = 0;
  int multipole_count = 0;

  Context(const Engine_Records& records, const Dynamic_Arrays& a) : r(records), arrays(a) {}

  const Global_Control& g() const;
  const Pattern_Record& pat(int p) const;
  const Phase_Record& ph(int i) const;
  const Phase_Pattern_Record& pp(int i, int p) const;
  const Atom_Param_Record& atom(int n) const;

  // One record of text.
  void Line(std::string_view text) {
    out.append(text);
    out.push_back('\n');
  }
  // The records of one write whose first record ends with a comment: a
  // blank comment leaves that record ending with the field before it.
  template <class... A>
  void Put_Commented(std::string_view comment, std::string_view format, const A&... items) {
    std::vector<std::string> records = Format_IO::Write_Records(format, items...);
    if (!records.empty() && ORBX_Kit::Is_Blank(comment))
      records[0] = std::string(ORBX_Kit::Trim_Right(records[0]));
    for (const std::string& record : records) Line(record);
  }
  // The records of one formatted write.
  template <class... A>
  void Put(std::string_view format, const A&... items) {
    Format_IO::detail::Item_List<Format_IO::Out_Item> list;
    (Format_IO::detail::add_out(list, items), ...);
    Format_IO::Write_Into(out, format, list.span());
    out.push_back('\n');
  }
};

using ORBX_Kit::Padded_To_Width;
using ORBX_Kit::Trim_Right;

// The blocks, in file order.
void Write_Head(Context& c);               // title to output flags
void Write_Instrument_Blocks(Context& c);  // instrument lines, cycles and ranges
void Write_Pattern_Blocks(Context& c);     // background to the global parameters
void Write_Phase(Context& c, int phase);   // one phase block
void Write_Closing_Blocks(Context& c);     // limits to the plot range

// The parts of a phase block.
void Write_Phase_Header(Context& c, int phase);
void Write_Phase_Symmetry(Context& c, int phase);
void Write_Atoms(Context& c, int phase);
void Write_Cell_Transformation(Context& c, int phase);
void Write_Rigid_Atoms(Context& c, int phase);
void Write_Pattern_Block(Context& c, int phase, int pattern);
void Write_Shift_Lines(Context& c, int phase, int pattern);
void Write_Size_Strain(Context& c, int phase, int pattern);
void Write_Pattern_Block_End(Context& c, int phase, int pattern);
void Write_Phase_End(Context& c, int phase);

// The factors by which slots 1-5 of the atoms of a phase are written
// (element 0 unused): 1, but for the coordinate along the axis of a layered
// phase that the run set-up turned into a fraction of the cell length,
// which goes back to angstrom by the length the reader will divide it by.
std::array<float, 6> Coordinate_Factors(const Context& c, int phase);

// The per-pattern block of a phase is of the integrated-intensity kind.
bool Integrated_Block(const Context& c, int phase, int pattern);
// The phase has an atom block that the reader reads.
bool Reads_Atom_Block(const Phase_Record& ph);

// The name of the field of the written text at a place the reader refused:
// the word of the heading comment over it, or the comment ending its line.
std::string Field_Name(std::span<const std::string> lines, const Read_Back_Guard::Field_Place& at);

// The data-file code of the next file of a sequential series:
// "run_009" gives "run_010", "scan_99" "scan_100"; a code without a number
// after its last "_" is kept.
std::string Next_Data_Code(std::string_view code);

}  // namespace Control_File::Writer
