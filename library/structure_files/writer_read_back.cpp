// The read-back guard of the structure-file writers: a text replaces its
// file only when its reader takes it back.
#include <string>

#include "orbx_structure_input_internal.h"

namespace ORBX_Structure_Input {

void Internal::Write_Read_Back_Checked(std::string_view file_name, const std::string& text,
                                       const Read_Back_Guard::Text_Reader& reader,
                                       const Read_Back_Guard::Field_Namer& namer) {
  const std::string name(Trim_Right(file_name));
  // The reading sets the module's error on a refusal; the caller's state
  // is kept when the file is written.
  const bool err = Structure_Input_Error;
  const std::string message = Structure_Input_Message;
  const int at_line = Structure_Input_Line;
  const int unit = Writer_Unit(name);
  const Read_Back_Guard::Result r =
      Read_Back_Guard::Write_Read_Back(name, Read_Back_Guard::Set_Aside_Name(name), text, reader,
                                       namer, unit < 0 ? std::nullopt : std::optional<int>(unit));
  Clear();
  Structure_Input_Error = err;
  Structure_Input_Message = message;
  Structure_Input_Line = at_line;
  if (r.outcome == Read_Back_Guard::Outcome::Not_Opened ||
      r.outcome == Read_Back_Guard::Outcome::Not_Written) {
    Fail_Naming("Cannot open the file ", r.file, " for writing");
  } else if (r.outcome == Read_Back_Guard::Outcome::Set_Aside) {
    // Both names are kept whole: the one where the new text is, and the
    // one of the file that stays.
    Fail_Naming((r.field.empty() ? std::string("A value") : "The value of " + r.field) +
                    " does not fit its field (line " + std::to_string(r.place.line) +
                    "): the new text is in ",
                r.file + ", " + name, " is kept", r.place.line);
  }
}

}  // namespace ORBX_Structure_Input
