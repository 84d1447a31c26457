// What the fuzz targets of the generic graphics mode's readers share: the
// input as the lines of a file and one reading of them into a fresh state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plotter/dravelin/generic_files.h"

namespace Fuzz_Support {

struct Generic_Reading {
  Dravelin::Generic_Graph_State g;
  int status = -1;
  std::string message;
};

template <class Reader>
Generic_Reading Read_Generic(const std::uint8_t* data, std::size_t size, std::string_view name, Reader read) {
  Generic_Reading r;
  read(Dravelin::Generic_Lines_Of(std::string_view(reinterpret_cast<const char*>(data), size)), name, r.g,
       r.status, r.message);
  return r;
}

}  // namespace Fuzz_Support
