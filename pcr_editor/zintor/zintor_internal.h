// What the editor's sources share.
#pragma once

namespace Zintor {

// The records made ready for the writer: the file rewritten in place (NXT
// 1), the chi-squared it was read with written again in its head comment,
// the codes decoded (and numbered when Aut is on).  Make_Codewords turns
// them back into codewords after the writing.
void Prepare_Writing();

}  // namespace Zintor
