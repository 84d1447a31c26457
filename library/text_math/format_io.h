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
//   Descriptors: Iw[.m] Bw Ow Zw Fw.d Ew.d[Ee] Dw.d ESw.d ENw.d Gw.d[Ee]
//   Aw A Lw (I0, F0.d, G0, G0.d), nX Tn TLn TRn / : $ 'text' "text" nHtext,
//   kP SP SS S BN BZ, repeat counts and nested groups; letters in either
//   case, blanks ignored.  Items left when the format ends start a new
//   record at the last outermost group (with its repeat count), whether or
//   not the text has its outer parentheses.  Values
//   too wide for their field fill it with asterisks.  An item that its
//   descriptor cannot write (a real under I, a text under F) gives
//   asterisks and a message in Last_Error(); an integer under F/E/G is
//   written as a real.  A record may hold at most 2^26 characters, and at
//   most 2^16 steps (characters of literal text, record ends, other
//   descriptors) may come between two items: beyond that the write stops
//   with a message (repeated groups can ask for more than memory holds).
//   Repeated groups that only move the column cost one step.
//   "$" met while a write goes on leaves its last record open: written to
//   a unit (Write_Unit_Records, File_Units::Write), that record has no
//   line end, so that a prompt and its answer share the line; the records
//   of a text are the same with it or without it.  A read ignores it.
//
// Reading
//   int ios = Format_IO::Read(line, "(a5,f6.0,f4.0,i2,f4.0)", word, a, b, n, c);
//   Items are references: integer types, float, double, bool, std::string,
//   and std::span / std::vector / std::array of those.  A std::string takes
//   the characters of its field that lie in the record, without trailing
//   blanks (as Fortran comparisons ignore them); A without a width takes the
//   rest of the record.  Fields are matched to items by type: an integer
//   item reads an integer under any numeric descriptor, a real item reads
//   I fields as whole numbers.  The return value is the
//   I/O status: 0 success, -1 end of records before the items were filled,
//   a positive value for a bad field (the message is in Last_Error()).
//   A record shorter than the format is read as if padded with blanks.
//   A read stops as soon as its items are filled; a format without data
//   descriptors cannot fill any (status 2 at once).
//
// List-directed reading
//   int ios = Format_IO::Read_List(line, a, b, n);  numbers separated by
//   blanks or commas, r*value repeats, r* and empty values between commas
//   leave their items unchanged, '/' ends the list, texts quoted with ' or "
//   (or undelimited words); -1 when the record ends before the items.
//
// Format texts are parsed once and cached (per thread); Parse gives a handle
// for hot loops.  Last_Error() is per thread too.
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
  std::uint8_t bytes = 8;  // storage size of an integer item (its B, O and Z bit pattern)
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

// I/O status values of the reading routines.
inline constexpr int Status_End = -1;          // records or values ran out
inline constexpr int Status_Bad_Value = 1;     // a field does not hold a value of its item
inline constexpr int Status_Format_Error = 2;  // the format text is wrong

// The message of the last failing call of this layer (kept until the next
// failure or Clear_Error; one per thread).
const std::string& Last_Error();
void Clear_Error();

// What a record holds past its last written character.  By the run-time's
// rule a position edit (nX, TRn, Tn) that moves past it writes nothing, so
// "(i4,5x)" gives a record of 4 characters (Cut).  Blanks keeps the
// positions moved over as blanks: the record ends at the column where the
// write stopped (at the end of the format, or at the first data descriptor
// left without an item), for the layouts whose lines end in blanks.
enum class Record_Tail : std::uint8_t { Cut, Blanks };

// Core entry points over item lists.
std::vector<std::string> Write_Records(const Format_Handle& f, std::span<const Out_Item> items,
                                       Record_Tail tail = Record_Tail::Cut);
std::vector<std::string> Write_Records(std::string_view format_text,
                                       std::span<const Out_Item> items,
                                       Record_Tail tail = Record_Tail::Cut);
// The records of one write to a unit, and whether its last record ends
// (false when the write met "$").
struct Unit_Records {
  std::vector<std::string> records;
  bool last_ends = true;
};
Unit_Records Write_Unit_Records(const Format_Handle& f, std::span<const Out_Item> items,
                                Record_Tail tail = Record_Tail::Cut);
Unit_Records Write_Unit_Records(std::string_view format_text, std::span<const Out_Item> items,
                                Record_Tail tail = Record_Tail::Cut);
// Appends the records of one write to `out`, separated by '\n' (no
// allocation per field: for writers of many lines).
void Write_Into(std::string& out, const Format_Handle& f, std::span<const Out_Item> items);
void Write_Into(std::string& out, std::string_view format_text, std::span<const Out_Item> items);
int Read_Records(std::span<const std::string_view> records, const Format_Handle& f,
                 std::span<const In_Item> items);
int Read_Records(std::span<const std::string_view> records, std::string_view format_text,
                 std::span<const In_Item> items);
int Read_List_Items(std::string_view record, std::span<const In_Item> items);

// ---- item builders -------------------------------------------------------
namespace detail {

// The digits of F editing where they are quick to make: what
// std::to_chars(first, ..., ax, std::chars_format::fixed, prec) writes, for
// a finite ax >= 0 and 0 <= prec <= 9 whose rounded ax 10^prec is below
// 2^64; null otherwise (then to_chars makes them).  At least 30 characters
// of room.
char* Fixed_Chars(char* first, double ax, int prec);

template <class T>
inline constexpr bool is_text_v = std::is_convertible_v<const T&, std::string_view>;

// Items of one call: a few inline, more on the heap.
template <class Item>
class Item_List {
 public:
  void push_back(const Item& x) {
    if (heap_.empty() && n_ < Inline) {
      inline_.items[n_++] = x;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_.items, inline_.items + n_);
    heap_.push_back(x);
  }
  std::span<const Item> span() const {
    return heap_.empty() ? std::span<const Item>(inline_.items, n_) : std::span<const Item>(heap_);
  }

 private:
  static_assert(std::is_trivially_copyable_v<Item> && std::is_trivially_destructible_v<Item>);
  static constexpr std::size_t Inline = 12;
  // Left unset until pushed (a call is made for a few items at a time).
  union Inline_Items {
    Inline_Items() {}
    Item items[Inline];
  } inline_;
  std::size_t n_ = 0;
  std::vector<Item> heap_;
};

// Whether an item is one scalar or one text (not a range, not complex).
template <class T>
inline constexpr bool is_single_out_v =
    std::is_arithmetic_v<std::remove_cvref_t<T>> || is_text_v<std::remove_cvref_t<T>>;

// The item of one scalar or text.
template <class T>
Out_Item out_item(const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return {Out_Item::Kind::Logical, x ? 1 : 0, 0.0, {}};
  else if constexpr (std::is_integral_v<U>)
    return {Out_Item::Kind::Integer, static_cast<long long>(x), 0.0, {}, sizeof(U)};
  else if constexpr (std::is_same_v<U, float>)
    return {Out_Item::Kind::Real4, 0, static_cast<double>(x), {}};
  else if constexpr (std::is_same_v<U, double>)
    return {Out_Item::Kind::Real8, 0, x, {}};
  else
    return {Out_Item::Kind::Text, 0, 0.0, std::string_view(x)};
}

template <class V, class T>
void add_out(V& v, const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (is_single_out_v<U>) {
    v.push_back(out_item(x));
  } else if constexpr (std::is_same_v<U, std::complex<float>> ||
                       std::is_same_v<U, std::complex<double>>) {
    add_out(v, x.real());
    add_out(v, x.imag());
  } else {
    for (const auto& e : x) add_out(v, e);  // ranges expand like arrays
  }
}

template <class V, class T>
void add_in(V& v, T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    v.push_back({In_Item::Kind::Logical, &x});
  } else if constexpr (std::is_integral_v<U>) {
    static_assert(std::is_signed_v<U>, "integer items are signed");
    if constexpr (sizeof(U) == 1)
      v.push_back({In_Item::Kind::Int8, &x});
    else if constexpr (sizeof(U) == 2)
      v.push_back({In_Item::Kind::Int16, &x});
    else if constexpr (sizeof(U) == 4)
      v.push_back({In_Item::Kind::Int32, &x});
    else
      v.push_back({In_Item::Kind::Int64, &x});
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

// Items to read are lvalues; a std::span may also be passed as a temporary
// since it refers to storage elsewhere.
template <class T>
struct is_span : std::false_type {};
template <class T, std::size_t N>
struct is_span<std::span<T, N>> : std::true_type {};
template <class A>
inline constexpr bool readable_v =
    std::is_lvalue_reference_v<A> || is_span<std::remove_cvref_t<A>>::value;

// use(items) with the output items of a...: in place when each argument is
// one item (the count known here), else in a list that ranges expand.
template <class Use, class... A>
decltype(auto) With_Out_Items(const Use& use, const A&... a) {
  if constexpr (sizeof...(A) > 0 && (is_single_out_v<A> && ...)) {
    const Out_Item items[] = {out_item(a)...};
    return use(std::span<const Out_Item>(items));
  } else {
    Item_List<Out_Item> items;
    (add_out(items, a), ...);
    return use(items.span());
  }
}

}  // namespace detail

template <class... A>
std::vector<std::string> Write_Records(std::string_view format_text, const A&... a) {
  return detail::With_Out_Items(
      [&](std::span<const Out_Item> items) { return Write_Records(format_text, items); }, a...);
}
// The same with the positions moved over at the end of a record kept.
template <class... A>
std::vector<std::string> Write_Records(Record_Tail tail, std::string_view format_text,
                                       const A&... a) {
  return detail::With_Out_Items(
      [&](std::span<const Out_Item> items) { return Write_Records(format_text, items, tail); },
      a...);
}

template <class... A>
Unit_Records Write_Unit_Records(Record_Tail tail, std::string_view format_text, const A&... a) {
  return detail::With_Out_Items(
      [&](std::span<const Out_Item> items) { return Write_Unit_Records(format_text, items, tail); },
      a...);
}

// All records of one write, joined by '\n'.
template <class... A>
std::string Write(std::string_view format_text, const A&... a) {
  std::string s;
  detail::With_Out_Items(
      [&](std::span<const Out_Item> items) { Write_Into(s, format_text, items); }, a...);
  return s;
}

// The records of one write appended to `out` as Write_Into does, by a
// parsed format: for writers of many lines by one format.
template <class... A>
void Append(std::string& out, const Format_Handle& f, const A&... a) {
  detail::With_Out_Items([&](std::span<const Out_Item> items) { Write_Into(out, f, items); }, a...);
}

template <class... A>
int Read(std::string_view record, std::string_view format_text, A&&... a) {
  static_assert((detail::readable_v<A> && ...), "items to read must be variables or spans");
  detail::Item_List<In_Item> items;
  (detail::add_in(items, a), ...);
  std::string_view recs[1] = {record};
  return Read_Records(std::span<const std::string_view>(recs), format_text, items.span());
}

template <class... A>
int Read_List(std::string_view record, A&&... a) {
  static_assert((detail::readable_v<A> && ...), "items to read must be variables or spans");
  detail::Item_List<In_Item> items;
  (detail::add_in(items, a), ...);
  return Read_List_Items(record, items.span());
}

}  // namespace Format_IO
