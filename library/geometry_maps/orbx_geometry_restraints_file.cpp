// The restraints file as a document: its layout written from the record,
// and read back.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/read_back_guard.h"

namespace ORBX_Geometry {

using namespace Internal;

namespace {

// The reader compares these lines character by character, trailing blanks included. Any change to
// the wording makes files written before it unreadable.
constexpr std::array<std::string_view, 11> Head = {
    " FILE with lines for soft distance and angle constraints (restraints).",
    " It is intended to help editing PCR files with restraints by pasting, ",
    " after correcting the values as wished, to the appropriate lines.  ",
    " Lines with repeated identical distances have been excluded because symmetry ",
    " already force a hard constraint.",
    " Accidental coincidences have also been excluded, check that in list of distances! ",
    "",
    " Warning! ",
    " Symmetry constrained angles have not been eliminated,",
    " this has to be performed by hand!",
    ""};

// Opens each block of angle lines. The reader recognises blocks by this text alone, and
// Restraints_Field_Name uses it to tell angle lines from distance lines.
constexpr std::string_view Help_Text = "=> Help for possible angle restraints around atom ";
constexpr std::string_view Distances_Total = "=> Total number of independent distances: ";
constexpr std::string_view Restraints_Title = "   List of possible restraints: ";
// Serves three ends: it is written over the distances, required by the reader, and searched for
// the name of a column when a value does not fit.
constexpr std::string_view Column_Line =
    " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA";
constexpr std::string_view Rule = "   ========================================= ";
constexpr std::string_view Cfl_Title = "   List of possible restraints in CFL format ";
constexpr std::string_view Dfix_Total = "=> Total number of independent distance restraints: ";
constexpr std::string_view Afix_Total = "=> Total number of possible angle restraints: ";
// The 500 here and in the next line is plain text, not taken from Max_Restraint_Lines, so a change
// of that limit has to be carried over by hand.
constexpr std::string_view Distances_Dropped = "=> Distance restraints left out beyond 500: ";
constexpr std::string_view Afix_Dropped = "=> Angle restraints left out beyond 500: ";

// Used for both writing and reading. The column numbers in Angle_Fields are counted from it: the
// labels fill 1 to 15 with their blanks, the integers 16 to 22, the translations 24 to 47 and 49
// to 72.
constexpr std::string_view Angle_Format = "(3(a4,1x),i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)";
// The repeat test in Write_Restraints_File cuts lines at fixed places of this format: labels at
// offsets 0 and 6, distance and deviation from offset 50. Moving a field here means moving those
// cuts too.
constexpr std::string_view Distance_Format = "(a4,2x,a4,i5,3f10.5,5x,2f7.4)";

// A line shorter than the head simply compares unequal, so no length test is needed before the
// call.
bool starts(std::string_view line, std::string_view head) {
  return line.substr(0, head.size()) == head;
}

// The fields of an angle line in the columns Angle_Format gives them (the
// file has no heading over these lines).
struct Angle_Field {
  int first, last;
  std::string_view name;
};
constexpr std::array<Angle_Field, 9> Angle_Fields = {{{1, 4, "At1"},
                                                      {6, 9, "At2"},
                                                      {11, 14, "At3"},
                                                      {16, 18, "ITnum1"},
                                                      {19, 22, "ITnum2"},
                                                      {24, 47, "T1"},
                                                      {49, 72, "T2"},
                                                      {73, 79, "Angle"},
                                                      {80, 86, "Sigma"}}};

// A DFIX or AFIX line as it is kept: its first Restraint_Line_Width
// characters without the blanks and carriage returns that end them (a
// reading of the line written back drops its last carriage return).
std::string Stored_Line(std::string_view line) {
  return std::string(ORBX_Kit::Trim_Right(line.substr(0, std::min(line.size(), Restraint_Line_Width)), " \r"));
}

}  // namespace

// The padding gives lines one length, on which the comparison of their tails in
// Write_Restraints_File relies. In the file the line stands two columns further right, behind two
// blanks.
std::string Internal::Distance_Line_Text(const Distance_Restraint_Line& l) {
  return Padded(Format_IO::Write(Distance_Format, Padded(l.Label1, 4), Padded(l.Label2, 4), l.ITnum,
                                 l.T, l.Distance, l.Sigma),
                Restraint_Line_Width);
}

std::string Internal::Angle_Line_Text(const Angle_Restraint_Line& l) {
  return Format_IO::Write(Angle_Format, Padded(l.Labels[0], 4), Padded(l.Labels[1], 4),
                          Padded(l.Labels[2], 4), l.ITnum1, l.ITnum2, l.T1, l.T2, l.Angle, l.Sigma);
}

// Read_Restraints_Lines walks through the same sequence line by line, empty lines included.
// Whatever is added, dropped or moved here needs the same step there, or the trial reading refuses
// the text.
std::string Internal::Restraints_Text(const Restraints_Document& doc) {
  std::string text;
  auto line = [&](std::string_view t) {
    text.append(t);
    text.push_back('\n');
  };
  for (std::string_view h : Head) line(h);
  for (const auto& block : doc.Angle_Blocks) {
    line(std::string(Help_Text) + Padded(block.Label, ORBX_Atoms::Label_Width));
    for (const auto& l : block.Lines) line(Angle_Line_Text(l));
  }
  const auto nd = static_cast<int>(doc.Distances.size());
  line("");
  // The reader relies on this number, not on a closing mark, to know how many lines follow. The
  // same holds for the DFIX and AFIX totals below.
  line(Format_IO::Write("(a,i5)", Distances_Total, nd));
  line(Restraints_Title);
  line("");
  line(Column_Line);
  for (const auto& l : doc.Distances) line("  " + Distance_Line_Text(l));
  line("");
  line(Rule);
  line(Cfl_Title);
  line(Rule);
  line("");
  line("");
  line(Format_IO::Write("(a,i5)", Dfix_Total, static_cast<int>(doc.DFIX.size())));
  for (const auto& l : doc.DFIX) line(Padded(l, Restraint_Line_Width));
  line("");
  line(Format_IO::Write("(a,i5)", Afix_Total, static_cast<int>(doc.AFIX.size())));
  for (const auto& l : doc.AFIX) line(Padded(l, Restraint_Line_Width));
  // Lines beyond the capacity are counted where the lists end, so that a
  // full list is never taken for a complete one.
  if (doc.Distances_Left_Out > 0)
    line(Format_IO::Write("(a,i8)", Distances_Dropped, doc.Distances_Left_Out));
  if (doc.AFIX_Left_Out > 0) line(Format_IO::Write("(a,i8)", Afix_Dropped, doc.AFIX_Left_Out));
  return text;
}

// Writes to a unit that is already open and makes no trial reading, unlike
// Write_Restraints_Checked.
void Write_Restraints_Document(const Restraints_Document& doc, int unit) {
  for (const std::string& l : Read_Back_Guard::Lines_Of(Restraints_Text(doc)))
    File_Units::Write_Line(unit, l);
}

bool Read_Restraints_File(std::string_view file_name, Restraints_Document& doc) {
  Reset_Error_Geom();
  // The caller's document is emptied first, so a file that cannot be opened leaves an empty one
  // and not the former contents.
  doc = Restraints_Document{};
  const std::string name(file_name);
  const int unit = File_Units::Free_Unit();
  if (unit < 0 || File_Units::Open(unit, name,
                                   {.status = File_Units::Status::Old,
                                    .action = File_Units::Action::Read}) != 0) {
    Set_Error(" => The restraints file " + name + " cannot be opened");
    return false;
  }
  std::vector<std::string> lines;
  std::string text;
  while (File_Units::Read_Line(unit, text) == 0) lines.push_back(text);
  // All lines are in memory and the unit is closed before the reading starts, so a refused line
  // leaves no unit open.
  File_Units::Close(unit);
  // The caller gets no line number of its own here; the error message already names the line.
  int fault_line = 0;
  return Read_Restraints_Lines(name, lines, doc, fault_line);
}

// A strict reading: a line out of place or out of form ends it with an error. On a refusal doc
// holds what was read up to that point, so it is to be used only when the result is true.
bool Internal::Read_Restraints_Lines(std::string_view name, std::span<const std::string> lines,
                                     Restraints_Document& doc, int& fault_line) {
  doc = Restraints_Document{};
  std::size_t at = 0;
  auto fail = [&](std::string_view what) {
    // at counts from 0, while the fault line counts from 1, as Restraints_Field_Name expects it.
    fault_line = static_cast<int>(at) + 1;
    Set_Error(" => Restraints file " + std::string(name) + ", line " + std::to_string(at + 1) +
              ": " + std::string(what));
    return false;
  };
  // Gives false for a missing line, another heading, an unreadable number or a negative one. It
  // does not move on; the caller advances at after a success.
  auto count_after = [&](std::string_view head, int& n) {
    if (at >= lines.size() || !starts(lines[at], head)) return false;
    return Format_IO::Read(std::string_view(lines[at]).substr(head.size()), "(i8)", n) == 0 &&
           n >= 0;
  };
  for (std::string_view h : Head) {
    if (at >= lines.size() || lines[at] != h) return fail("not the head of a restraints file");
    ++at;
  }
  while (at < lines.size() && starts(lines[at], Help_Text)) {
    Angle_Restraint_Block block;
    block.Label = std::string(Trimmed(
        std::string_view(lines[at]).substr(Help_Text.size()).substr(0, ORBX_Atoms::Label_Width)));
    ++at;
    // A block ends at the next help heading or at the empty line before the distance total. A
    // block with no lines at all is accepted.
    while (at < lines.size() && !lines[at].empty() && !starts(lines[at], Help_Text)) {
      Angle_Restraint_Line l;
      std::array<std::string, 3> labels;
      if (Format_IO::Read(lines[at], Angle_Format, labels[0], labels[1], labels[2], l.ITnum1,
                          l.ITnum2, l.T1, l.T2, l.Angle, l.Sigma) != 0)
        return fail("an angle restraint line is expected");
      l.Labels = labels;
      // A value the line's columns cannot hold would be written back as
      // asterisks that no reading takes.
      if (Internal::Angle_Line_Text(l).find('*') != std::string::npos)
        return fail("a value of the angle restraint line does not fit its columns");
      block.Lines.push_back(l);
      ++at;
    }
    doc.Angle_Blocks.push_back(block);
  }
  if (at >= lines.size() || !lines[at].empty()) return fail("an empty line is expected");
  ++at;
  int nd = 0;
  if (!count_after(Distances_Total, nd))
    return fail("the number of independent distances is expected");
  ++at;
  // Three lines are tested at once, so the bound is checked for the last of them before any is
  // looked at.
  if (at + 2 >= lines.size() || lines[at] != Restraints_Title || !lines[at + 1].empty() ||
      lines[at + 2] != Column_Line)
    return fail("the heading of the list of restraints is expected");
  at += 3;
  // A total larger than the lines present ends in a refusal by the bound test, not in a reading
  // past the end.
  for (int k = 0; k < nd; ++k, ++at) {
    if (at >= lines.size() || !starts(lines[at], "  "))
      return fail("a distance restraint line is expected");
    Distance_Restraint_Line l;
    if (Format_IO::Read(std::string_view(lines[at]).substr(2), Distance_Format, l.Label1, l.Label2,
                        l.ITnum, l.T, l.Distance, l.Sigma) != 0)
      return fail("a distance restraint line is expected");
    if (Internal::Distance_Line_Text(l).find('*') != std::string::npos)
      return fail("a value of the distance restraint line does not fit its columns");
    doc.Distances.push_back(l);
  }
  const std::array<std::string_view, 6> middle = {"", Rule, Cfl_Title, Rule, "", ""};
  for (std::string_view m : middle) {
    if (at >= lines.size() || lines[at] != m)
      return fail("the heading of the CFL restraints is expected");
    ++at;
  }
  int nf = 0;
  if (!count_after(Dfix_Total, nf)) return fail("the number of distance restraints is expected");
  ++at;
  for (int k = 0; k < nf; ++k, ++at) {
    // Only the keyword is checked. The rest of a DFIX or AFIX line is kept as text and its numbers
    // are not read.
    if (at >= lines.size() || !starts(lines[at], "DFIX ")) return fail("a DFIX line is expected");
    // A stored line holds Restraint_Line_Width characters.
    doc.DFIX.emplace_back(Stored_Line(lines[at]));
  }
  if (at >= lines.size() || !lines[at].empty()) return fail("an empty line is expected");
  ++at;
  int na = 0;
  if (!count_after(Afix_Total, na)) return fail("the number of angle restraints is expected");
  ++at;
  for (int k = 0; k < na; ++k, ++at) {
    if (at >= lines.size() || !starts(lines[at], "AFIX ")) return fail("an AFIX line is expected");
    doc.AFIX.emplace_back(Stored_Line(lines[at]));
  }
  // The writer puts these two lines only when something was left out, so their absence is no fault
  // and the counts stay as they were.
  if (count_after(Distances_Dropped, doc.Distances_Left_Out)) ++at;
  if (count_after(Afix_Dropped, doc.AFIX_Left_Out)) ++at;
  // A left-out line that count_after did not take is not stepped over and is therefore refused
  // here, as is any text after the lists.
  if (at != lines.size()) return fail("the file goes on after its last list");
  return true;
}

// Turns a place in the written text into the name of the field there, for the message about a
// value that does not fit. An empty result means that no name could be found.
std::string Internal::Restraints_Field_Name(std::span<const std::string> lines,
                                            const Read_Back_Guard::Field_Place& at) {
  if (at.first == 0 || at.line < 1 || at.line > static_cast<int>(lines.size())) return {};
  // The line is an angle line when a help heading comes before it, a
  // distance line under the column heading.
  for (int k = at.line - 1; k >= 1; --k) {
    const std::string& above = lines[static_cast<std::size_t>(k - 1)];
    if (starts(above, Help_Text)) {
      for (const Angle_Field& f : Angle_Fields)
        if (at.first <= f.last && at.last >= f.first) return std::string(f.name);
      return {};
    }
    if (above == Column_Line) return Read_Back_Guard::Heading_Word(Column_Line, at.first, at.last);
  }
  return {};
}

// The text is made from doc and passed through the reader before the file is settled. A refused
// text is set aside under another name and the former file is kept. The result tells the caller
// which of the outcomes it was.
Read_Back_Guard::Result Internal::Write_Restraints_Checked(const Restraints_Document& doc,
                                                           std::string_view name, int unit,
                                                           int lun) {
  // The reader sets the module's error on a refusal; the caller's state is
  // what the search left.
  const bool err = Err_Geom;
  const std::string mess = Err_Geom_Mess;
  const auto reader = [&](std::string_view text) -> std::optional<Read_Back_Guard::Refusal> {
    Restraints_Document back;
    int fault_line = 0;
    const std::vector<std::string> lines = Read_Back_Guard::Lines_Of(text);
    // No refusal means the text was taken back. Otherwise the line number and the message of the
    // reader go to the guard, which looks up the field.
    if (Read_Restraints_Lines(name, lines, back, fault_line)) return std::nullopt;
    return Read_Back_Guard::Refusal{fault_line, Err_Geom_Mess};
  };
  const Read_Back_Guard::Result r =
      Read_Back_Guard::Write_Read_Back(name, Read_Back_Guard::Set_Aside_Name(name),
                                       Restraints_Text(doc), reader, Restraints_Field_Name, unit);
  // The trial reading may have changed the module's error, so the state from before is put back
  // first. Only then may the test below decide whether to set an error of its own.
  Err_Geom = err;
  Err_Geom_Mess = mess;
  // A lun of zero means that no listing was asked for, and the report is then not written.
  if (lun > 0)
    for (const std::string& l : r.Report(name)) File_Units::Write_Line(lun, l);
  // An error that the search left is not overwritten by this message.
  if (r.outcome == Read_Back_Guard::Outcome::Set_Aside && !Err_Geom)
    Set_Error(" => The restraints file " + std::string(name) +
              " is kept: " + (r.field.empty() ? std::string("a value") : r.field) +
              " does not fit its field; the new lines are in " + r.file);
  return r;
}

}  // namespace ORBX_Geometry
