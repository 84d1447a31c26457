// The run's listing (the ".out" file of run-file kind 2) and its
// free-format records.
//
// Many listing lines of the engine are list-directed records: a text and
// the values that follow it, written as the Fortran run-time writes them
// (a leading blank, integers in 11 columns, reals in 16 with nine
// significant digits, a blank before every item that does not follow a
// text by a text).  List_Record builds such a record; Listing writes lines,
// records and fixed layouts to the listing's unit.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "text_math/file_units.h"

namespace Run_Services {

// One item of a free-format record: a text, an integer or a real.
using List_Item = std::variant<std::string_view, int, float>;

std::string List_Record(std::initializer_list<List_Item> items);

class Listing {
 public:
  Listing();
  int Unit() const { return unit_; }
  void Line(std::string_view text) const;
  void Empty() const { Line(""); }
  void List(std::initializer_list<List_Item> items) const { Line(List_Record(items)); }
  template <class... A>
  void Out(std::string_view format, const A&... a) const {
    File_Units::Write(unit_, format, a...);
  }

 private:
  int unit_;
};

}  // namespace Run_Services
