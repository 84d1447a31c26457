// What the layouts of the profile-file reader share: the file's lines and
// a cursor over them, fixed-column and free-format reads, and the
// finishing steps of the reflections.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prf_reader.h"

namespace Dravelin::Prf_Detail {

struct Lines {
  std::vector<std::string> text;
  std::size_t next = 0;
  bool Get(std::string& line) {
    if (next >= text.size()) return false;
    line = text[next++];
    return true;
  }
  std::size_t Left() const { return text.size() - next; }
  // The 1-based number of the last line taken.
  std::size_t Number() const { return next; }
};

// Reads one record with a format; false on a bad field or a missing line.
template <class... A>
bool Fixed(Lines& lines, std::string_view format, A&... a);
// Reads n values of a repeated layout over as many records as they need.
template <class T>
bool Fixed_Block(Lines& lines, std::string_view format, int per_line, std::vector<T>& values);
// Reads values free-format from as many lines as they need (the rest of
// the last line skipped).
template <class T>
bool Free(Lines& lines, std::span<T> values);
// Free-format values of one text.
template <class T>
bool Free_Text(std::string_view text, std::span<T> values);

// The reflection arrays of n reflections (Refl_Kvec 0).
void Allocate_Reflections(Profile_Companion& c, int n);
// Phase_Nvk and Phase_K_Vectors (all 0) for nphases phases.
void Allocate_Vectors(Profile_Companion& c, const std::vector<int>& nvk);
// The point arrays of n points, zero, with their flags (Bgr or Sigma as
// the fourth).
void Allocate_Points(Diffraction_Pattern& p, int n, bool with_sigma);
// Ymin: the smaller of the smallest Y and the smallest Ycalc.
float Smallest_Intensity(const Diffraction_Pattern& p);
// Largest Y or Ycalc outside every excluded region, from 0.
float Largest_Outside(const Diffraction_Pattern& p, const Profile_Companion& c);
// Label and code of reflection j from its phase, hkl and vector index.
void Finish_Reflection(Profile_Companion& c, int j, int phase, int h, int k, int l);

// The layouts after line 2.
bool Read_Old_Layout(Lines& lines, Diffraction_Pattern& p, Profile_Companion& c,
                     std::string& message);
bool Read_Integrated_Layout(Lines& lines, Diffraction_Pattern& p, Profile_Companion& c,
                            std::string& message);
bool Read_Distribution_Layout(Lines& lines, std::string_view file_name, Diffraction_Pattern& p,
                              Profile_Companion& c, std::string& message);

// The most phases, excluded regions and reflections a file may hold, and
// their messages.  The reflections' bound keeps a count that no file means
// from taking the memory of its arrays.
inline constexpr const char* Too_Many_Phases =
    "ERROR: the file holds more than 16 phases (the most the plotter keeps)";
inline constexpr const char* Too_Many_Regions =
    "ERROR: the file holds more than 100 excluded regions (the most the plotter keeps)";
inline constexpr long long Max_Prf_Reflections = 1000000;
inline constexpr const char* Too_Many_Reflections =
    "ERROR: the file holds more than 1000000 reflections (the most the plotter keeps)";

}  // namespace Dravelin::Prf_Detail

#include "text_math/format_io.h"

namespace Dravelin::Prf_Detail {

template <class... A>
bool Fixed(Lines& lines, std::string_view format, A&... a) {
  std::string line;
  if (!lines.Get(line)) return false;
  return Format_IO::Read(line, format, a...) == 0;
}

template <class T>
bool Fixed_Block(Lines& lines, std::string_view format, int per_line, std::vector<T>& values) {
  if (values.empty()) return true;
  const std::size_t records = (values.size() + per_line - 1) / per_line;
  if (lines.Left() < records) return false;
  std::vector<std::string_view> r;
  r.reserve(records);
  for (std::size_t k = 0; k < records; ++k) r.push_back(lines.text[lines.next + k]);
  lines.next += records;
  Format_IO::detail::Item_List<Format_IO::In_Item> items;
  Format_IO::detail::add_in(items, values);
  return Format_IO::Read_Records(r, format, items.span()) == 0;
}

template <class T>
bool Free_Text(std::string_view text, std::span<T> values) {
  return Format_IO::Read_List(text, values) == 0;
}

template <class T>
bool Free(Lines& lines, std::span<T> values) {
  std::string joined, line;
  while (lines.Get(line)) {
    joined += ' ';
    joined += line;
    const int status = Format_IO::Read_List(joined, values);
    if (status == 0) return true;
    if (status != Format_IO::Status_End) return false;
  }
  return values.empty();
}

}  // namespace Dravelin::Prf_Detail
