// What the fuzz targets of the raw-data readers share: the input written
// as a file, one reader run on it, and the invariants of every reading (the
// error message within its length but for the whole name of the file it
// names, tables as large as the record says).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "raw_data/orbx_raw_data.h"

namespace Raw_Data_Fuzz {

namespace rd = ORBX_Raw_Data;

// `named`: the file the reading was given, which a message keeps whole.
inline void Check_Error(std::string_view named = {}) {
  if (rd::Numor_Error_Message.size() > rd::Numor_Error_Message_Length + named.size()) std::abort();
}

inline void Check(const rd::Powder_Numor_Record& num, std::string_view named) {
  Check_Error(named);
  if (!num.counts.empty() && num.counts.size() != static_cast<std::size_t>(num.counts.rows()) *
                                                     static_cast<std::size_t>(num.counts.cols()))
    std::abort();
  if (num.title.size() > rd::Numor_Title_Width || num.header.size() > rd::Numor_Header_Width)
    std::abort();
}

inline void Check(const rd::SXTAL_Numor_Record& num, std::string_view named) {
  Check_Error(named);
  for (const rd::Real_Table* t : {&num.counts, &num.frame_params})
    if (t->size() != static_cast<std::size_t>(t->rows()) * static_cast<std::size_t>(t->cols()))
      std::abort();
  if (!num.counts.empty() && num.counts.rows() != std::max(num.n_pixels, 0)) std::abort();
  if (num.title.size() > rd::Numor_Title_Width || num.header.size() > rd::Numor_Header_Width ||
      num.scan_type.size() > rd::Numor_Scan_Type_Width)
    std::abort();
}

inline void Check(const rd::Detector_Calibration& cal, std::string_view named) {
  Check_Error(named);
  if (rd::Calibration_Read &&
      (cal.det_pos.size() != static_cast<std::size_t>(cal.num_det) ||
       cal.effic.rows() != cal.num_cells || cal.effic.cols() != cal.num_det))
    std::abort();
}

// Runs reader(file name, record) on the input written to a file.
template <class Record, class Reader>
int Run_Into(Record& record, const std::uint8_t* data, std::size_t size, Reader reader) {
  Fuzz_Support::Temp_File file(data, size, ".num");
  reader(file.Path(), record);
  Check(record, file.Path());
  return 0;
}

// The same into a new record.
template <class Record, class Reader>
int Run(const std::uint8_t* data, std::size_t size, Reader reader) {
  Record record;
  return Run_Into(record, data, size, reader);
}

// The same into one record of the process, for the readers that start each
// reading afresh in the storage of the record they are given (the
// calibration readers: a new record for each input, its efficiency tables
// made and zeroed anew, took a sixth of an input's time).
template <class Record, class Reader>
int Run_Reusing(const std::uint8_t* data, std::size_t size, Reader reader) {
  static Record record;
  return Run_Into(record, data, size, reader);
}

}  // namespace Raw_Data_Fuzz
