// Records of a numbered unit taken many at a time (see file_units.h for
// the units and their records).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace File_Units {

// Up to `count` more records of a unit, each as Read_Line gives it and
// ended by '\n', appended to `text` one after the other and the end of
// each (past its '\n') pushed on `ends`: 0 when all were read, else the
// status of the read that stopped (-1 at the end of the file), the records
// wholly read before it kept.  The unit is then where as many Read_Line
// calls leave it.  The bytes of the records in the unit's buffer are
// copied at once, where a loop of Read_Line copies them twice, line by
// line, and looks the unit up for each record.
int Append_Records(int unit, std::size_t count, std::string& text,
                   std::vector<std::size_t>& ends);

}  // namespace File_Units
