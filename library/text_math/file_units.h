// Numbered file units.
//
// The routines of the suite name their files by unit numbers, as the
// Fortran run-time does: a caller looks for a free unit, opens a file on
// it by name with a status and an action, reads and writes records,
// rewinds and closes it.  Units 5 (standard input), 6 (standard output)
// and 0 (standard error) are connected from the start (unit 6 also goes
// by the name "*").
//
// Every open unit is flushed and closed when the program stops, whichever
// way it stops: a return from main, Stop_Program, std::exit, or the
// termination signals SIGINT, SIGTERM and SIGHUP.
//
// The I/O status returned by the routines follows the run-time's rule:
// 0 success, -1 end of file, a positive value for any other failure (the
// message is in Last_Error()): the system's error number for a failure of
// the system (2 for a file that does not exist), 5000 and above for the
// layer's own (5004 "File already opened in another unit", 5005 a unit that
// is not connected, 5007 a transfer against the unit's action, 5016 a read
// past the end of an unformatted record, 5017 a damaged unformatted file).
//
// Rules of the layer:
// - File names lose their trailing blanks; an empty name opens "fort.<unit>".
// - A file is open on one unit at a time (the same file by another name
//   counts as the same file).  Opening a connected unit closes it first.
// - Action::Readwrite, the default, falls back to read-only (then to
//   write-only) when the file allows no more, as an OPEN without ACTION does.
// - A sequential write ends the file after the record it writes (a file
//   opened on an existing one and written from its start is overwritten).
// - Read_Line gives -1 at the end of file, and again on further reads.  A
//   last line without an end of line is still a line; a carriage return
//   before the end of line is dropped, so Windows-written files read alike,
//   and so is a UTF-8 byte-order mark at the start of a formatted file.  A
//   carriage return anywhere else is part of the record.
// - A scratch file is removed from its directory as soon as it is open;
//   its name is still reported.  Any file name given for it is ignored.
// - Closing unit 0, 5 or 6 while it is on its standard stream only flushes
//   it; closing a file that was opened on one of them gives the unit back
//   to its stream.  Closing a unit that is not connected does nothing.
// - Unformatted sequential files hold records framed by their length in
//   bytes (4 bytes, before and after), as the Fortran run-time writes them;
//   unformatted stream files hold the bytes only.
// - One thread: the layer is not meant to be called from several at once.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/format_io.h"

namespace File_Units {

enum class Status { Old, New, Replace, Unknown, Scratch };
enum class Action { Read, Write, Readwrite };
enum class Form { Formatted, Unformatted };
enum class Access { Sequential, Stream, Append };

struct Open_Options {
  Status status = Status::Unknown;
  Action action = Action::Readwrite;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  // A free-format text file (keywords, names and numbers between blanks):
  // Read_Line gives each tab as a blank, as users' editors put tabs for
  // blanks.  Files of fixed columns keep their tabs.
  bool free_format = false;
  // Open_Replacing: the file replaces its target as soon as it closes
  // whole, even while a replacement set is open (a file that another
  // program follows while the work goes on).
  bool outside_set = false;
};

constexpr int Stdin_Unit = 5;
constexpr int Stdout_Unit = 6;
constexpr int Stderr_Unit = 0;

// Opens `file_name` on `unit`; a unit already open is closed first.
int Open(int unit, std::string_view file_name, const Open_Options& options = {});
// Closes a unit; `delete_file` removes the file (status='delete').
int Close(int unit, bool delete_file = false);
int Rewind(int unit);
int Backspace(int unit);
int Flush(int unit);

bool Is_Connected(int unit);
// The name of the file a unit is connected to ("" when not connected).
std::string Unit_File_Name(int unit);
// Whether the text file open on a unit has a line end of a lone carriage
// return (old Macintosh files): a CR followed by a byte other than a line
// feed or another CR.  Read_Line takes such a file for one record.  False
// for a file holding a NUL byte (binary data) and for units other than
// files; the unit's position is left as it was.
bool Has_Lone_Carriage_Returns(int unit);
// Whether a unit reads formatted sequential records of a file, so that
// Backspace steps back over the records read (not standard input, a stream
// or an unformatted file).
bool Steps_Back_Over_Records(int unit);
// The unit a file is open on, or -1.
int Unit_Of_File(std::string_view file_name);
// First unit in [first, last] that is not connected, or -1 when none is.
int Free_Unit(int first = 1, int last = 499);
// Opens an existing file for reading on the first free unit: the unit, or
// -1 when no unit is free or the file cannot be opened.
int Open_For_Reading(std::string_view file_name);

// The lines of a text file read whole on a unit of its own, each record as
// Read_Line gives it (no CR of a CRLF line end, no byte-order mark; with
// `free_format` tabs as blanks) and split at the carriage returns left in
// it, so that a file of lone-CR line ends reads line by line too: false
// when the file cannot be opened or read, Last_Error() naming it.
bool Read_File_Lines(std::string_view file_name, std::vector<std::string>& lines,
                     bool free_format = false);

bool File_Exists(std::string_view file_name);
bool Directory_Exists(std::string_view path);

// Sequential formatted records.
int Read_Line(int unit, std::string& line);       // one record, without its end of line
int Write_Line(int unit, std::string_view text);  // one record
// The rest of the records of a unit at once, each as Read_Line gives it
// and followed by '\n' in `text`: record k is text[starts[k], starts[k+1]
// - 1).  0 when the file's end was reached, else the status of the failed
// read, the records wholly read before it kept.
int Read_Records(int unit, std::string& text, std::vector<std::size_t>& starts);
// Records already ended by '\n' each, as one write (the bytes of as many
// Write_Line calls).
int Write_Lines(int unit, std::string_view lines);
// Blocks of such records, one after the other, as one write.
int Write_Lines(int unit, std::span<const std::string_view> blocks);
// The text without an end of record: the unit's next write continues its
// line.  A standard stream is flushed, so that a prompt shows before the
// program waits for its answer.
int Write_Open_Record(int unit, std::string_view text);
// Writes the records of a formatted write (Format_IO) to a unit; with
// Record_Tail::Blanks a record keeps the blanks that position edits leave
// at its end ("(i4,5x)" writes 9 characters).  A format that met "$"
// leaves the last record open (Write_Open_Record).
template <class... A>
int Write(int unit, Format_IO::Record_Tail tail, std::string_view format_text, const A&... a) {
  const Format_IO::Unit_Records w = Format_IO::Write_Unit_Records(tail, format_text, a...);
  for (std::size_t k = 0; k < w.records.size(); ++k) {
    const bool open = k + 1 == w.records.size() && !w.last_ends;
    const int ios = open ? Write_Open_Record(unit, w.records[k]) : Write_Line(unit, w.records[k]);
    if (ios != 0) return ios;
  }
  return 0;
}
template <class... A>
int Write(int unit, std::string_view format_text, const A&... a) {
  return Write(unit, Format_IO::Record_Tail::Cut, format_text, a...);
}
// Reads one record from a unit and decodes it by a format text.
template <class... A>
int Read(int unit, std::string_view format_text, A&... a) {
  std::string line;
  int ios = Read_Line(unit, line);
  if (ios != 0) return ios;
  return Format_IO::Read(line, format_text, a...);
}

// Unformatted stream and sequential records (bytes as stored in memory).
int Write_Bytes(int unit, std::span<const std::byte> bytes);
int Read_Bytes(int unit, std::span<std::byte> bytes);  // -1 when the file ends first

const std::string& Last_Error();

// A file that replaces a user's file is written under a temporary name
// beside it (the name, ".tmp" and the process number, the name cut so that
// the whole stays within the directory's longest name) and renamed over it
// once complete, so that a write that fails, or a program stopped halfway,
// leaves an older file as it was.  What the user set on the older file
// holds: a symbolic link stays a link and the file it points at is
// replaced, the owner, group and permission bits pass to the new file, and
// a file the user may not write is not replaced (the open fails and names
// it).  The temporary file is opened on `unit`
// (Status::Replace, Action::Write; unformatted files as streams) and handed
// to `write`; when write returns true and the unit closes cleanly it is
// renamed over `file_name` (trailing blanks dropped), otherwise removed.
enum class Replace_Status { Replaced, Not_Opened, Not_Written };
Replace_Status Write_Replacing(int unit, std::string_view file_name,
                               const std::function<bool(int unit)>& write,
                               Form form = Form::Formatted);
// The same on the first free unit.
Replace_Status Write_Replacing(std::string_view file_name,
                               const std::function<bool(int unit)>& write,
                               Form form = Form::Formatted);
// The same for `lines` as the file's records, or for `text` with one record
// per line of it: true when the file was replaced.
bool Write_Replacing(std::string_view file_name, std::span<const std::string> lines);
bool Write_Replacing_Text(std::string_view file_name, std::string_view text);
// A unit on a scratch file holding `text`, one record per line of it, at
// its first record: a reader that reads units takes a text made in memory.
// The file has no name in any directory from the start, so no program's
// end leaves it behind and no one else's file stands in its way.  Close
// ends it.  -1 when it cannot be made, with Last_Error() saying why.
int Open_Scratch_Text(std::string_view text);
// The bytes of the file `from` as the new `to`, by the same rule: true when
// `to` was replaced; otherwise Last_Error() names the file that failed.
bool Copy_Replacing(std::string_view from, std::string_view to);

// 0 when this user may write over `file_name` (a link is followed; a name
// that is not there may be made), otherwise an error code with Last_Error()
// naming the file and why.  A file that no one may write (mode 444) is kept
// even when the super-user runs the program, whom the kernel lets write any
// file: the replacing opens and the files a program writes in place (a log
// followed while the work goes on) refuse it by this one rule.
int Check_May_Write_Over(std::string_view file_name);

// The unit form of Write_Replacing, for a file that a program writes across
// many routines: the unit is opened with `options` on the temporary name
// (Status::Replace; the action is Write unless Readwrite is asked), and
// Close(unit) renames it over `file_name` when every write to it and the
// close itself succeeded.  A failed write, Close(unit, true), a stop on an
// error (Stop_Program with a code other than 0) and a termination signal
// remove the temporary file instead, so the older file is left as it was.
// Unit_File_Name tells the final name.
int Open_Replacing(int unit, std::string_view file_name, const Open_Options& options = {});

// A replacement set: the files of one piece of work (a refinement run's
// control file, listing, summary, profile file, ...) replace the older ones
// all together or not at all.  While a set is open, a replacing file that
// closes cleanly is held under its temporary name; Commit_Replacement_Set
// closes the replacing units opened inside the set, then renames every
// held file over its target when no write or close of any file unit
// failed while the set was open, and otherwise removes them all, so that
// every older file stays as it was.  It returns 0, or the status of the
// first failure with its message (naming the file) in Last_Error().  The
// renames run with the termination signals blocked: a signal removes the
// held files before the commit and waits after it, never between two
// renames.  Until the set commits, a held file's name means the new file
// to this program: Open with Status::Old and File_Exists reach the held
// file, so that a file read back later in the same work is the one it
// wrote.  A set still open when the program ends (a return from main,
// std::exit, Stop_Program(0)) is committed by the same rule; when that
// commit fails the program says so on standard error and its exit status
// is 1 instead of 0.  A stop on an error (Stop_Program with another code)
// removes the held files unrenamed: work that stopped halfway replaces
// nothing, so a caller that wants some of its files kept (the listing
// that says why) commits them before it stops.  Beginning a set commits
// an open one.
void Begin_Replacement_Set();
int Commit_Replacement_Set();
// The same for the files of the set opened by the names in `keep` (the name
// given to Open_Replacing); every other file of the set is removed unrenamed,
// as after a stop on an error.
int Commit_Replacement_Set_Keeping(std::span<const std::string> keep);
bool Replacement_Set_Open();

// Flushes and closes every unit, then ends the program with `code`; a code
// other than 0 abandons the files still open by Open_Replacing.
[[noreturn]] void Stop_Program(int code = 0);
// Flushes and closes every unit and commits an open replacement set
// (called on every stop path).
void Close_All_Units();

// Blocks the termination signals (SIGINT, SIGTERM, SIGHUP) on the calling
// thread for the life of the object.  The layer's own changes of what the
// handler reads run under one; a thread started under one keeps them
// blocked for its whole life, so that the handler runs on the program's
// own thread only.
class Signal_Block {
 public:
  Signal_Block();
  ~Signal_Block();
  Signal_Block(const Signal_Block&) = delete;
  Signal_Block& operator=(const Signal_Block&) = delete;

 private:
  sigset_t old_;
};

}  // namespace File_Units
