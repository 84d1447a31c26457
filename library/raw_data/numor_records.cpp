// Numor records, lists and the module's error state.
#include "orbx_raw_data_internal.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace {

template <class Record>
void Init_Numor(Record& num, std::optional<int> n_angles, std::optional<int> n_pixels,
                std::optional<int> n_frames) {
  num = Record{};
  num.n_angles = n_angles.value_or(0);
  num.n_pixels = n_pixels.value_or(0);
  num.n_frames = n_frames.value_or(0);
  if (!n_frames || *n_frames <= 0) return;
  if (n_angles && *n_angles > 0) num.frame_params.Assign(*n_angles, *n_frames, 0.0f);
  if (n_pixels && *n_pixels > 0) num.counts.Assign(*n_pixels, *n_frames, 0.0f);
}

template <class Record, class Init>
void Allocate_Numors(int n, int n_pixels, int n_angles, int n_frames,
                     std::vector<Record>& numors, Init init) {
  numors.clear();
  numors.shrink_to_fit();
  numors.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  for (Record& num : numors) init(num, n_angles, n_pixels, n_frames);
}

}  // namespace

void Reset_Error_Numor() {
  Numor_Error = false;
  Numor_Error_Message.clear();
}

void Set_Uncompress_Command(std::string_view command) {
  Uncompress_Command = Internal::Field(command, Uncompress_Command_Width);
}

void Init_Powder_Numor(Powder_Numor_Record& num, std::optional<int> n_angles,
                       std::optional<int> n_pixels, std::optional<int> n_frames) {
  Init_Numor(num, n_angles, n_pixels, n_frames);
}

void Init_SXTAL_Numor(SXTAL_Numor_Record& num, std::optional<int> n_angles,
                      std::optional<int> n_pixels, std::optional<int> n_frames) {
  Init_Numor(num, n_angles, n_pixels, n_frames);
}

void Allocate_Powder_Numors(int n, int n_pixels, int n_angles, int n_frames,
                            std::vector<Powder_Numor_Record>& numors) {
  Allocate_Numors(n, n_pixels, n_angles, n_frames, numors,
                  [](Powder_Numor_Record& r, int a, int p, int f) { Init_Powder_Numor(r, a, p, f); });
}

void Allocate_SXTAL_Numors(int n, int n_pixels, int n_angles, int n_frames,
                           std::vector<SXTAL_Numor_Record>& numors) {
  Allocate_Numors(n, n_pixels, n_angles, n_frames, numors,
                  [](SXTAL_Numor_Record& r, int a, int p, int f) { Init_SXTAL_Numor(r, a, p, f); });
}

namespace Internal {

void Fail(std::string_view message) {
  Numor_Error = true;
  ORBX_Kit::Set_Error_Message(Numor_Error_Message, ORBX_Kit::Trim_Right(message));
}

void Fail_Naming(std::string_view before, std::string_view name, std::string_view after) {
  Numor_Error = true;
  ORBX_Kit::Set_Error_Message(Numor_Error_Message, before, name, after);
  Numor_Error_Message.resize(ORBX_Kit::Trim_Right(Numor_Error_Message).size());
}

void Fail_In_File(std::string_view message, std::string_view file_name) {
  std::string text(ORBX_Kit::Trim_Right(message));
  text += " in file ";
  Fail_Naming(text, ORBX_Kit::Trim_Right(file_name));
}

std::string Field(std::string_view text, std::size_t width) {
  return std::string(ORBX_Kit::Trim_Right(ORBX_Kit::Cut_To_Width(text, width)));
}

bool Sizes_Fit(long long rows, long long columns, std::size_t n_lines, int per_line) {
  if (rows < 0 || columns < 0) return true;  // a negative size allocates nothing
  const long long room = static_cast<long long>(n_lines) * per_line;
  return rows <= room && columns <= room && rows * columns <= room;
}

void Set_Header_Texts(std::string_view a_text, std::string& instrument, std::string& header) {
  std::string padded = ORBX_Kit::Padded_To_Width(a_text, Numor_Header_Width);
  instrument = Field(padded.substr(0, 4), Numor_Instrument_Width);
  header = Field(padded.substr(4, 10) + "   " + padded.substr(14, 18), Numor_Header_Width);
}

}  // namespace Internal

}  // namespace ORBX_Raw_Data
