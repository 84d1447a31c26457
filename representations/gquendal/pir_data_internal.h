// What the sources of the data-base module share: the fault of a routine
// and the record of a number.
#pragma once

#include <string>

#include "pir_data.h"

namespace Pir_Data {

// Sets the module's error state; false, for the routine to return.
inline bool Fail(const std::string& message) {
  Pir_Error = true;
  Pir_Error_Message = message;
  return false;
}

// The record of a number, nullptr outside 1..Max_Records.
inline Pir_Record* Record_Of(int irnumber) {
  if (irnumber < 1 || irnumber > Max_Records) return nullptr;
  return &Tables.Records[static_cast<std::size_t>(irnumber)];
}

}  // namespace Pir_Data
