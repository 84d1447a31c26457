// What the editor's sources share.
#pragma once

#include <string>

namespace Zintor {

// The writer's text of the model (the file rewritten in place, NXT 1; the
// chi-squared it was read with again in its head comment; the codes
// numbered as the writing numbers them); with `written`, the file
// "<code>.pcr" is written too and `written` says whether it was, and
// `report` gets the writer's lines on a text it refused (one that would not
// read back), each ended by a carriage return; the file holds the digits
// typed of the values not edited (Editor_State::typed_lines, which keeps
// those written).  The records are left as they were.
std::string Render_Model(bool* written, std::string* report);

}  // namespace Zintor
