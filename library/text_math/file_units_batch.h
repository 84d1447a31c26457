// Records of a numbered unit taken many at a time (see file_units.h for
// the units and their records).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace File_Units {

// Up to `count` more records of a unit, each as Read_Line gives it,
// appended to `text` one after the other (no end of line between them)
// and the end of each pushed on `ends`: 0 when all were read, else the
// status of the read that stopped (-1 at the end of the file), the records
// wholly read before it kept.  The unit is then where as many Read_Line
// calls leave it.  One copy of the bytes, from the unit's buffer, where a
// loop of Read_Line makes two and looks the unit up for each record.
int Append_Records(int unit, std::size_t count, std::string& text,
                   std::vector<std::size_t>& ends);

}  // namespace File_Units
