// Formatted input and output by Fortran-style edit descriptors.
//
// Every fixed layout of the suite (listings, control files, data files) is
// given as a format text such as "(a5,f6.0,f4.0,i2,f4.0)" or
// "(3x,'Cycle:',i4,2(1x,f10.4))".  This layer writes values by such a text
// and reads fields of a record by it, following the rounding and layout
// rules of gfortran's run-time, and reads numbers list-directed.
//
// Writing
//   std::string s = Format_IO::Write("(i5,f8.3)", n, x);
//   Records produced by '/' are separated by '\n' in the returned text;
//   Write_Records returns them one by one.
//   Items: any integer type, float, double, std::complex<float|double>
//   (two reals), bool (logical), text (std::string, std::string_view,
//   const char*), and std::span / std::vector / std::array of those, which
//   expand element by element as a Fortran array does.
//   A float is written as the single-precision value it is: F20.15 of 0.1f
//   gives the digits of 0.100000001490116..., as gfortran does.
//
// Reading
//   int ios = Format_IO::Read(line, "(a5,f6.0,f4.0,i2,f4.0)", word, a, b, n, c);
//   Items are references: integer types, float, double, bool, std::string
//   (takes the field), and std::span of numbers.  The return value is the
//   I/O status: 0 success, -1 end of records before the items were filled,
//   a positive value for a bad field (the message is in Last_Error()).
//   A record shorter than the format is read as if padded with blanks.
//
// List-directed reading
//   int ios = Format_IO::Read_List(line, a, b, n);  numbers separated by
//   blanks or commas, r*value repeats, '/' ends the list.
//
// Format texts are parsed once and cached; Parse gives a handle for hot loops.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Format_IO {

// One output item, type-erased.
struct Out_Item {
  enum class Kind : std::uint8_t { Integer, Real4, Real8, Logical, Text };
  Kind kind;
  long long i = 0;
  double r = 0.0;
  std::string_view t;
};

// One input item: where to store what the field gives.
struct In_Item {
  enum class Kind : std::uint8_t { Int8, Int16, Int32, Int64, Real4, Real8, Logical, Text };
  Kind kind;
  void* p;
};

class Parsed_Format;  // a format text turned into its edit descriptors
using Format_Handle = std::shared_ptr<const Parsed_Format>;

// Parses a format text (with or without its outer parentheses).  On a
// syntax error returns null and leaves the reason in Last_Error().
Format_Handle Parse(std::string_view format_text);

// The message of the last failing call of this layer.
const std::string& Last_Error();

// Core entry points over item lists.
std::vector<std::string> Write_Records(const Format_Handle& f, std::span<const Out_Item> items);
std::vector<std::string> Write_Records(std::string_view format_text, std::span<const Out_Item> items);
int Read_Records(std::span<const std::string_view> records, const Format_Handle& f,
                 std::span<const In_Item> items);
int Read_Records(std::span<const std::string_view> records, std::string_view format_text,
                 std::span<const In_Item> items);
int Read_List_Items(std::string_view record, std::span<const In_Item> items);

// ---- item builders -------------------------------------------------------
namespace detail {

template <class T>
inline constexpr bool is_text_v =
    std::is_convertible_v<const T&, std::string_view>;

template <class T>
void add_out(std::vector<Out_Item>& v, const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    v.push_back({Out_Item::Kind::Logical, x ? 1 : 0, 0.0, {}});
  } else if constexpr (std::is_integral_v<U>) {
    v.push_back({Out_Item::Kind::Integer, static_cast<long long>(x), 0.0, {}});
  } else if constexpr (std::is_same_v<U, float>) {
    v.push_back({Out_Item::Kind::Real4, 0, static_cast<double>(x), {}});
  } else if constexpr (std::is_same_v<U, double>) {
    v.push_back({Out_Item::Kind::Real8, 0, x, {}});
  } else if constexpr (std::is_same_v<U, std::complex<float>> ||
                       std::is_same_v<U, std::complex<double>>) {
    add_out(v, x.real());
    add_out(v, x.imag());
  } else if constexpr (is_text_v<U>) {
    v.push_back({Out_Item::Kind::Text, 0, 0.0, std::string_view(x)});
  } else {
    for (const auto& e : x) add_out(v, e);  // ranges expand like arrays
  }
}

template <class T>
void add_in(std::vector<In_Item>& v, T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    v.push_back({In_Item::Kind::Logical, &x});
  } else if constexpr (std::is_integral_v<U>) {
    static_assert(std::is_signed_v<U>, "integer items are signed");
    if constexpr (sizeof(U) == 1) v.push_back({In_Item::Kind::Int8, &x});
    else if constexpr (sizeof(U) == 2) v.push_back({In_Item::Kind::Int16, &x});
    else if constexpr (sizeof(U) == 4) v.push_back({In_Item::Kind::Int32, &x});
    else v.push_back({In_Item::Kind::Int64, &x});
  } else if constexpr (std::is_same_v<U, float>) {
    v.push_back({In_Item::Kind::Real4, &x});
  } else if constexpr (std::is_same_v<U, double>) {
    v.push_back({In_Item::Kind::Real8, &x});
  } else if constexpr (std::is_same_v<U, std::string>) {
    v.push_back({In_Item::Kind::Text, &x});
  } else {
    for (auto& e : x) add_in(v, e);  // spans, vectors, arrays
  }
}

}  // namespace detail

template <class... A>
std::vector<std::string> Write_Records(std::string_view format_text, const A&... a) {
  std::vector<Out_Item> items;
  items.reserve(sizeof...(A));
  (detail::add_out(items, a), ...);
  return Write_Records(format_text, std::span<const Out_Item>(items));
}

// All records of one write, joined by '\n'.
template <class... A>
std::string Write(std::string_view format_text, const A&... a) {
  auto recs = Write_Records(format_text, a...);
  std::string s;
  for (std::size_t k = 0; k < recs.size(); ++k) {
    if (k) s += '\n';
    s += recs[k];
  }
  return s;
}

template <class... A>
int Read(std::string_view record, std::string_view format_text, A&... a) {
  std::vector<In_Item> items;
  items.reserve(sizeof...(A));
  (detail::add_in(items, a), ...);
  std::string_view recs[1] = {record};
  return Read_Records(std::span<const std::string_view>(recs), format_text,
                      std::span<const In_Item>(items));
}

template <class... A>
int Read_List(std::string_view record, A&... a) {
  std::vector<In_Item> items;
  items.reserve(sizeof...(A));
  (detail::add_in(items, a), ...);
  return Read_List_Items(record, std::span<const In_Item>(items));
}

}  // namespace Format_IO
