// A numor packed into a compress (".Z") file by libarchive's writer, for the
// tests that unpack numors.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Numor_Test {

// The source file is read whole in binary and written as a single raw entry through libarchive's
// compress filter, so unpacking gives the same bytes back. The entry's size is set from the bytes
// before the header goes out. The ASSERT macros return from here, which requires the void return
// type; callers can check HasFatalFailure.
inline void Compress(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  archive* a = archive_write_new();
  archive_write_add_filter_compress(a);
  archive_write_set_format_raw(a);
  ASSERT_EQ(archive_write_open_filename(a, to.c_str()), ARCHIVE_OK);
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "numor");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
  ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK);
  ASSERT_EQ(archive_write_data(a, bytes.data(), bytes.size()), static_cast<la_ssize_t>(bytes.size()));
  archive_entry_free(e);
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace Numor_Test
