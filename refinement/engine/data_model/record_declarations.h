// The engine's records, declared only: a header that hands records on by
// reference names them here, and each source includes the headers of the
// records it reads (engine_records.h lists them), so that a change of one
// record rebuilds only its readers.
#pragma once

namespace Data_Model {

struct Engine_Records;
struct Global_Control;
struct Pattern_Record;
struct Phase_Record;
struct Phase_Pattern_Record;
struct Atom_Param_Record;

}  // namespace Data_Model
